// The item's transport buttons (class "ZonbrelButton"): owner-drawn by the item window through
// WM_DRAWITEM, pushed while the stylus is down on them, a command to the item when it comes up
// inside; BM_CLICK presses one from the keys. A tapped button tells the item it has the focus.
#include "item_controls.h"
#include "item_state.h"

namespace {

// The button keeps three longs in its window extra bytes at these byte offsets: whether a press
// that began on it is still being tracked, the point where the stylus went down, and whether it is
// drawn pushed.
constexpr int kTrackingWord = 0;
constexpr int kPointWord = 4;
constexpr int kPushedWord = 8;

bool Pushed(HWND button) { return GetWindowLongW(button, kPushedWord) != 0; }

// The button is invalidated without erasing, because WM_ERASEBKGND is swallowed below and the
// parent draws the whole face. `now` repaints at once, so the pushed look shows before a command
// sent right after it runs.
void SetPushed(HWND button, bool pushed, bool now) {
  SetWindowLongW(button, kPushedWord, pushed ? 1 : 0);
  InvalidateRect(button, nullptr, FALSE);
  if (now) UpdateWindow(button);
}

// The button draws nothing itself. It fills a DRAWITEMSTRUCT for its whole client area, marks it
// ODS_SELECTED while pushed, and hands the BeginPaint DC to the parent's WM_DRAWITEM.
void Paint(HWND button) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(button, &paint);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = static_cast<UINT>(GetWindowLongW(button, GWL_ID));
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = Pushed(button) ? ODS_SELECTED : 0;
  item.hwndItem = button;
  item.hDC = dc;
  GetClientRect(button, &item.rcItem);
  SendMessageW(GetParent(button), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  EndPaint(button, &paint);
}

bool Inside(HWND button, LPARAM point) {
  RECT client;
  GetClientRect(button, &client);
  // The casts through SHORT keep points left of or above the button negative. For example, an x
  // word of 65526 becomes -10, so a drag off the top-left edge under capture reads as outside.
  const POINT p{static_cast<SHORT>(LOWORD(point)), static_cast<SHORT>(HIWORD(point))};
  return PtInRect(&client, p) != FALSE;
}

// The state changes only when the stylus crosses the edge, so moves that stay inside or outside
// cause no repaint.
void Track(HWND button, LPARAM point, bool now) {
  if (Inside(button, point)) {
    if (!Pushed(button)) SetPushed(button, true, now);
  } else if (Pushed(button)) {
    SetPushed(button, false, false);
  }
}

void Command(HWND button) {
  // The command is sent, not posted, so the item has acted on it before the caller releases the
  // pushed look.
  SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetWindowLongW(button, GWL_ID), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(button);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case BM_GETSTATE:
      return Pushed(button) ? BST_PUSHED : 0;
    case WM_GETDLGCODE:
      return 0x100;
    case BM_CLICK:
      // For a key press, the button is drawn pushed at once, its command is sent synchronously,
      // and it is then released with a deferred repaint.
      SetPushed(button, true, true);
      Command(button);
      SetPushed(button, false, false);
      return 0;
    case WM_LBUTTONDOWN:
      SetWindowLongW(button, kTrackingWord, 1);
      SetWindowLongW(button, kPointWord, static_cast<LONG>(lParam));
      // The pushed word is cleared first, so Track finds the button not pushed and repaints it
      // pushed right away. The capture keeps moves and the up coming here after the stylus leaves.
      SetWindowLongW(button, kPushedWord, 0);
      SetCapture(button);
      Track(button, lParam, true);
      return 0;
    case WM_MOUSEMOVE:
      if (GetWindowLongW(button, kTrackingWord)) Track(button, lParam, false);
      return 0;
    case WM_LBUTTONUP: {
      // An up that follows no down on this button is ignored.
      if (!GetWindowLongW(button, kTrackingWord)) return 0;
      SetWindowLongW(button, kTrackingWord, 0);
      ReleaseCapture();
      // The command goes only when the stylus comes up inside; sliding off first cancels the tap.
      if (Inside(button, lParam)) Command(button);
      if (Pushed(button)) SetPushed(button, false, false);
      // This is posted even when the stylus comes up outside, and it is handled after the command
      // sent above has run.
      PostMessageW(GetParent(button), TODAYM_TOOKSELECTION, reinterpret_cast<WPARAM>(button), 0);
      return 0;
    }
    default:
      return DefWindowProcW(button, message, wParam, lParam);
  }
}

}  // namespace

WNDPROC ItemButtonProc() { return ButtonProc; }
