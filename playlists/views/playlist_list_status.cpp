// The list window's status strip: the item count and the total length of the entries whose length
// is known, marked as an estimate while some are still unread, with the playlist's title beside it.
#include <algorithm>

#include "core/settings/settings.h"
#include "playlist.h"
#include "playlist_list_state.h"

namespace {

// Totals are summed for lists shorter than this; longer ones show the count alone.
constexpr int kMostRowsTotalled = 999;

}  // namespace

std::u16string FormatPlaylistLength(LONG ms) {
  const LONG seconds = ms / 1000;
  WCHAR text[32];
  if (seconds < 3600)
    wsprintfW(text, u"%d:%02d", seconds / 60, seconds % 60);
  else
    wsprintfW(text, u"%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::u16string FormatPlaylistStatus(int count, LONG totalMs, int unreadCount) {
  WCHAR text[64];
  wsprintfW(text, u"%d Item%s", count, count == 1 ? u"" : u"s");
  std::u16string status = text;
  if (totalMs <= 0) return status;
  status += u": " + FormatPlaylistLength(totalMs);
  if (unreadCount != 0) status += u" (est.)";
  return status;
}

bool HasStatusStrip(const PlaylistListState& s) {
  CSettings* settings = GetSettings();
  return !s.embedded && settings && settings->playlistStatus;
}

RECT StatusStripRect(const PlaylistListState& s, HWND window) {
  RECT client;
  GetClientRect(window, &client);
  client.top = std::max<LONG>(client.top, client.bottom - s.rowHeight);
  return client;
}

void RecountTotals(PlaylistListState& s, HWND window) {
  const int count = s.playlist->GetCount();
  if (count >= 1 && count <= kMostRowsTotalled) {
    LONG total = 0;
    int unread = 0;
    for (int i = 0; i < count; ++i) {
      if (s.playlist->GetItemStatus(i) != 0) {
        ++unread;
        continue;
      }
      const LONG length = s.playlist->GetItemLength(i);
      if (length > 0) total += length;
    }
    s.totalLength = total;
    s.unreadCount = unread;
  } else {
    // A total that is not summed any more would be one of another list.
    s.totalLength = 0;
    s.unreadCount = 0;
  }
  // The window's text is the strip's count text, for whoever reads the window rather than the screen.
  SetWindowTextW(window, FormatPlaylistStatus(count, s.totalLength, s.unreadCount).c_str());
  if (!HasStatusStrip(s)) return;
  const RECT strip = StatusStripRect(s, window);
  InvalidateRect(window, &strip, TRUE);
  UpdateWindow(window);
}

void PaintStatusStrip(PlaylistListState& s, HWND window, HDC dc) {
  RECT strip = StatusStripRect(s, window);
  HBRUSH back = CreateSolidBrush(s.colours.normalBackground);
  FillRect(dc, &strip, back);
  DeleteObject(back);
  HGDIOBJ oldFont = s.font ? SelectObject(dc, s.font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, s.colours.normalText);
  InflateRect(&strip, -2, 0);
  const std::u16string count = FormatPlaylistStatus(s.playlist->GetCount(), s.totalLength, s.unreadCount);
  DrawTextW(dc, count.c_str(), static_cast<int>(count.size()), &strip, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SIZE size{};
  GetTextExtentPoint32W(dc, count.c_str(), static_cast<int>(count.size()), &size);
  RECT title = strip;
  title.right = std::max(title.left, strip.right - size.cx - 6);
  const std::u16string& name = s.playlist->GetTitle();
  DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &title,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (oldFont) SelectObject(dc, oldFont);
}
