// Multi-DSP's page: a check-box list of the chain, one row per entry in chain order. Ticking a
// row enables its module at once (the decoder thread reads the flag on the next block); Quit
// saves the flags. The arrow keys leave the list at its ends, so the player's page around it
// stays reachable without a stylus.
#include <commctrl.h>

#include <string>

#include "plugins/dsp/dsp_pages.h"
#include "plugins/dsp/multi_dsp.h"

namespace {

constexpr int kList = 1004;
constexpr LONG kNoActivate = 0x08000000;

// Every list view shares its class's procedure, so one saved procedure serves any page.
WNDPROC g_listProc = nullptr;

LRESULT CALLBACK ChainListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) HideCaret(list);
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
    const int before = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
    const LRESULT result = CallWindowProcW(g_listProc, list, message, wParam, lParam);
    if (before != -1 && ListView_GetNextItem(list, -1, LVNI_FOCUSED) == before)
      SendMessageW(GetParent(list), WM_NEXTDLGCTL, wParam == VK_UP ? 1 : 0, 0);
    return result;
  }
  return CallWindowProcW(g_listProc, list, message, wParam, lParam);
}

void FillChainList(HWND page) {
  HWND list = GetDlgItem(page, kList);
  g_listProc = reinterpret_cast<WNDPROC>(SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ChainListProc)));
  RECT client{};
  GetClientRect(page, &client);
  MoveWindow(list, 0, 0, client.right - client.left, client.bottom - client.top, FALSE);
  ListView_SetExtendedListViewStyle(list, LVS_EX_CHECKBOXES);

  RECT listClient{};
  GetClientRect(list, &listClient);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = listClient.right - listClient.left - GetSystemMetrics(SM_CXVSCROLL);
  column.pszText = const_cast<LPWSTR>(u"Plugins");
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));

  const std::vector<ChainEntry*>& chain = MultiChain();
  for (size_t i = 0; i < chain.size(); ++i) {
    const ChainEntry& entry = *chain[i];
    // Another library's record may leave its name out; the row still names the file.
    std::u16string text = entry.record->description ? entry.record->description : u"";
    text += u" (" + ChainFileName(entry) + u")";
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_STATE;
    item.iItem = static_cast<int>(i);
    item.pszText = text.data();
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(entry.enabled ? 2 : 1);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
}

// A row's box was ticked or cleared: its entry follows the box. A row without a box (state
// image 0) leaves its module off rather than storing -1, which the chain would read as on.
void CheckChanged(HWND page, const NMLISTVIEW& change) {
  if (!(change.uChanged & LVIF_STATE) || !((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK)) return;
  const std::vector<ChainEntry*>& chain = MultiChain();
  if (change.iItem < 0 || static_cast<size_t>(change.iItem) >= chain.size()) return;
  const UINT image = ListView_GetItemState(GetDlgItem(page, kList), change.iItem, LVIS_STATEIMAGEMASK) >> 12;
  chain[change.iItem]->enabled = image == 2 ? 1 : 0;
}

void FitList(HWND page) {
  HWND list = GetDlgItem(page, kList);
  if (!list) return;
  RECT client{};
  GetClientRect(page, &client);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = client.right - client.left - GetSystemMetrics(SM_CXVSCROLL);
  SendMessageW(list, LVM_SETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  MoveWindow(list, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
}

}  // namespace

INT_PTR MultiPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongW(page, GWL_EXSTYLE, kNoActivate);
      FillChainList(page);
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header || header->idFrom != kList || header->code != LVN_ITEMCHANGED) return 0;
      CheckChanged(page, *reinterpret_cast<const NMLISTVIEW*>(lParam));
      return TRUE;
    }
    case WM_SIZE:
      FitList(page);
      return TRUE;
    case WM_COMMAND:
      return PageCommand(page, wParam, false);
    default:
      return 0;
  }
}
