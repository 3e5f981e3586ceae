// The media-properties plug-in's ratings: the steps of "Rating Increment", the rating each star
// command writes, the submenu's check marks, and the plug-in's menu and command entry points.
#pragma once
#include <windows.h>

#include <span>

#include "plugins/gen/gen_plugin.h"

// Menu command ids of the playlist entry menu.
enum : UINT {
  kMediaPropertiesCommand = 2601,
  kNotRatedCommand = 4400,
  kOneStarCommand = 4401,
  kFiveStarsCommand = 4405,
};

// The rating "Rating Increment" gives after `rating`: 0, 1, 25, 50, 75, 99 and round to 0.
LONG NextRating(LONG rating);
// The rating a command of the submenu writes: 0 for "Not rated", 1 ... 99 for the stars.
LONG RatingForCommand(UINT command);
// The command of the submenu that carries the check mark for `rating`.
UINT CheckedRatingCommand(LONG rating);

// Writes `rating` to the library's item for `source`; false when the item is not in the library.
bool WriteRating(GenModule& record, LPCWSTR source, LONG rating);
// The stored rating of a media item, 0 when it has none.
LONG ReadRating(struct IMediaItem* item);

// The plug-in's side of gen_omnia's table.
extern const GenEventHandler kRatingMenuEvents[4];
void RunRatingIncrement(GenModule& record);
void StartRatings(GenModule& record);
void RatingsConfig(HWND parent);
void RatingsAbout(HWND parent);
