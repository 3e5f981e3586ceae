// The control library's own call into coredll that programs may rewrite: its message box.
#pragma once
#include <windows.h>

namespace wmpocx {
int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
}
