// Up and Down that leave a list view at its ends: from the last row Down selects the first and
// moves the focus on to the next control of the dialog, from the first row Up selects the last
// and moves it back, so that a list in a form does not trap the keys.
#include <commctrl.h>

#include "plugins/uikit/dialog_kit.h"
#include "plugins/uikit/platform_probe.h"

namespace {

WNDPROC g_listProc = nullptr;  // the first replaced procedure serves every list view

HWND PopupAncestor(HWND window) {
  for (HWND w = GetParent(window); w; w = GetParent(w))
    if (GetWindowLongW(w, GWL_STYLE) & WS_POPUP) return w;
  return nullptr;
}

void MoveSelection(HWND list, int from, int to) {
  ListView_SetItemState(list, from, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(list, to, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list, to, FALSE);
}

}  // namespace

void SubclassListViewKeys(HWND list) {
  auto previous = reinterpret_cast<WNDPROC>(SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ListViewKeysProc)));
  if (!g_listProc && previous != ListViewKeysProc) g_listProc = previous;
}

LRESULT CALLBACK ListViewKeysProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE &&
      (wParam == VK_UP || wParam == VK_DOWN || (wParam == VK_RETURN && IsSmartphonePlatform())))
    return DLGC_WANTALLKEYS;
  if (message == WM_KEYDOWN && !(lParam & 0x40000000) && (wParam == VK_UP || wParam == VK_DOWN)) {
    const int count = ListView_GetItemCount(list);
    const int focused = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
    if (count >= 2 && wParam == VK_DOWN && focused == count - 1) {
      MoveSelection(list, focused, 0);
      if (HWND dialog = PopupAncestor(list)) SendMessageW(dialog, WM_NEXTDLGCTL, 0, FALSE);
      return 0;
    }
    if (count >= 2 && wParam == VK_UP && focused == 0) {
      MoveSelection(list, 0, count - 1);
      if (HWND dialog = PopupAncestor(list)) SendMessageW(dialog, WM_NEXTDLGCTL, 1, FALSE);
      return 0;
    }
  }
  return g_listProc ? CallWindowProcW(g_listProc, list, message, wParam, lParam) : DefWindowProcW(list, message, wParam, lParam);
}
