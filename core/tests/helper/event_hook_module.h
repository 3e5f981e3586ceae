// The module record of a test plug-in whose only work is one player event hook, registered at
// Init: each such library exports ZonbrelGetGenModule through this, with its own hook and name.
#pragma once
#include <windows.h>

#include "core/interface/gen_module.h"
#include "core/interface/player_messages.h"

template <int (*Hook)(UINT, void*, UINT, void*, UINT*)>
GenModule* EventHookModule(int index, const char16_t* description) {
  static GenModule module{};
  if (index != 0) return nullptr;
  module.version = GEN_MODULE_VERSION_2;
  module.description = description;
  module.Init = [] {
    if (module.hostCallback) module.hostCallback(PLAYER_MSG_ADD_EVENT_HOOK, reinterpret_cast<void*>(Hook), 0, nullptr, 0);
  };
  return &module;
}
