// gen_stuck.dll, a general-purpose plug-in for the program's tests: its hook takes the button
// command kStuckCommand and never returns, so the player's interface thread is stuck for good,
// as a hang would leave it. Any other command passes on.
#include <windows.h>

#include "core/interface/player_events.h"
#include "event_hook_module.h"

namespace {

constexpr DWORD kStuckCommand = 4242;

int Hook(UINT event, void* data, UINT size, void*, UINT*) {
  if (event & PLAYER_EVENT_QUERY) return (event & ~PLAYER_EVENT_QUERY) == PLAYER_EVENT_BUTTON_DOWN ? 0 : -1;
  if (event == PLAYER_EVENT_BUTTON_DOWN && data && size >= sizeof(DWORD) &&
      (*static_cast<DWORD*>(data) & 0xFFFF) == kStuckCommand) {
    for (;;) Sleep(1000);
  }
  return -1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) GenModule* ZonbrelGetGenModule(HMODULE, int index) {
  return EventHookModule<Hook>(index, u"stuck on command 4242");
}
