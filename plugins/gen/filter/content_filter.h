// The Local Content Filter plug-in: while a Local Content playlist plays, the player skips every
// item whose chosen tag does (exclude mode) or does not (include mode) contain the user's text.
#pragma once
#include <windows.h>

#include "plugins/gen/gen_plugin.h"

struct IMediaItem;

// The filter's tags, in the order of the dialog's list and of "ftagType".
constexpr int kFilterTagCount = 18;
extern const DWORD kFilterTags[kFilterTagCount];

// Whether `item` matches `match` (lower case) on tag `tagType`: an empty text matches everything;
// an item without the tag, or a tag type outside the table, matches nothing.
bool FilterMatches(IMediaItem* item, int tagType, const WCHAR* match);
// Whether the player should skip `item` with the filter's settings as they are stored now.
bool FilterSkips(GenModule& record, IMediaItem* item);

// The lower-case copy of "fmatch" that the match test uses; reloaded at init and after the dialog.
void LoadFilterMatchText(GenModule& record);

// The filter dialog over `item` (modal, owner `parent`); reloads the match text afterwards.
void ShowFilterDialog(GenModule& record, HWND parent, IMediaItem* item);

extern const GenEventHandler kFilterEvents[5];
void StartFilter(GenModule& record);
void FilterConfig(HWND parent);
void FilterAbout(HWND parent);
