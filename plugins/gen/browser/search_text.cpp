// Search texts of the browse window: the escaping of a text for a page address, the search dialog
// (resource 112) that asks for one, and the key-peek routine through which a Left or Back press
// cuts a long library query short.
#include <aygshell.h>

#include <atomic>

#include "plugins/gen/browser/browse_list.h"
#include "plugins/gen/browser/browse_window.h"
#include "plugins/gen/browser/browser_navigation.h"
#include "plugins/gen/browser/browser_state.h"
#include "plugins/uikit/back_key.h"
#include "plugins/uikit/dialog_kit.h"
#include "plugins/uikit/menu_bar.h"

namespace {

constexpr UINT kSearchDialog = 112;
constexpr UINT kKitOkCancelBar = 110;
constexpr int kPrompt = 1005;
constexpr int kText = 1002;

bool IsHexDigit(WCHAR c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

bool KeptAsIs(WCHAR c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' ||
         c == u'.' || c == u'*';
}

struct SearchDialog {
  std::u16string prompt;
  std::u16string text;
};

WNDPROC g_editProc = nullptr;

LRESULT CALLBACK SelectAllOnFocus(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT answer = CallWindowProcW(g_editProc, edit, message, wParam, lParam);
  if (message == WM_SETFOCUS) SendMessageW(edit, EM_SETSEL, 0, -1);
  return answer;
}

SearchDialog* g_search = nullptr;

INT_PTR CALLBACK SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
      InitDialogKit(&init);
      SHMENUBARINFO bar{};
      bar.cbSize = sizeof bar;
      bar.hwndParent = dialog;
      bar.nToolBarId = kKitOkCancelBar;
      bar.hInstRes = Browser().record->hDllInstance;
      if (CreateMenuBar(&bar) && bar.hwndMB) OverrideBackKey(bar.hwndMB, dialog);
      SetDlgItemTextW(dialog, kPrompt, g_search->prompt.c_str());
      SetDlgItemTextW(dialog, kText, BrowserText(u"smatch").c_str());
      HWND edit = GetDlgItem(dialog, kText);
      g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongW(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SelectAllOnFocus)));
      SetInputPanel(dialog, true);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        WCHAR text[261] = {};
        GetDlgItemTextW(dialog, kText, text, 261);
        g_search->text = text;
        SetBrowserText(u"smatch", g_search->text);
        SetInputPanel(dialog, false);
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        SetInputPanel(dialog, false);
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    case WM_SIZE:
      SpanDialogRows(dialog);
      break;
    case WM_HOTKEY:
      if (HIWORD(lParam) == VK_ESCAPE) {
        SendBackToFocusWindow(message, wParam, lParam);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

std::u16string EscapeSearchText(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const WCHAR c = text[i];
    if (KeptAsIs(c) || (c == u'%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]))) {
      out += c;
    } else if (c == u' ') {
      out += u'+';
    } else {
      WCHAR code[8];
      wsprintfW(code, u"%%%X", static_cast<unsigned>(c));
      out += code;
    }
  }
  return out;
}

bool RunSearchDialog(HWND owner, const std::u16string& prompt, std::u16string* text) {
  SearchDialog search{prompt, {}};
  SearchDialog* outer = g_search;
  g_search = &search;
  const INT_PTR result = DialogBoxParamW(Browser().record->hDllInstance, MAKEINTRESOURCEW(kSearchDialog), owner,
                                         SearchDialogProc, 0);
  g_search = outer;
  if (result != IDOK) return false;
  *text = search.text;
  return true;
}

namespace {

// A press seen waiting when the query began, for the watcher's first look.
std::atomic<bool> g_pressWaitingAtStart{false};

// A press of Left waiting for the list, or of the Back key for the dialog, in this thread's queue.
bool BackPressWaiting(HWND dialog) {
  MSG msg;
  if (PeekMessageW(&msg, GetDlgItem(dialog, kListControl), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && msg.wParam == VK_LEFT)
    return true;
  return PeekMessageW(&msg, dialog, WM_HOTKEY, WM_HOTKEY, PM_NOREMOVE) && HIWORD(msg.lParam) == VK_ESCAPE &&
         !(LOWORD(msg.lParam) & 0x1000);
}

}  // namespace

void StartKeyPeek(HWND dialog) {
  // The keys' "pressed since the last look" start afresh: a press from before was handled
  // already, or is waiting in the queue, which is looked into only after, so that a press
  // coming in between is found in one or the other.
  GetAsyncKeyState(VK_LEFT);
  GetAsyncKeyState(VK_ESCAPE);
  g_pressWaitingAtStart = BackPressWaiting(dialog);
}

int BrowserKeyPeek(DWORD code, DWORD_PTR context, DWORD_PTR, DWORD_PTR, DWORD* answer, DWORD* answerSize) {
  if (code != 1 || !answer || !answerSize || *answerSize < sizeof(DWORD)) return E_FAIL;
  HWND dialog = reinterpret_cast<HWND>(context);
  bool cancel = false;
  if (GetWindowThreadProcessId(dialog, nullptr) == GetCurrentThreadId()) {
    cancel = BackPressWaiting(dialog);
  } else {
    // Asked from the library's watcher thread, which cannot look into the window's queue: a key
    // held now or pressed since the last look stands for a press waiting there, so that a quick
    // tap between two looks is not missed.
    const bool left = GetAsyncKeyState(VK_LEFT) & 0x8001;
    const bool back = GetAsyncKeyState(VK_ESCAPE) & 0x8001;
    cancel = g_pressWaitingAtStart.exchange(false) || left || back;
  }
  if (!cancel) return E_FAIL;
  *answer = 1;
  return 0;
}
