// The calling protocols of gen_omnia's plug-ins: registration at init and removal at quit, the
// command hook's name and run codes, and the event hook's query form and service requests. Every
// answer that would write through a missing or short buffer is a refusal that writes nothing.
#include <cstring>

#include "core/interface/player_events.h"
#include "core/interface/player_messages.h"
#include "plugins/gen/gen_plugin.h"

namespace {

DWORD g_commandIds[kGenPluginCount] = {};

// The command word a code points to, when it is there and is a 32-bit word.
const DWORD* CommandWord(void* arg, UINT argSize) {
  return arg && argSize == sizeof(DWORD) ? static_cast<const DWORD*>(arg) : nullptr;
}

}  // namespace

int CallPlayer(GenModule& record, UINT id, void* in, UINT inSize, void* out, UINT outSize) {
  return record.hostCallback ? record.hostCallback(id, in, inSize, out, outSize) : -1;
}

bool PlayerCloseWaits(GenModule& record) { return CallPlayer(record, PLAYER_MSG_CLOSE_WAITING, nullptr, 0, nullptr, 0) == 1; }

DWORD GenCommandId(int index) { return index >= 0 && index < kGenPluginCount ? g_commandIds[index] : 0; }

void StartGenPlugin(int index) {
  const GenPlugin& plugin = GenPluginAt(index);
  GenModule& record = GenRecordAt(index);
  // Without the callback the player cannot be told anything: no hook, no command.
  if (record.hostCallback) {
    if (plugin.hasEventHook)
      CallPlayer(record, PLAYER_MSG_ADD_EVENT_HOOK, reinterpret_cast<void*>(GenEventHookAt(index)), sizeof(void*), nullptr, 0);
    if (plugin.commandName) {
      DWORD id = 0;
      CallPlayer(record, PLAYER_MSG_REGISTER_COMMAND, &record, sizeof(void*), &id, sizeof id);
      g_commandIds[index] = id;
    }
  }
  if (plugin.start) plugin.start(record);
}

void StopGenPlugin(int index) {
  const GenPlugin& plugin = GenPluginAt(index);
  GenModule& record = GenRecordAt(index);
  // A plug-in whose quit only takes its hook out has no stop of its own.
  if (plugin.stop) plugin.stop(record);
  if (record.hostCallback && plugin.hasEventHook)
    CallPlayer(record, PLAYER_MSG_REMOVE_EVENT_HOOK, reinterpret_cast<void*>(GenEventHookAt(index)), sizeof(void*), nullptr, 0);
}

int AnswerCommandHook(int index, UINT code, void* arg, UINT argSize, void* out, UINT outSize) {
  const GenPlugin& plugin = GenPluginAt(index);
  const DWORD id = GenCommandId(index);
  const DWORD* asked = CommandWord(arg, argSize);
  if (code == GEN_CMD_PLAYER_STARTED) {
    if (plugin.playerStarted) plugin.playerStarted(GenRecordAt(index));
    return -1;
  }
  // A plug-in without a command of its own answers nothing, also not for id 0.
  if (!plugin.commandName || id == 0 || !asked || *asked != id) return -1;
  if (code == GEN_CMD_GET_NAME) {
    // The out size counts characters; a name that does not fit whole is not written at all.
    const size_t chars = wcslen(plugin.commandName) + 1;
    if (!out || outSize < chars) return -1;
    std::memcpy(out, plugin.commandName, chars * sizeof(WCHAR));
    return 0;
  }
  if (code == GEN_CMD_RUN) {
    if (plugin.runCommand) plugin.runCommand(GenRecordAt(index));
  }
  return -1;
}

int AnswerEventHook(const GenPlugin& plugin, GenModule& record, UINT event, void* in, UINT inSize, void* out,
                    UINT* outSize) {
  if (event & PLAYER_EVENT_QUERY) {
    const UINT asked = event & ~PLAYER_EVENT_QUERY;
    if (asked == 0) return S_OK;
    if (asked == PLAYER_EVENT_QUERY_SERVICE && !plugin.services.empty()) return S_OK;
    for (const GenEventHandler& handler : plugin.events)
      if (handler.event == asked) return S_OK;
    return E_FAIL;
  }
  if (event == PLAYER_EVENT_QUERY_SERVICE) {
    // A request of another size is someone else's: E_FAIL lets the next hook look at it.
    if (!in || inSize != sizeof(GUID) || !out || !outSize || *outSize < sizeof(void*)) return E_FAIL;
    for (const GenService& service : plugin.services) {
      if (!IsEqualGUID(*service.id, *static_cast<const GUID*>(in))) continue;
      void* made = nullptr;
      if (FAILED(service.create(record, &made)) || !made) return E_FAIL;
      *static_cast<void**>(out) = made;
      *outSize = sizeof(void*);
      return S_OK;
    }
    return E_FAIL;
  }
  for (const GenEventHandler& handler : plugin.events)
    if (handler.event == event) return handler.handle(record, in, inSize, out, outSize);
  return E_FAIL;
}
