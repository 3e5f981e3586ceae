// What each of gen_omnia's plug-ins is besides its module record: the command it registers, the
// events its hook takes, the services it answers, and its own start and stop. The record's
// functions (init, quit, command hook, event hook) are the library's, one set per plug-in, and
// carry out the calling protocols the player and the plug-ins share; a plug-in fills its table.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <span>

#include "core/interface/gen_module.h"
#include "core/interface/player_callback.h"

// An event the plug-in's hook takes: the handler's answer is the hook's (0 handled, E_FAIL not).
struct GenEventHandler {
  UINT event;
  int (*handle)(GenModule& record, void* in, UINT inSize, void* out, UINT* outSize);
};

// A service the plug-in answers through event 40: a new interface with one reference.
struct GenService {
  const GUID* id;
  HRESULT (*create)(GenModule& record, void** out);
};

struct GenPlugin {
  const WCHAR* description;
  bool hasCommandHook;
  bool hasEventHook;                  // registered at init, removed at quit
  const WCHAR* commandName;           // a command registered at init, or null
  void (*runCommand)(GenModule& record);
  std::span<const GenEventHandler> events;
  std::span<const GenService> services;
  void (*start)(GenModule& record);   // after the registrations at init
  void (*stop)(GenModule& record);    // before the hook is removed at quit
  void (*config)(HWND parent) = nullptr;  // the record's dialogs, when the plug-in has them
  void (*about)(HWND parent) = nullptr;
  void (*playerStarted)(GenModule& record) = nullptr;  // at GEN_CMD_PLAYER_STARTED
};

// The command-hook code the player sends every hook once, when its start-up is over (the
// playlists loaded, the library open).
constexpr UINT GEN_CMD_PLAYER_STARTED = 0x2005;

// The library's plug-ins by module index.
constexpr int kGenPluginCount = 9;
enum GenPluginIndex {
  kBrowserPlugin = 0,
  kHeadphonePlugin = 1,
  kFilterPlugin = 2,
  kPodcastPlugin = 3,
  kMediaPropertiesPlugin = 4,
  kSearchPlugin = 5,
  kHeadsetPlugin = 6,
  kArtworkPlugin = 7,
  kUpdaterPlugin = 8,
};
const GenPlugin& GenPluginAt(int index);
GenModule& GenRecordAt(int index);
// The plug-in's event hook as the player registers it.
PlayerEventHook GenEventHookAt(int index);
// The command id the player gave the plug-in at init; 0 when it has none.
DWORD GenCommandId(int index);

// The player callback of a record; -1 without one.
int CallPlayer(GenModule& record, UINT id, void* in, UINT inSize, void* out, UINT outSize);
// Whether the player keeps a close asked on this thread for its loop: a wait of the interface
// thread ends at it within its bound, as at a close posted (the player's rule, not this copy's).
bool PlayerCloseWaits(GenModule& record);

// The protocols, for a plug-in's table (the records' functions call these).
void StartGenPlugin(int index);
void StopGenPlugin(int index);
int AnswerCommandHook(int index, UINT code, void* arg, UINT argSize, void* out, UINT outSize);
int AnswerEventHook(const GenPlugin& plugin, GenModule& record, UINT event, void* in, UINT inSize, void* out,
                    UINT* outSize);
