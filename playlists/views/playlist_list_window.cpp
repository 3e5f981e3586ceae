// The list window's message handler: the playlist's view messages keep the list view's rows, the
// current mark and the status strip in step; the list view's notices (taps, drags, holds, keys)
// and the window's timers are turned into commands.
#include "playlist_list_window.h"

#include <aygshell.h>

#include <algorithm>

#include "core/settings/settings.h"
#include "playlist.h"
#include "playlist_list_state.h"
#include "playlist_view_sink.h"

namespace {

// Set by SetPlaylistWindowHost; while null, every host call (scheduling, playing, key forwarding,
// scroll reports) is skipped.
IPlaylistWindowHost* g_host = nullptr;
WNDPROC g_listViewProc = nullptr;  // the list view class's procedure, under the list windows' own

constexpr UINT kTitlesDelayMs = 1000;
constexpr UINT kTotalsDelayMs = 2000;
// Row text is cut to 260 characters when stored; SwapRows and FetchRow read it back with room for
// one more, the terminator.
constexpr int kRowTextChars = 260;
// Owner-drawn fixed rows: WM_MEASUREITEM gives the height once, and each row comes to the list
// window as WM_DRAWITEM.
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_OWNERDRAWFIXED |
                             LVS_SHOWSELALWAYS;

CSettings* Settings() { return GetSettings(); }

// The host runs the titles pass later; DrawPlaylistRow and InsertRow both ask for it when a row is
// unread.
void ScheduleTitles(HWND window) {
  if (g_host) g_host->ScheduleCall(window, PLW_TIMER_TITLES, kTitlesDelayMs);
}

// The rows' text as the playlist names its entries.
std::u16string RowName(const PlaylistListState& s, int index) {
  return s.playlist->GetItemDisplayName(index).substr(0, kRowTextChars);
}

// lParam carries 1 for an entry whose status is not 0, the unread mark DrawPlaylistRow reads back.
void SetRowText(PlaylistListState& s, int row) {
  std::u16string name = RowName(s, row);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = row;
  item.pszText = name.data();
  item.lParam = s.playlist->GetItemStatus(row) != 0;
  lv::SetItem(s.listView, &item);
}

// An at below 0 appends; index is the playlist entry, so one outside the playlist inserts nothing.
void InsertRow(PlaylistListState& s, HWND window, int at, int index) {
  if (!s.listView || index < 0 || index >= s.playlist->GetCount()) return;
  std::u16string name = RowName(s, index);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = at < 0 ? ListRowCount(s) : at;
  item.pszText = name.data();
  item.lParam = s.playlist->GetItemStatus(index) != 0;
  lv::Insert(s.listView, &item);
  if (item.lParam) ScheduleTitles(window);
}

// Redraw is off while rows are inserted one by one, and comes back on only if no batch is open.
void Refill(PlaylistListState& s, HWND window) {
  if (!s.listView) return;
  SendMessageW(s.listView, WM_SETREDRAW, FALSE, 0);
  lv::DeleteAll(s.listView);
  for (int i = 0; i < s.playlist->GetCount(); ++i) InsertRow(s, window, -1, i);
  SendMessageW(s.listView, WM_SETREDRAW, s.redrawFollow, 0);
  // The current index is read after the rows exist, so the mark lands on a real row when drawn.
  s.currentIndex = s.playlist->GetCurrentIndex();
}

void RedrawRow(const PlaylistListState& s, int row) {
  if (s.listView && row >= 0 && row < ListRowCount(s)) lv::Redraw(s.listView, row, row);
}

// Exchanges text and unread mark only; a swap with a row outside the list does nothing.
void SwapRows(PlaylistListState& s, int a, int b) {
  if (a < 0 || b < 0 || a >= ListRowCount(s) || b >= ListRowCount(s)) return;
  WCHAR ta[kRowTextChars + 1] = {}, tb[kRowTextChars + 1] = {};
  LVITEMW ia{}, ib{};
  ia.mask = ib.mask = LVIF_TEXT | LVIF_PARAM;
  ia.iItem = a;
  ib.iItem = b;
  ia.pszText = ta;
  ib.pszText = tb;
  ia.cchTextMax = ib.cchTextMax = kRowTextChars + 1;
  lv::GetItem(s.listView, &ia);
  lv::GetItem(s.listView, &ib);
  ia.iItem = b;
  ib.iItem = a;
  lv::SetItem(s.listView, &ia);
  lv::SetItem(s.listView, &ib);
}

// Without shift, two rows trade places. With shift the entry walks one step at a time: from 2 to 5
// swaps 2-3, 3-4 and 4-5, so it ends on 5 and the entries from rows 3 to 5 move up one.
void OnMoved(PlaylistListState& s, WPARAM wParam, LPARAM lParam) {
  LONG from, to;
  BOOL shift;
  CrackPlaylistMove(wParam, lParam, &from, &to, &shift);
  if (!shift) return SwapRows(s, from, to);
  const int step = to > from ? 1 : -1;
  for (LONG i = from; i != to; i += step) SwapRows(s, i, i + step);
}

// At least 1 once the list view exists, so callers can centre by it.
int VisibleRows(const PlaylistListState& s) {
  return s.listView ? std::max(1, lv::PerPage(s.listView)) : 0;
}

// Both the old and new rows are redrawn so the mark moves. When following, the current row is
// centred: index 20 with 10 rows showing puts row 15 on top.
void OnCurrent(PlaylistListState& s, HWND window, int index) {
  const int old = s.currentIndex;
  s.currentIndex = index;
  RedrawRow(s, old);
  RedrawRow(s, index);
  if (s.followCurrent && !(s.flags & PLW_ACTIVATING) && index >= 0)
    ScrollListTo(s, window, std::max(0, index - VisibleRows(s) / 2));
  ReportScroll(s, window);
}

// The strip, when shown, takes one row's height at the bottom and the list view the rest. The
// first call makes the list view; later ones move it.
void Layout(PlaylistListState& s, HWND window, int width, int height) {
  const int strip = HasStatusStrip(s) ? s.rowHeight : 0;
  const int listHeight = std::max(0, height - strip);
  if (!s.listView) {
    DWORD style = kListStyle | (s.multiSelect ? 0 : LVS_SINGLESEL);
    // In the skin the skin's own elements scroll the list: it shows no bar of its own.
    style |= s.embedded ? WS_VSCROLL : LVS_NOSCROLL;
    s.listView = CreateWindowExW(0, WC_LISTVIEWW, u"ListView", style, 0, 0, width, listHeight, window,
                                 reinterpret_cast<HMENU>(PLAYLIST_LISTVIEW_ID), GetModuleHandleW(nullptr), nullptr);
    if (!s.listView) return;
    // Full-row select makes a tap anywhere on the row pick it.
    SendMessageW(s.listView, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = width;
    // One column, as wide as the window, holds the rows' text.
    SendMessageW(s.listView, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    // Paints the hint over an empty list. Every other message goes straight on to the list view's
    // own procedure (its class's, the same for every list): the list window asks its list view a
    // few things for each row it draws.
    const auto own = reinterpret_cast<WNDPROC>(
        SetWindowLongW(s.listView, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND list, UINT m, WPARAM w, LPARAM l) {
          // Until g_listViewProc is set, messages go to DefWindowProcW.
          if (!g_listViewProc) return DefWindowProcW(list, m, w, l);
          // The row count is asked of the list view's procedure directly, not through
          // SendMessageW, which would come back here.
          if (m == WM_PAINT && CallWindowProcW(g_listViewProc, list, LVM_GETITEMCOUNT, 0, 0) == 0) {
            // The state is the list window's, the list view's parent; without it the list view
            // paints as usual.
            if (PlaylistListState* state = ListState(GetParent(list))) {
              PAINTSTRUCT ps;
              HDC dc = BeginPaint(list, &ps);
              PaintEmptyList(*state, list, dc);
              EndPaint(list, &ps);
              return LRESULT{0};
            }
          }
          return CallWindowProcW(g_listViewProc, list, m, w, l);
        })));
    // own is the procedure the list view had before the swap.
    g_listViewProc = own;
    if (s.font) SendMessageW(s.listView, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
    SendMessageW(s.listView, LVM_SETBKCOLOR, 0, s.colours.normalBackground);
  } else {
    MoveWindow(s.listView, 0, 0, width, listHeight, TRUE);
  }
  // In embedded mode the column and brushes leave room for the scroll bar's width.
  const int scrollBar = s.embedded ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  SendMessageW(s.listView, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(std::max(1, width - scrollBar), 0));
  s.gradientWidth = std::max(1, width - scrollBar);
  // The brushes are remade at the new width on each layout.
  RebuildGradientBrushes(s, window);
}

void LayoutToClient(PlaylistListState& s, HWND window) {
  RECT client;
  GetClientRect(window, &client);
  Layout(s, window, client.right, client.bottom);
}

// Cancels the host's pending titles call, then asks the playlist for information on unread rows.
void OnTitlesTimer(PlaylistListState& s, HWND window) {
  if (g_host) g_host->CancelCall(window, PLW_TIMER_TITLES);
  CSettings* settings = Settings();
  // Nothing is read while dragging, with title reading off in settings, or with no list view.
  if (!s.dragPoints.empty() || !settings || !settings->readTitles || !s.listView) return;
  const int count = ListRowCount(s);
  int first = lv::Top(s.listView), last = first + VisibleRows(s) + 2;
  // Lists of up to 100 rows are read whole; longer ones only from the top row to 2 rows past the
  // page: top 40 with 10 showing gives rows 40 to 51.
  if (count <= 100) first = 0, last = count;
  for (int i = std::max(0, first); i < std::min(last, count); ++i)
    if (s.playlist->GetItemStatus(i) != 0) s.playlist->RequestItemInfo(i, 0);
}

// The focused row's selection is cleared and, if select is set, set again; without a focused row
// nothing changes.
void SelectFocused(PlaylistListState& s, BOOL select) {
  const int focused = lv::Next(s.listView, -1, LVNI_FOCUSED);
  if (focused < 0) return;
  lv::SetState(s.listView, focused, 0, LVIS_SELECTED);
  if (select) lv::SetState(s.listView, focused, LVIS_SELECTED, LVIS_SELECTED);
}

// The style is changed on the live list view. Turning multi-select off runs PLC_KEEP_FIRST on the
// list window.
void SetMultiSelect(PlaylistListState& s, BOOL on) {
  s.multiSelect = on;
  if (!s.listView) return;
  LONG_PTR style = GetWindowLongW(s.listView, GWL_STYLE);
  style = on ? (style & ~LVS_SINGLESEL) : (style | LVS_SINGLESEL);
  SetWindowLongW(s.listView, GWL_STYLE, style);
  if (!on) RunListCommand(s, GetParent(s.listView), PLC_KEEP_FIRST, FALSE);
}

// Keys the list window keeps: '*' and '#' (F8 and F9 send them) press the select bar's buttons.
bool OnListKey(PlaylistListState& s, HWND window, UINT key) {
  int button = -1;
  if (key == '*' || key == VK_F8) button = 0;
  if (key == '#' || key == VK_F9) button = 1;
  if (button >= 0) {
    SendMessageW(GetParent(window), WM_KEYDOWN, button == 0 ? VK_F8 : VK_F9, 0);
    return true;
  }
  // With KEEPCURRENT, up and down first bring the current entry into view; returning false lets
  // the list view still move by the key.
  if ((key == VK_UP || key == VK_DOWN) && (s.flags & PLW_KEEPCURRENT) && s.currentIndex >= 0) {
    lv::EnsureVisible(s.listView, s.currentIndex);
    return false;
  }
  const bool listKey = key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_RETURN ||
                       key == VK_PRIOR || key == VK_NEXT || key == VK_HOME || key == VK_END || key == VK_SPACE;
  // Keys the list view does not use go to the host unless KEYCOMMAND is set.
  if (!listKey && g_host && !(s.flags & PLW_KEYCOMMAND)) g_host->ForwardKey(WM_KEYDOWN, key, 0);
  return false;
}

// Rows outside the playlist are ignored. While PlayIndex runs, PLW_ACTIVATING keeps OnCurrent from
// scrolling the list.
void Activate(PlaylistListState& s, int row) {
  if (row < 0 || row >= s.playlist->GetCount()) return;
  s.flags |= PLW_ACTIVATING;
  if (g_host) g_host->PlayIndex(s.playlist, row);
  s.flags &= ~PLW_ACTIVATING;
}

LRESULT OnNotify(PlaylistListState& s, HWND window, NMHDR* header) {
  // Only the list window's own list view is answered.
  if (!header || header->hwndFrom != s.listView) return 0;
  switch (header->code) {
    case LVN_BEGINDRAG: {
      const auto* n = reinterpret_cast<NMLISTVIEW*>(header);
      BeginRowDrag(s, window, n->iItem, n->ptAction);
      return 0;
    }
    case LVN_ITEMACTIVATE:
      Activate(s, reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
      return 0;
    case GN_CONTEXTMENU: {
      const auto* info = reinterpret_cast<NMRGINFO*>(header);
      POINT tap = info->ptAction;
      // The hold's point comes in screen coordinates; the menu takes the list window's.
      ScreenToClient(window, &tap);
      ShowListContextMenu(s, window, static_cast<int>(info->dwItemSpec), tap);
      return 0;
    }
    case LVN_KEYDOWN:
      return OnListKey(s, window, reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey) ? 1 : 0;
    default:
      return 0;
  }
}

// The marquee and totals timers are one-shot: each is killed on arrival, and the marquee one is
// set again by the row's redraw while its text still scrolls.
LRESULT OnTimer(PlaylistListState& s, HWND window, UINT_PTR id) {
  switch (id) {
    case PLW_TIMER_TITLES:
      OnTitlesTimer(s, window);
      break;
    case PLW_TIMER_DRAG:
      // A drag step on the timer needs at least 3 recorded points.
      if (s.dragPoints.size() >= 3) DragMove(s, window, s.dragPoints.back());
      break;
    case PLW_TIMER_MARQUEE:
      KillTimer(window, PLW_TIMER_MARQUEE);
      RedrawRow(s, s.marqueeRow);
      break;
    case PLW_TIMER_TOTALS:
      KillTimer(window, PLW_TIMER_TOTALS);
      RecountTotals(s, window);
      break;
    default:
      break;
  }
  return 0;
}

// The order matters: the playlist stops sending, the host's call is cancelled, the list view and
// GDI objects go, the user data is cleared so ListState finds nothing, the STATIC procedure comes
// back, and then the state is freed.
void Destroy(HWND window, PlaylistListState* s) {
  if (s->playlist) s->playlist->RemoveView(window);
  if (g_host) g_host->CancelCall(window, PLW_TIMER_TITLES);
  if (s->listView) DestroyWindow(s->listView);
  FreeListGdi(*s);
  SetWindowLongW(window, GWL_USERDATA, 0);
  SetWindowLongW(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(s->staticProc));
  delete s;
}

// Every message finds its state through the window's user data; without it the window acts as a
// plain window.
LRESULT CALLBACK ListWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PlaylistListState* state = ListState(window);
  if (!state) return DefWindowProcW(window, message, wParam, lParam);
  PlaylistListState& s = *state;
  // wParam as a signed int, so (WPARAM)-1 arrives as -1.
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case PLM_START: {
      // Layout runs twice: the first call creates the list view, the second takes the move path;
      // PLM_ITEMREPLACED with 0 and -1 then refills every row.
      for (int i = 0; i < 2; ++i) LayoutToClient(s, window);
      return SendMessageW(window, PLM_ITEMREPLACED, 0, -1);
    }
    case PLM_RESET:
      // Rows are dropped, the mark is cleared with -1, and the strip's recount is asked for.
      if (s.listView) lv::DeleteAll(s.listView);
      SendMessageW(window, PLM_CURRENT, static_cast<WPARAM>(-1), 0);
      SendMessageW(window, PLM_TITLE, 0, 0);
      return 0;
    case PLM_ITEMREPLACED:
    case PLM_ITEMINFO:
      // 0 and -1 mean the whole list; otherwise rows index to lParam, both included, capped at the
      // row count.
      if (index == 0 && lParam == -1) {
        Refill(s, window);
      } else {
        for (int row = index; row <= static_cast<int>(lParam) && row < ListRowCount(s); ++row) SetRowText(s, row);
      }
      SendMessageW(window, PLM_TITLE, 0, 0);
      return 0;
    case PLM_REMOVED:
      // wParam is the removed row.
      if (s.listView) lv::Delete(s.listView, index);
      if (s.redrawFollow) ReportScroll(s, window);
      SendMessageW(window, PLM_TITLE, 0, 0);
      return 0;
    case PLM_ITEMCHANGED:
      // Playlist entry lParam becomes row index; an index below 0 appends.
      InsertRow(s, window, index, static_cast<int>(lParam));
      if (s.redrawFollow) {
        ReportScroll(s, window);
        SendMessageW(window, PLM_TITLE, 0, 0);
      }
      return 0;
    case PLM_CURRENT:
      OnCurrent(s, window, index);
      return 0;
    case PLM_MOVED:
      OnMoved(s, wParam, lParam);
      return 0;
    case PLM_COLORS:
      ApplyListColours(s, window, reinterpret_cast<const PlaylistColorScheme*>(lParam));
      return 0;
    case PLM_BATCH:
      // wParam 0 opens a batch: redraw stops until a nonzero wParam closes it, and then scroll and
      // strip are updated once.
      s.redrawFollow = wParam != 0;
      if (s.listView) SendMessageW(s.listView, WM_SETREDRAW, wParam != 0, 0);
      if (wParam) {
        ReportScroll(s, window);
        SendMessageW(window, PLM_TITLE, 0, 0);
      }
      return 0;
    case PLW_CONTEXTMENU:
      // With a tap point this is the hold menu; without one a row refresh.
      if (lParam) {
        ShowListContextMenu(s, window, index, lv::PointOf(lParam));
      } else {
        RedrawRow(s, index < 0 ? s.currentIndex : index);
      }
      return 0;
    case PLW_LAYOUT:
      Layout(s, window, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case PLW_MULTISELECT:
      SetMultiSelect(s, wParam != 0);
      return 0;
    case PLW_ISMULTISELECT:
      return s.multiSelect ? 1 : 0;
    case PLW_LISTCOMMAND:
      RunListCommand(s, window, index, lParam != 0);
      return 0;
    case PLM_GETVISIBLECOUNT:
      // lParam points to a LONG that receives the answer; without it or a list view nothing is
      // written.
      if (lParam && s.listView) *reinterpret_cast<LONG*>(lParam) = VisibleRows(s);
      return 0;
    case PLM_GETTOPINDEX:
      if (lParam && s.listView) *reinterpret_cast<LONG*>(lParam) = lv::Top(s.listView);
      return 0;
    case PLM_SCROLL:
      ScrollListTo(s, window, index);
      return 0;
    case PLW_REPORTSCROLL:
      ReportScroll(s, window);
      return 0;
    case PLM_WORKERHOLD:
      // A nonzero lParam holds redraw off, and 0 lets it back on.
      if (s.listView) SendMessageW(s.listView, WM_SETREDRAW, lParam == 0, 0);
      return 0;
    case PLM_COMMAND:
      RunKeyCommand(s, window, static_cast<int>(lParam));
      return 0;
    case PLW_SELECTFOCUSED:
      if (s.listView) SelectFocused(s, lParam != 0);
      return 0;
    case PLM_TITLE:
      // A new title or new entries: the strip is counted and painted again a little later.
      if (HasStatusStrip(s)) SetTimer(window, PLW_TIMER_TOTALS, kTotalsDelayMs, nullptr);
      return 0;
    case WM_MEASUREITEM:
      // Fixed owner-draw rows are measured once, when the list view is made, which is why a height
      // change remakes it.
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(s.rowHeight);
      return TRUE;
    case WM_DRAWITEM:
      DrawPlaylistRow(s, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_NOTIFY:
      return OnNotify(s, window, reinterpret_cast<NMHDR*>(lParam));
    case WM_MOUSEMOVE:
      if (!s.dragPoints.empty()) DragMove(s, window, lv::PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      if (!s.dragPoints.empty() || GetCapture() == window) EndRowDrag(s, window);
      return 0;
    case WM_TIMER:
      return OnTimer(s, window, wParam);
    case WM_SIZE:
      Layout(s, window, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_ERASEBKGND:
      // Reports erasing as done; the list view and the strip paint their own backgrounds.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      // The list view covers the rest, so only the strip is painted here.
      if (HasStatusStrip(s)) PaintStatusStrip(s, window, dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_DESTROY: {
      // The base procedure is kept before Destroy frees the state that holds it.
      WNDPROC base = s.staticProc;
      Destroy(window, state);
      return base ? CallWindowProcW(base, window, message, wParam, lParam) : 0;
    }
    default:
      break;
  }
  // Unhandled messages go to the STATIC class's procedure the window had before.
  return s.staticProc ? CallWindowProcW(s.staticProc, window, message, wParam, lParam)
                      : DefWindowProcW(window, message, wParam, lParam);
}

// Views are windows here: the playlist's notices reach them by SendMessageW.
struct WindowViews : IPlaylistViewSink {
  BOOL IsViewWindow(HWND view) override { return IsWindow(view); }
  LRESULT SendViewMessage(HWND view, UINT message, WPARAM wParam, LPARAM lParam) override {
    return SendMessageW(view, message, wParam, lParam);
  }
};

}  // namespace

// Null for a null window, one never attached, or one after Destroy.
PlaylistListState* ListState(HWND window) {
  return window ? reinterpret_cast<PlaylistListState*>(GetWindowLongW(window, GWL_USERDATA)) : nullptr;
}

int ListRowCount(const PlaylistListState& s) { return s.listView ? lv::Count(s.listView) : 0; }

// window is unused. Worked: with top 5 now and target 12, rows 14 high scroll 98 pixels; topRow is
// read back from the list view after the scroll.
void ScrollListTo(PlaylistListState& s, HWND window, int top) {
  if (!s.listView) return;
  const int now = lv::Top(s.listView);
  // The list view keeps its last page full itself; the bound here only keeps the step in range.
  const int target = std::clamp(top, 0, std::max(0, ListRowCount(s) - 1));
  if (target != now) lv::Scroll(s.listView, (target - now) * s.rowHeight);
  s.topRow = target != now ? lv::Top(s.listView) : now;
  (void)window;
}

// Skipped when embedded. The range is the rows less those showing, at least 1: 50 rows with 10
// showing gives 40.
void ReportScroll(PlaylistListState& s, HWND) {
  if (s.embedded || !s.listView || !g_host) return;
  g_host->ShowScroll(lv::Top(s.listView), std::max(1, ListRowCount(s) - VisibleRows(s)));
}

void SetPlaylistWindowHost(IPlaylistWindowHost* host) { g_host = host; }
IPlaylistWindowHost* GetPlaylistWindowHost() { return g_host; }

// The static sink lives for the whole program; a sink set before is kept.
void UsePlaylistWindowViews() {
  static WindowViews views;
  if (!GetPlaylistViewSink()) SetPlaylistViewSink(&views);
}

// Does nothing for a null control or playlist, or one already attached. The row height at 96 dpi
// holds only until ApplyListColours recomputes it with the screen's. User data is set before the
// procedure is swapped, so the first message ListWindowProc gets finds its state.
void AttachPlaylistListWindow(HWND control, CPlaylist* playlist, BOOL embedded) {
  if (!control || !playlist || ListState(control)) return;
  UsePlaylistWindowViews();
  auto* s = new PlaylistListState;
  s->playlist = playlist;
  s->embedded = embedded;
  CSettings* settings = Settings();
  s->rowHeight = PlaylistRowHeight(0, settings ? settings->playlistFontSize : 0, 96);
  s->totalLength = 0;
  s->colours = GetPlaylistColorScheme();
  SetWindowLongW(control, GWL_USERDATA, reinterpret_cast<LONG_PTR>(s));
  s->staticProc =
      reinterpret_cast<WNDPROC>(SetWindowLongW(control, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ListWindowProc)));
  // Runs before PLM_START, so the font and row height exist when the list view is made.
  ApplyListColours(*s, control, nullptr);
  SendMessageW(control, PLM_START, 0, 0);
}

// A plain STATIC window is made and then taken over by AttachPlaylistListWindow; a failed creation
// returns null and attaches nothing.
HWND CreatePlaylistListWindow(HWND parent, const RECT& rect, CPlaylist* playlist, BOOL embedded) {
  HWND window = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(PLAYLIST_LIST_ID),
                                GetModuleHandleW(nullptr), nullptr);
  if (window) AttachPlaylistListWindow(window, playlist, embedded);
  return window;
}
