// Touch handling for the platform's list views (see list_touch.h): the press selects the row at
// once and waits for a hold; a move away from it becomes a drag the parent may take
// (LVN_BEGINDRAG) or leave to the kit's fling; a move across the list's thirds is a swipe; a
// release on the pressed row activates it.
#include "plugins/uikit/list_touch.h"

#include <commctrl.h>

#include <cstdlib>

#include "plugins/uikit/stylus_time.h"

namespace {

constexpr DWORD kHoldMs = 1000, kLongHoldMs = 2000, kHoldStepMs = 250;

struct TouchState {
  int pressed = -1;
  POINT press{};
  int rowHeight = 0;
  int downX = 0;
  bool watchSwipes = false;
};

TouchState g_touch;
WNDPROC g_listProc = nullptr;

int RowHeight(HWND list) {
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  return SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)) ? row.bottom - row.top : 0;
}

int ItemAt(HWND list, POINT at) {
  LVHITTESTINFO hit{};
  hit.pt = at;
  const int item = static_cast<int>(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  return (hit.flags & LVHT_ONITEM) ? item : -1;
}

LPARAM ItemData(HWND list, int item) {
  LVITEMW data{};
  data.mask = LVIF_PARAM;
  data.iItem = item;
  return SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data)) ? data.lParam : 0;
}

NMHDR Header(HWND list, UINT code) {
  return NMHDR{list, static_cast<UINT_PTR>(GetDlgCtrlID(list)), code};
}

LRESULT Tell(HWND list, NMHDR* header) {
  return SendMessageW(GetParent(list), WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT TellGesture(HWND list, UINT code, POINT at, int item) {
  NMRGINFO info{Header(list, code), at, static_cast<DWORD>(item)};
  return Tell(list, &info.hdr);
}

POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

void Press(HWND list, POINT at) {
  g_touch.press = at;
  g_touch.rowHeight = RowHeight(list);
  g_touch.pressed = ItemAt(list, at);
  g_touch.downX = at.x;
  g_touch.watchSwipes = true;
  StopListViewFling(GetParent(list), list);
  if (g_touch.pressed >= 0) {
    LVITEMW state{};
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, g_touch.pressed, reinterpret_cast<LPARAM>(&state));
    UpdateWindow(list);
  }
  SHRGINFO hold{sizeof(SHRGINFO), list, at, SHRG_RETURNCMD | KIT_SHRG_PROGRESS};
  if (RecogniseHold(&hold, g_touch.rowHeight / 4, g_touch.pressed) == KIT_TOUCH_HOLD) {
    POINT onScreen = at;
    ClientToScreen(list, &onScreen);
    TellGesture(list, KIT_TOUCH_HOLD, onScreen, g_touch.pressed);
    // The press ended in the hold: a move after it is no swipe, nor a press of the row it reaches.
    g_touch.pressed = -1;
    g_touch.watchSwipes = false;
  }
}

void Move(HWND list, POINT at) {
  const bool onPressed = g_touch.pressed >= 0 && ItemAt(list, at) == g_touch.pressed &&
                         std::abs(at.y - g_touch.press.y) <= g_touch.rowHeight / 8;
  if (g_touch.pressed >= 0 && !onPressed) {
    const int item = g_touch.pressed;
    NMLISTVIEW drag{};
    drag.hdr = Header(list, LVN_BEGINDRAG);
    drag.iItem = item;
    drag.lParam = ItemData(list, item);
    drag.ptAction = at;
    g_touch.pressed = -1;
    if (Tell(list, &drag.hdr) == 0) {
      StopListViewFling(GetParent(list), list);
      StartListViewFling(GetParent(list), list, item, g_touch.press.x, g_touch.press.y);
    }
    return;
  }
  if (IsListViewFlinging() || !g_touch.watchSwipes) return;
  RECT client;
  GetClientRect(list, &client);
  if (const UINT swipe = SwipeCode(g_touch.downX, at.x, client.right)) {
    POINT onScreen = at;
    ClientToScreen(list, &onScreen);
    if (TellGesture(list, swipe, onScreen, g_touch.pressed) != 0) {
      g_touch.watchSwipes = false;
      g_touch.pressed = -1;
      return;
    }
  }
  g_touch.press = at;
  g_touch.pressed = ItemAt(list, at);
}

void Release(HWND list, POINT at) {
  if (g_touch.pressed < 0) return;
  Move(list, at);
  if (g_touch.pressed < 0) return;
  const int item = g_touch.pressed;
  g_touch.pressed = -1;
  if (IsListViewFlinging()) StopListViewFling(GetParent(list), list);
  NMITEMACTIVATE activate{};
  activate.hdr = Header(list, LVN_ITEMACTIVATE);
  activate.iItem = item;
  activate.ptAction = at;
  activate.lParam = ItemData(list, item);
  Tell(list, &activate.hdr);
}

}  // namespace

