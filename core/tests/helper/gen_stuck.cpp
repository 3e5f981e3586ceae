// gen_stuck.dll, a general-purpose plug-in for the program's tests: its hook takes the button
// command kStuckCommand and never returns, so the player's interface thread is stuck for good,
// as a hang would leave it. Any other command passes on.
#include <windows.h>

#include "core/interface/gen_module.h"
#include "core/interface/player_events.h"
#include "core/interface/player_messages.h"

namespace {

constexpr DWORD kStuckCommand = 4242;

GenModule g_module{};

int Hook(UINT event, void* data, UINT size, void*, UINT*) {
  if (event & PLAYER_EVENT_QUERY) return (event & ~PLAYER_EVENT_QUERY) == PLAYER_EVENT_BUTTON_DOWN ? 0 : -1;
  if (event == PLAYER_EVENT_BUTTON_DOWN && data && size >= sizeof(DWORD) &&
      (*static_cast<DWORD*>(data) & 0xFFFF) == kStuckCommand) {
    for (;;) Sleep(1000);
  }
  return -1;
}

void Init() {
  if (g_module.hostCallback) g_module.hostCallback(PLAYER_MSG_ADD_EVENT_HOOK, reinterpret_cast<void*>(Hook), 0, nullptr, 0);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) GenModule* ZonbrelGetGenModule(HMODULE, int index) {
  if (index != 0) return nullptr;
  g_module.version = GEN_MODULE_VERSION_2;
  g_module.description = u"stuck on command 4242";
  g_module.Init = Init;
  return &g_module;
}
