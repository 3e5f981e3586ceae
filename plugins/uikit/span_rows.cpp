// Spanning a full-screen dialog's rows across the screen it fills (see dialog_kit.h).
#include "plugins/uikit/dialog_kit.h"
#include "plugins/uikit/spinner.h"

namespace {

// A combo box the kit turned into a spinner: the list box behind it and the arrows at its right
// end, by its id; null when it has none.
struct Spinner {
  HWND list, arrows;
};
Spinner SpinnerOf(HWND dialog, int combo) {
  HWND list = GetDlgItem(dialog, combo + KIT_SPINNER_LIST_OFFSET), arrows = GetDlgItem(dialog, combo + KIT_SPINNER_UPDOWN_OFFSET);
  return list && arrows ? Spinner{list, arrows} : Spinner{};
}
bool IsSpinnerPart(HWND dialog, HWND child) {
  const int id = GetDlgCtrlID(child);
  for (int combo : {id - KIT_SPINNER_LIST_OFFSET, id - KIT_SPINNER_UPDOWN_OFFSET}) {
    const Spinner s = SpinnerOf(dialog, combo);
    if (combo > 0 && GetDlgItem(dialog, combo) && (s.list == child || s.arrows == child)) return true;
  }
  return false;
}

RECT PlaceIn(HWND dialog, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A spinner follows its combo box's new width: the arrows at its right end, the list box and the
// combo's shown part up to them (the part the kit cut out for the width it had then).
void FitSpinner(HWND dialog, HWND combo, const Spinner& s) {
  const RECT box = PlaceIn(dialog, combo), list = PlaceIn(dialog, s.list), arrows = PlaceIn(dialog, s.arrows);
  const int width = box.right - box.left, height = box.bottom - box.top, arrowsWidth = arrows.right - arrows.left;
  SetWindowPos(s.list, nullptr, box.left, list.top, width - arrowsWidth, list.bottom - list.top, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(s.arrows, nullptr, box.right - arrowsWidth, arrows.top, arrowsWidth, arrows.bottom - arrows.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowRgn(combo, CreateRectRgn(0, 0, width - arrowsWidth, height), TRUE);
}

}  // namespace

void SpanDialogRows(HWND dialog) {
  RECT client{};
  if (!GetClientRect(dialog, &client) || client.right <= 0) return;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) || IsSpinnerPart(dialog, child)) continue;
    const RECT r = PlaceIn(dialog, child);
    if (r.left < 0 || r.left > client.right / 8 || r.right <= client.right / 2) continue;
    SetWindowPos(child, nullptr, 0, 0, client.right - 2 * r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (const Spinner s = SpinnerOf(dialog, GetDlgCtrlID(child)); s.list) FitSpinner(dialog, child, s);
  }
}

