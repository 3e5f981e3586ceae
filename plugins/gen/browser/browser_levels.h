// The browse window's levels that are not library drill-downs: podcast feeds and their episodes,
// the web guide's pages, the player's playlists and the search results. Each runs one navigation
// step for its home row (see BrowserNavigate).
#pragma once
#include <windows.h>

#include <string>

#include "library/items/mediaitem.h"

void SearchLevel(IMediaItem* query, HWND dialog, int action, int selected);
void PlaylistsLevel(IMediaItem* query, HWND dialog, WPARAM wParam, int action, int selected);
void WebLevel(IMediaItem* query, HWND dialog, WPARAM wParam, int action, int selected);
// Podcasts below the home list; false when the row is a podcast album for the drill-down.
bool PodcastsLevel(IMediaItem* query, HWND dialog, WPARAM wParam, int action, int selected);
// "Add Podcast Feed" and one row per podcast feed, as the feed rows of the list.
void AddPodcastFeedRows();

// Shared with the drill-down.
void DrillDown(IMediaItem* context, IMediaItem* query, HWND dialog, WPARAM wParam, int action, int selected);
void OpenHomeRowAgain(IMediaItem* context, HWND dialog);
void SetTitle(HWND dialog, const std::u16string& title);

class WaitCursor {
 public:
  WaitCursor() : old_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(old_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR old_;
};
