// Player callback messages about the player itself: event hooks and registered commands, keys
// forwarded to the main window, cue marks, the feature set, player values and user-interface
// commands.
#include "core/common/deferred_close.h"
#include "core/interface/player_events.h"
#include "core/interface/player_messages.h"
#include "core/player/player_core.h"
#include "core/player/player_message_table.h"
#include "core/settings/settings.h"
#include "core/window/main_window_neighbours.h"

namespace {

constexpr UINT kDeviceFormatSize = 18;  // a WAVEFORMATEX without extra bytes
constexpr int kBubbleHideForDialog = 0x1082;
constexpr DWORD kUiFindElement = 10;  // user-interface command 10: the element of a name

int RegisterCommand(CPlayerCore& core, const PlayerMessage& m) {
  DWORD* id = OutAs<DWORD>(m);
  if (!m.in || !id) return -1;
  CSectionLock hold(core.MessageLock());
  *id = static_cast<DWORD>(core.RegisterCommand(static_cast<GenModule*>(m.in)));
  return -1;  // the plug-ins expect -1 with the id written
}

int AddEventHook(CPlayerCore& core, const PlayerMessage& m) {
  CSectionLock hold(core.MessageLock());
  core.AddEventHook(reinterpret_cast<PlayerEventHook>(m.in));
  return 0;
}

int RemoveEventHook(CPlayerCore& core, const PlayerMessage& m) {
  CSectionLock hold(core.MessageLock());
  core.RemoveEventHook(reinterpret_cast<PlayerEventHook>(m.in));
  return 0;
}

int QueryService(CPlayerCore& core, const PlayerMessage& m) {
  CSectionLock hold(core.MessageLock());
  UINT size = m.outSize;
  return core.DispatchToHooks(PLAYER_EVENT_QUERY_SERVICE, m.in, m.inSize, m.out, &size);
}

// Four forms: no in, no out, a word in and out, or two device formats.
int OutputDeviceHook(CPlayerCore& core, const PlayerMessage& m) {
  UINT size = m.outSize;
  if (!m.in) {
    if (!m.out || m.outSize != sizeof(DWORD)) return -1;
    CSectionLock hold(core.MessageLock());
    core.DispatchToHooks(PLAYER_EVENT_OUTPUT_DEVICE, nullptr, m.inSize, m.out, &size);
  } else if (!m.out) {
    if (m.inSize != sizeof(DWORD)) return -1;
    CSectionLock hold(core.MessageLock());
    core.DispatchToHooks(PLAYER_EVENT_OUTPUT_DEVICE, m.in, sizeof(DWORD), nullptr, &size);
  } else if (m.inSize == sizeof(DWORD) && m.outSize == sizeof(DWORD)) {
    CSectionLock hold(core.MessageLock());
    DWORD word = *static_cast<DWORD*>(m.in);
    if (core.DispatchToHooks(PLAYER_EVENT_OUTPUT_DEVICE, m.in, sizeof(DWORD), &word, &size) >= 0)
      *static_cast<DWORD*>(m.out) = word;
  } else if (m.inSize == kDeviceFormatSize && m.outSize == kDeviceFormatSize) {
    CSectionLock hold(core.MessageLock());
    core.DispatchToHooks(PLAYER_EVENT_OUTPUT_DEVICE, m.in, kDeviceFormatSize, m.out, &size);
  } else {
    return -1;
  }
  return 0;
}

// The main window, read under the message lock. What a key or a command then runs (a box, a wait,
// a send to the window's thread) runs with the lock let go: another thread takes it.
HWND MainWindowOf(CPlayerCore& core) {
  CSectionLock hold(core.MessageLock());
  return core.GetMainWindow();
}

// Keys a plug-in window received and the main window should see. Sent without the message lock:
// from a plug-in's own thread the send waits for the interface thread, which takes that lock too.
int ForwardKey(CPlayerCore& core, const PlayerMessage& m) {
  const MSG* key = InAs<MSG>(m);
  if (!key) return -1;
  switch (key->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_HOTKEY:
      SendMessageW(MainWindowOf(core), key->message, key->wParam, key->lParam);
      break;
    default:
      break;
  }
  return 0;
}

// A key for the hardware-button handler; a plug-in window of the player hands the focus back.
// Without the message lock, as the main window's own keys run it: the keys it injects pass the
// hooks of the interface thread, which a plug-in's own thread would wait for under the lock.
int ButtonKey(CPlayerCore& core, const PlayerMessage& m) {
  const MSG* key = InAs<MSG>(m);
  DWORD* answer = OutAs<DWORD>(m);
  if (!key || !answer) return 0;
  HWND main = MainWindowOf(core);
  const LRESULT result = HandleHardwareKey(main, key->message, key->wParam, key->lParam);
  if (main && key->hwnd && (key->hwnd == main || IsChild(main, key->hwnd))) SetFocus(main);
  *answer = static_cast<DWORD>(result);
  return 0;
}

int AddCueMark(CPlayerCore& core, const PlayerMessage& m) {
  const LONG* position = InAs<LONG>(m);
  DWORD* cookie = OutAs<DWORD>(m);
  if (!position || !cookie) return 0;
  CSectionLock hold(core.MessageLock());
  *cookie = core.GetCueMarks().Add(*position);
  return 0;
}

int RemoveCueMark(CPlayerCore& core, const PlayerMessage& m) {
  const DWORD* cookie = InAs<DWORD>(m);
  if (!cookie) return 0;
  CSectionLock hold(core.MessageLock());
  core.GetCueMarks().Remove(*cookie);
  return 0;
}

int QueryCategory(CPlayerCore& core, const PlayerMessage& m) {
  DWORD* answer = OutAs<DWORD>(m);
  if (!m.in || !answer) return -1;
  const GUID* feature = nullptr;
  if (m.inSize == sizeof(GUID))
    feature = static_cast<const GUID*>(m.in);
  else if (m.inSize == sizeof(DWORD))
    feature = &FeatureByIndex(*static_cast<const DWORD*>(m.in));
  else
    return -1;
  *answer = core.GetFeatures().Contains(*feature) ? 1 : 0;
  return -1;
}

int AddCategory(CPlayerCore& core, const PlayerMessage& m) {
  if (!m.in || m.inSize != sizeof(GUID)) return -1;
  core.GetFeatures().Add(*static_cast<const GUID*>(m.in));
  return -1;
}

int GetPlayerValue(CPlayerCore& core, const PlayerMessage& m) {
  const DWORD* code = InAs<DWORD>(m);
  DWORD* value = OutAs<DWORD>(m);
  if (!code || !value) return -1;
  CSettings* settings = GetSettings();
  switch (*code) {
    case 110: *value = static_cast<DWORD>(core.GetVolume()); break;
    case 134: *value = static_cast<DWORD>(settings ? settings->panning : 0); break;
    case 108: *value = core.GetShuffle() ? 1 : 0; break;
    case 112: *value = core.IsEqOn() ? 1 : 0; break;
    case 131: *value = core.IsMuted() ? 1 : 0; break;
    case 132: *value = settings ? settings->DSPEnabled : 0; break;
    default: return -1;
  }
  return 0;
}

int UiCommand29(CPlayerCore& core, const PlayerMessage& m) {
  core.SendUiCommand(29, m.in);
  return 0;
}

int RunPlayerCommand(CPlayerCore& core, const PlayerMessage& m) {
  const DWORD* command = InAs<DWORD>(m);
  if (!command || !OutAs<DWORD>(m)) return 0;
  // A text argument (command 30 names a skin element) is a pointer: a caller that gives a
  // pointer-sized word gets all of it read, never cut to its low half.
  const UINT_PTR value = m.outSize >= sizeof(UINT_PTR) ? *static_cast<const UINT_PTR*>(m.out) : *OutAs<DWORD>(m);
  const INT_PTR answer = core.SendUiCommand(static_cast<int>(*command), reinterpret_cast<void*>(value));
  if (*command != kUiFindElement) return static_cast<int>(answer);
  // The element is a pointer: a pointer-sized out word gets it whole, and the result only says
  // whether there is one, since an int would cut the pointer on a 64-bit build.
  if (m.outSize >= sizeof(INT_PTR)) *static_cast<INT_PTR*>(m.out) = answer;
  return answer ? 1 : 0;
}

int BeforeModalDialog(CPlayerCore&, const PlayerMessage&) {
  ShowNotificationBubble(kBubbleHideForDialog);
  return 0;
}

int NoEffect(CPlayerCore&, const PlayerMessage&) { return -1; }

// No lock: it reads the caller's own thread's word, and the caller may wait while another
// thread holds the message lock.
int CloseWaiting(CPlayerCore&, const PlayerMessage&) { return CloseWaitsForLoop() ? 1 : 0; }

constexpr PlayerMessageEntry kEntries[] = {
    {PLAYER_MSG_REGISTER_COMMAND, RegisterCommand},
    {PLAYER_MSG_ADD_EVENT_HOOK, AddEventHook},
    {PLAYER_MSG_REMOVE_EVENT_HOOK, RemoveEventHook},
    {PLAYER_MSG_QUERY_SERVICE, QueryService},
    {PLAYER_MSG_HOOK_2301, OutputDeviceHook},
    {PLAYER_MSG_FORWARD_KEY, ForwardKey},
    {PLAYER_MSG_BUTTON_KEY, ButtonKey},
    {PLAYER_MSG_ADD_COOKIE, AddCueMark},
    {PLAYER_MSG_REMOVE_COOKIE, RemoveCueMark},
    {PLAYER_MSG_QUERY_CATEGORY, QueryCategory},
    {PLAYER_MSG_ADD_CATEGORY, AddCategory},
    {PLAYER_MSG_GET_PLAYER_VALUE, GetPlayerValue},
    {PLAYER_MSG_UI_COMMAND_29, UiCommand29},
    {PLAYER_MSG_RUN_PLAYER_COMMAND, RunPlayerCommand},
    {PLAYER_MSG_BEFORE_MODAL_DIALOG, BeforeModalDialog},
    {4107, NoEffect},
    {PLAYER_MSG_DIALOG_INIT, NoEffect},
    {PLAYER_MSG_CLOSE_WAITING, CloseWaiting},
};

}  // namespace

std::span<const PlayerMessageEntry> PlayerStateMessages() { return kEntries; }
