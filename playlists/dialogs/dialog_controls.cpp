// The playlist dialogs' set-up and controls (dialog_controls.h).
#include "dialog_controls.h"

#include <aygshell.h>

#include "shell_calls.h"

void StartFullScreenDialog(HWND window, LPCWSTR title) {
  while (HWND child = GetWindow(window, GW_CHILD)) DestroyWindow(child);
  SetWindowTextW(window, title);
  SHINITDLGINFO init{};
  init.dwMask = SHIDIM_FLAGS;
  init.hDlg = window;
  init.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
  ShellInitDialog(&init);
}

// r is in the dialog's client coordinates. The id travels in the menu parameter, which for a child
// window is its control id.
HWND MakeControl(HWND window, LPCWSTR kind, LPCWSTR text, DWORD style, int id, const RECT& r) {
  return CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                         r.bottom - r.top, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

std::u16string ControlText(HWND control) {
  const int length = GetWindowTextLengthW(control);
  // One unit longer for the terminator GetWindowTextW writes; the resize then drops it. An empty
  // control gives an empty string.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}
