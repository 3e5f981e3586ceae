// The control library's import table: MessageBoxW, by its coredll ordinal, so that a host that
// does not want the control's own error boxes can replace the entry.
#include "wmpocx_imports.h"

#include <zbimports.h>

namespace {
const ZB_IMPORT_NAME kCoredllNames[] = {{858, nullptr}, {0, nullptr}};
void* g_coredllSlots[] = {reinterpret_cast<void*>(&MessageBoxW)};
}  // namespace

ZB_IMPORT_TABLE({"coredll.dll", kCoredllNames, g_coredllSlots});

namespace wmpocx {
int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  auto* box = reinterpret_cast<decltype(&MessageBoxW)>(__atomic_load_n(&g_coredllSlots[0], __ATOMIC_ACQUIRE));
  return box(owner, text, caption, type);
}
}  // namespace wmpocx
