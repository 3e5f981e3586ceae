// The About sheet's "Copyrights" page: the credits text from the program's resources in a
// read-only edit that scrolls a page per key and hands the focus on at either end.
#include <aygshell.h>
#include <prsht.h>

#include <cstring>
#include <vector>

#include "shell_calls.h"
#include "settingsui/options/options_pages.h"
#include "settingsui/options/options_sheet.h"

namespace {

constexpr int kEdit = 1085, kCreditsId = 138;
WNDPROC g_editPrevious = nullptr;

LRESULT CALLBACK CreditsEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: HideCaret(edit); break;
    case EM_SETSEL:
      // A viewer: whoever asks (the dialog's focus handling too), nothing is selected, and the
      // text stays where it was scrolled to.
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_UP || wParam == VK_DOWN) {
        const LRESULT scrolled = SendMessageW(edit, EM_SCROLL, wParam == VK_UP ? SB_PAGEUP : SB_PAGEDOWN, 0);
        // The page is a child of the sheet: the sheet's dialog moves the focus on, out of the page.
        if (scrolled == 0x10000) {
          HWND dialog = GetParent(edit);
          while ((GetWindowLongW(dialog, GWL_STYLE) & WS_CHILD) && GetParent(dialog)) dialog = GetParent(dialog);
          SendMessageW(dialog, WM_NEXTDLGCTL, wParam == VK_UP ? 1 : 0, 0);
        }
      }
      return 0;
    case WM_CHAR: return 0;
    default: break;
  }
  return CallWindowProcW(g_editPrevious, edit, message, wParam, lParam);
}

void LoadCredits(HWND page) {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(kCreditsId), u"TEXT");
  HGLOBAL loaded = found ? LoadResource(self, found) : nullptr;
  const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  const DWORD size = found ? SizeofResource(self, found) : 0;
  if (!bytes || size < 2) return;
  // An even count of bytes, then a terminator; the text starts after the byte-order mark.
  std::vector<WCHAR> text(size / 2 + 1, 0);
  std::memcpy(text.data(), bytes, size & ~1u);
  SetDlgItemTextW(page, kEdit, text.data() + 1);
}

}  // namespace

INT_PTR CALLBACK CreditsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SHINITDLGINFO init{SHIDIM_FLAGS, page, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN};
      ShellInitDialog(&init);
      LoadCredits(page);
      HWND edit = GetDlgItem(page, kEdit);
      g_editPrevious = reinterpret_cast<WNDPROC>(SetWindowLongW(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(CreditsEditProc)));
      return TRUE;
    }
    case WM_SIZE: {
      RECT client{};
      GetClientRect(page, &client);
      const int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
      MoveWindow(GetDlgItem(page, kEdit), -bx, -by, client.right + 2 * bx, client.bottom + 2 * by, TRUE);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(page, 0);
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(PSN_APPLY)) {
        if (!PageVetoApply(page)) EndDialog(page, 1);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}
