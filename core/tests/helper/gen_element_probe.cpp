// gen_elements.dll, a general-purpose plug-in for the program's tests: its Init registers a
// command, and each run of it asks the player for skin elements by name through message 4373
// (user-interface command 10), as a plug-in that drives the skin does, and writes one line per
// name to the device's "\element_probe.txt": the result, then the name the element it got says
// it has, "none" when the out word was cleared, or "unchanged".
#include <cstdio>
#include <cstring>
#include <windows.h>

#include "core/interface/gen_module.h"
#include "core/interface/player_events.h"
#include "core/interface/player_messages.h"
#include "skin/elements/skin_element.h"

namespace {

GenModule g_module{};
DWORD g_id = 0;

void Append(const char* line) {
  HANDLE file = CreateFileW(u"\\element_probe.txt", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  SetFilePointer(file, 0, nullptr, FILE_END);
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(strlen(line)), &written, nullptr);
  CloseHandle(file);
}

void Probe(const char16_t* name) {
  DWORD command = 10;
  INT_PTR word = reinterpret_cast<INT_PTR>(name);
  const int result = g_module.hostCallback(PLAYER_MSG_RUN_PLAYER_COMMAND, &command, sizeof command, &word, sizeof word);
  char said[64] = "unchanged";
  if (word == 0) {
    strcpy(said, "none");
  } else if (word != reinterpret_cast<INT_PTR>(name)) {
    // The element itself: its name read through the pointer the player handed back.
    const char16_t* own = reinterpret_cast<CSkinElement*>(word)->Name();
    size_t n = 0;
    for (; own && own[n] && n + 1 < sizeof said; ++n) said[n] = static_cast<char>(own[n]);
    said[n] = 0;
  }
  char line[128];
  snprintf(line, sizeof line, "%d %s\n", result, said);
  Append(line);
}

int CommandHook(UINT code, void* argument, UINT size, void* out, UINT outSize) {
  if (code == GEN_CMD_RUN && argument && size >= sizeof(DWORD) && *static_cast<DWORD*>(argument) == g_id) {
    Probe(u"SONGTITLE");
    Probe(u"NOSUCH");
    return 0;
  }
  if (code == GEN_CMD_GET_NAME && argument && out && outSize >= 16 && *static_cast<DWORD*>(argument) == g_id) {
    memcpy(out, u"Probe", sizeof u"Probe");
    return 0;
  }
  return -1;
}

void Init() {
  if (g_module.hostCallback)
    g_module.hostCallback(PLAYER_MSG_REGISTER_COMMAND, &g_module, sizeof(void*), &g_id, sizeof g_id);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) GenModule* ZonbrelGetGenModule(HMODULE, int index) {
  if (index != 0) return nullptr;
  g_module.version = GEN_MODULE_VERSION_2;
  g_module.description = u"skin element probe";
  g_module.Init = Init;
  g_module.CommandHook = CommandHook;
  return &g_module;
}
