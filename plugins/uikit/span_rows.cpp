// Spanning a full-screen dialog's rows across the screen it fills (see dialog_kit.h).
#include "plugins/uikit/dialog_kit.h"
#include "plugins/uikit/spinner.h"

// Widens each visible child that is not a spinner part, if its left edge lies within the first
// eighth of the client width and its right edge passes the middle. Both margins then equal the
// left one: a client 240 wide with left 6 gives width 228.
void SpanDialogRows(HWND dialog) {
  RECT client{};
  if (!GetClientRect(dialog, &client) || client.right <= 0) return;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) || IsSpinnerPart(dialog, child)) continue;
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    if (r.left < 0 || r.left > client.right / 8 || r.right <= client.right / 2) continue;
    SetWindowPos(child, nullptr, 0, 0, client.right - 2 * r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    FitSpinner(dialog, child);
  }
}
