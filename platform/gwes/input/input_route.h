// Keys and stylus events on their way to windows: the async key state, the low-level keyboard
// hooks (each run on the thread that set it), hot keys, then the focus window of the
// foreground thread; stylus events go to the capture window or the window under the point.
#pragma once
#include <cstdint>
#include <windows.h>

namespace zb::wm {

// `aux` carries the hook's procedure and its KBDLLHOOKSTRUCT fields.
LRESULT RunHook(const uint64_t* aux, WPARAM wParam);
// `typed`: the character a keyboard's press typed (0: the key's own); `button`: the application
// button the key is instead while no text field has the focus (0: none).
bool DeliverKey(UINT vk, bool up, bool injected, DWORD scan, ULONG_PTR extra, char16_t typed = 0, UINT button = 0);

}  // namespace zb::wm
