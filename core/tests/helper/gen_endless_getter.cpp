// gen_endless.dll: a general-purpose library whose getter hands out a new record, of a version the
// player accepts, at every call, so that its list of records never ends by itself.
#include <deque>

#include "core/interface/gen_module.h"

namespace {

// Kept until the library is unloaded, so that every record stays valid for the player.
std::deque<GenModule> g_records;

void Nothing() {}

}  // namespace

extern "C" __attribute__((visibility("default"))) GenModule* ZonbrelGetGenModule(HMODULE, int) {
  GenModule& record = g_records.emplace_back();
  record.version = GEN_MODULE_VERSION_1;
  record.description = u"endless";
  record.Init = Nothing;
  record.Quit = Nothing;
  return &record;
}
