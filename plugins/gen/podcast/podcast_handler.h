// The Podcast Handler plug-in: decides which items are podcasts (by keywords in their tags or by
// the iTunes podcast flag), marks them in the media library with the podcast subtype, and makes
// the player resume them, keep their bookmark, stop after them and skip them while shuffling.
#pragma once
#include <windows.h>

#include "library/items/mediaitem.h"
#include "plugins/gen/gen_plugin.h"

// The media subtype a podcast gets; only items of no subtype or of MEDIASUBTYPE_DEFAULT get it.
DEFINE_GUID(MEDIASUBTYPE_PODCAST, 0x6B2C5E3A, 0x1499, 0x421C, 0x9E, 0x36, 0xC9, 0x11, 0x57, 0xB3, 0x87, 0xE1);
#define TAG_CATEGORY TAG_ID(30, TAG_TYPE_STR)

// Whether `item` is a podcast with the keywords of "podcast_match" as stored now: a keyword
// (lower case, ";" between keywords) found in its Genre, File or Category, or else the iTunes
// podcast flag present at all.
bool IsPodcastItem(IMediaItem* item);

// The conditions of a podcast query. Flag 0: the folder does not hold "Podcast". Flag 1: any
// keyword tag holds the keywords (several keywords become a quoted alternative, "a" or "b") or
// the item has the iTunes podcast flag.
void SetupPodcastQuery(IMediaItem* query, int flag);

// Gives `item` the podcast subtype; with flag 0 the item is a query, which then asks for every
// item that is not a podcast.
void MarkPodcastSubtype(IMediaItem* item, int flag);

// The library's state as the browser's status line shows it, read at the player's start and at
// the library's events 7 (opened), 8 (suspended) and 9 (closed).
struct PodcastLibraryStatus {
  DWORD notOpen;
  DWORD writeSuspended;
};
PodcastLibraryStatus GetPodcastLibraryStatus();

extern const GenEventHandler kPodcastEvents[4];
void StartPodcast(GenModule& record);
void StopPodcast(GenModule& record);
// Binds the library: listens to its events 0, 7, 8 and 9 and reads its status.
void PodcastPlayerStarted(GenModule& record);
void PodcastConfig(HWND parent);
void PodcastAbout(HWND parent);

// The dialog of the four settings (resource 111), modal over `parent`; IDOK when it stored them.
INT_PTR ShowPodcastDialog(GenModule& record, HWND parent);
