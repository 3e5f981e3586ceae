// The list window's state record (its window's user data) and the steps its message handler,
// its drawing, its commands and its stylus handling share. Private to the list window's files.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "playlist_colors.h"
#include "playlist_list_window.h"

class CPlaylist;

// The list view's messages, as the list window sends them.
namespace lv {
inline int Count(HWND l) { return static_cast<int>(SendMessageW(l, LVM_GETITEMCOUNT, 0, 0)); }
inline int Top(HWND l) { return static_cast<int>(SendMessageW(l, LVM_GETTOPINDEX, 0, 0)); }
inline int PerPage(HWND l) { return static_cast<int>(SendMessageW(l, LVM_GETCOUNTPERPAGE, 0, 0)); }
// A from of -1 searches from the first row; the result is -1 when no row matches flags.
inline int Next(HWND l, int from, UINT flags) {
  return static_cast<int>(SendMessageW(l, LVM_GETNEXTITEM, static_cast<WPARAM>(from), MAKELPARAM(flags, 0)));
}
inline BOOL SetItem(HWND l, LVITEMW* item) { return static_cast<BOOL>(SendMessageW(l, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
inline BOOL GetItem(HWND l, LVITEMW* item) { return static_cast<BOOL>(SendMessageW(l, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
inline int Insert(HWND l, LVITEMW* item) { return static_cast<int>(SendMessageW(l, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item))); }
inline void Delete(HWND l, int row) { SendMessageW(l, LVM_DELETEITEM, static_cast<WPARAM>(row), 0); }
inline void DeleteAll(HWND l) { SendMessageW(l, LVM_DELETEALLITEMS, 0, 0); }
// Rows first through last, both included, are drawn again.
inline void Redraw(HWND l, int first, int last) { SendMessageW(l, LVM_REDRAWITEMS, static_cast<WPARAM>(first), last); }
// dy is in pixels; in report view the list view rounds it to whole rows, so callers multiply rows
// by rowHeight.
inline void Scroll(HWND l, int dy) { SendMessageW(l, LVM_SCROLL, 0, dy); }
// FALSE asks for the row to be wholly visible, not partly.
inline void EnsureVisible(HWND l, int row) { SendMessageW(l, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE); }
inline UINT State(HWND l, int row, UINT mask) {
  return static_cast<UINT>(SendMessageW(l, LVM_GETITEMSTATE, static_cast<WPARAM>(row), mask));
}
inline void SetState(HWND l, int row, UINT state, UINT mask) {
  LVITEMW item{};
  item.stateMask = mask;
  item.state = state;
  SendMessageW(l, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}
// Returns the row under a client point, or -1 over no row.
inline int HitRow(HWND l, POINT at) {
  LVHITTESTINFO info{};
  info.pt = at;
  return static_cast<int>(SendMessageW(l, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}
// Casting through SHORT keeps coordinates left of or above the window negative instead of near
// 65535.
inline POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}
}  // namespace lv

// Bits of PlaylistListState::flags. ACTIVATING is set while a row is being played so the current
// mark does not scroll the list; KEYCOMMAND stops keys being forwarded to the host; KEEPCURRENT
// makes up and down bring the current entry into view first.
#define PLW_ACTIVATING 0x1
#define PLW_KEYCOMMAND 0x2
#define PLW_KEEPCURRENT 0x4

// One per list window, made by AttachPlaylistListWindow, kept in the window's user data and
// deleted on the window's WM_DESTROY.
struct PlaylistListState {
  CPlaylist* playlist = nullptr;
  BOOL followCurrent = TRUE;
  // Null until the first layout, and again for a moment while a new row height has it made anew.
  HWND listView = nullptr;
  LONG totalLength = -1;  // -1: no status strip
  int unreadCount = 0;
  int currentIndex = -1;
  BOOL embedded = FALSE;
  PlaylistColorScheme colours{};
  // Also the status strip's height.
  int rowHeight = 14;
  BOOL fontFaceSet = FALSE;
  WCHAR fontFace[LF_FACESIZE] = {};
  BOOL fontWeightSet = FALSE;
  int fontWeight = 0;
  HFONT font = nullptr;
  HBRUSH backgroundBrush = nullptr;
  HBRUSH highlightBrush = nullptr;
  // The column's width, set by Layout; the gradient brushes are made this wide.
  int gradientWidth = 0;
  // FALSE during a PLM_BATCH, so inserts and removals skip scroll reports and redraw.
  BOOL redrawFollow = TRUE;
  // Non-empty while a row is dragged; mouse moves and the titles pass check this.
  std::vector<POINT> dragPoints;
  int dragRow = -1;  // the row the dragged entry is on now
  int dragRowStart = -1;
  bool dragStartSelected = false;
  // Row whose text scrolls now, -1 for none; marqueeStep counts frames since that row started.
  int marqueeRow = -1;
  int marqueeStep = 0;
  UINT marqueePeriod = 200;
  // Top row as read back from the list view after ScrollListTo.
  int topRow = 0;
  DWORD flags = 0;
  BOOL multiSelect = FALSE;
  WNDPROC staticProc = nullptr;  // the "STATIC" class's own procedure
};

// Null for a window without state, so a detached window's messages fall to DefWindowProcW.
PlaylistListState* ListState(HWND window);

// Drawing (playlist_list_draw.cpp).
void DrawPlaylistRow(PlaylistListState& s, const DRAWITEMSTRUCT& item);
void PaintEmptyList(PlaylistListState& s, HWND listView, HDC dc);
void PaintStatusStrip(PlaylistListState& s, HWND window, HDC dc);
RECT StatusStripRect(const PlaylistListState& s, HWND window);
void ApplyListColours(PlaylistListState& s, HWND window, const PlaylistColorScheme* scheme);
void RebuildGradientBrushes(PlaylistListState& s, HWND window);
void FreeListGdi(PlaylistListState& s);
// Whether the status strip shows below the rows.
bool HasStatusStrip(const PlaylistListState& s);
void RecountTotals(PlaylistListState& s, HWND window);

// Commands (playlist_list_commands.cpp).
void RunListCommand(PlaylistListState& s, HWND window, int command, BOOL crop);
void ShowListContextMenu(PlaylistListState& s, HWND window, int row, POINT tap);
void RunKeyCommand(PlaylistListState& s, HWND window, int command);
std::vector<int> SelectedRows(const PlaylistListState& s);

// Stylus (playlist_list_drag.cpp).
void BeginRowDrag(PlaylistListState& s, HWND window, int row, POINT at);
void DragMove(PlaylistListState& s, HWND window, POINT at);
void EndRowDrag(PlaylistListState& s, HWND window);

// Rows.
int ListRowCount(const PlaylistListState& s);
void ScrollListTo(PlaylistListState& s, HWND window, int top);
void ReportScroll(PlaylistListState& s, HWND window);
