// The playlist's own list window in the skinned main window: made at the skin's playlist area,
// hidden and shown around the large visualisation, and destroyed when the skin lays out again.
#include "playlist.h"
#include "playlist_list_window.h"

void CPlaylist::ShowWindow(INT_PTR rectOrCode, int argument) {
  switch (rectOrCode) {
    case 0: {
      HWND own = ownWindow_;
      ownWindow_ = nullptr;
      if (!own) return;
      RemoveView(own);
      if (IsWindow(own)) DestroyWindow(own);
      return;
    }
    case -1:
      OutputDebugStringW(u"HIDING PLAYLIST\r\n");
      if (ownWindow_ && IsWindowVisible(ownWindow_)) {
        ::ShowWindow(ownWindow_, SW_HIDE);
        if (HWND parent = GetParent(ownWindow_)) UpdateWindow(parent);
      }
      return;
    case -2:
      OutputDebugStringW(u"SHOWING PLAYLIST\r\n");
      if (ownWindow_) ::ShowWindow(ownWindow_, SW_SHOW);
      return;
    default: {
      IPlaylistWindowHost* host = GetPlaylistWindowHost();
      HWND parent = host ? host->MainWindow() : nullptr;
      if (!parent) return;
      // One own window at a time: a new rectangle replaces the old window.
      ShowWindow(0, 0);
      const RECT* rect = reinterpret_cast<const RECT*>(rectOrCode);
      HWND window = CreatePlaylistListWindow(parent, *rect, this, argument);
      if (!window) return;
      ownWindow_ = window;
      AddView(window);
      SendMessageW(window, PLM_CURRENT, static_cast<WPARAM>(current_), 0);
      return;
    }
  }
}