UINT SwipeCode(int downX, int x, int width) {
  if (downX >= width / 3 && downX > 2 * width / 3 && x < width / 3) return KIT_TOUCH_SWIPE_LEFT;
  if (downX < width / 3 && x > 2 * width / 3) return KIT_TOUCH_SWIPE_RIGHT;
  return 0;
}

void TouchDistance::Add(int dy, DWORD now) {
  if (dy != 0 && distance != 0 && (dy > 0) == (distance > 0)) {
    distance += dy;
  } else if (dy != 0) {
    distance = dy;
    since = now;
  }
}

void InstallListViewTouch(HWND list) {
  auto previous = reinterpret_cast<WNDPROC>(SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ListViewTouchProc)));
  if (!g_listProc && previous != ListViewTouchProc) g_listProc = previous;
}

void RemoveListViewTouch(HWND list) {
  if (g_listProc) SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProc));
}

LRESULT CALLBACK ListViewTouchProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Press(list, PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      Move(list, PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      Release(list, PointOf(lParam));
      return 0;
    case WM_KEYDOWN:
    case WM_DESTROY:
      StopListViewFling(GetParent(list), list);
      break;
    default:
      break;
  }
  return CallWindowProcW(g_listProc, list, message, wParam, lParam);
}

DWORD RecogniseHold(SHRGINFO* record, int threshold, int item) {
  if (!record || !IsWindow(record->hwndClient)) return 0;
  HWND window = record->hwndClient;
  const POINT down = record->ptDown;
  const DWORD wait = (record->dwFlags & SHRG_LONGDELAY) ? kLongHoldMs : kHoldMs;
  // The hold is the stylus's own: from the press's time to that of the release or move that ends
  // it, so a thread busy meanwhile still sees it. A press a program sent is timed from now.
  DWORD start = GetTickCount();
  const bool stamped = StylusTime(window, down, &start);
  const auto heldThrough = [&](const MSG& m) { return stamped && m.time - start >= wait; };
  SetCapture(window);
  bool held = false;
  for (int pass = 0;; ++pass) {
    // The stylus's messages in the order it made them: the first that is no drift ends the hold,
    // as it did when it came (a move away before a release waiting behind it is a drag).
    MSG msg;
    bool ended = false;
    while (!ended && PeekMessageW(&msg, window, WM_MOUSEMOVE, WM_LBUTTONUP, PM_NOREMOVE)) {
      const POINT at = PointOf(msg.lParam);
      const bool drift = std::abs(at.x - down.x) <= threshold && std::abs(at.y - down.y) <= threshold;
      if (msg.message == WM_MOUSEMOVE) {
        PeekMessageW(&msg, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
        if (drift) continue;
        // The move is the list's again, once the hold has let go of the stylus.
        PostMessageW(window, WM_MOUSEMOVE, msg.wParam, msg.lParam);
      }
      ended = true;
      held = heldThrough(msg);
    }
    if (ended) break;
    if (GetTickCount() - start >= wait) {
      held = true;
      break;
    }
    if (pass >= 1 && (record->dwFlags & KIT_SHRG_PROGRESS) && TellGesture(window, KIT_TOUCH_HOLD_PROGRESS, down, item) != 0)
      break;
    Sleep(kHoldStepMs);
  }
  DWORD answer = 0;
  if (held) {
    answer = KIT_TOUCH_HOLD;
    if (record->dwFlags & SHRG_NOTIFYPARENT) answer = static_cast<DWORD>(TellGesture(window, KIT_TOUCH_HOLD, down, item));
  }
  ReleaseCapture();
  return answer;
}
