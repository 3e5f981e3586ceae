// Stand-ins for the work the main window calls but that is built elsewhere (see
// main_window_neighbours.h), and the storing of the chosen skin.
#include "core/window/main_window_neighbours.h"

#include <utility>

#include "core/interface/player_events.h"
#include "playlist_dialogs.h"
#include "core/device/button_engine.h"
#include "core/device/button_block.h"
#include "core/device/button_lock.h"
#include "core/device/button_mapping.h"
#include "core/device/display_control.h"
#include "core/device/window_chrome.h"
#include "core/player/player_core.h"
#include "core/settings/button_table.h"
#include "core/window/command_target.h"
#include "core/window/main_window_state.h"
#include "core/window/main_window_protocol.h"
#include "core/transport/open_filter.h"
#include "core/window/program_state.h"
#include "core/settings/settings.h"
#include "core/window/trusted_buffers.h"

// Does nothing while the settings are not loaded; TRUE is the save flag the header names.
void StoreChosenSkin(LPCWSTR path) {
  if (CSettings* settings = GetSettings()) settings->SaveSkin(path, TRUE);
}

// Forwards to the overload that takes a window, filling in the main window from the program state.
void ShowNotificationBubble(int mode) { ShowNotificationBubble(Program().mainWindow, mode); }

void CheckDisplayState() {
  // The state is synced first, so wasOff is the screen's state before the dim checks below may
  // switch it off.
  SyncDisplayState();
  const BOOL wasOff = IsDisplayOff();
  // While the backlight is held for a video, the screen stays on.
  if (!IsBacklightHeld()) IdleDimCheck();
  if (MainWindow().active) KeypadDimCheck();
  // Backlight timeouts change only when the screen was on and is still on after the checks: a
  // playing, unpaused target passes TRUE, a paused one FALSE, and no target or a stopped one
  // leaves them alone.
  if (!wasOff && !IsDisplayOff()) {
    ICommandTarget* target = GetCommandTarget();
    if (target && target->IsPlaying()) SetBacklightTimeouts(target->IsPaused() == 0);
  }
}

void SwitchDisplayOffNow() { ForceDisplayOff(); }

void InitButtonPresets() { LoadButtons(); }
// Any non-zero lock value counts as hold mode; the two setters below write 1 and 0.
BOOL IsHoldModeOn() { return GetButtonLock() != 0; }
void EnterHoldMode() { SetButtonLock(1); }
void LeaveHoldMode() { SetButtonLock(0); }
void MapHardwareButtons() {
  if (CSettings* settings = GetSettings()) settings->ApplyButtonCommands(TRUE);
}
void UnmapHardwareButtons() {
  if (CSettings* settings = GetSettings()) settings->ApplyButtonCommands(FALSE);
}
BOOL ReregisterHardwareButtons(BOOL onlyWhenMarked) {
  // std::exchange reads the mark and clears it in one step, so one mark causes at most one
  // re-registration. Example: mark TRUE with onlyWhenMarked TRUE stops and maps again, returning
  // TRUE; mark FALSE returns FALSE with the mapping untouched.
  const BOOL marked = std::exchange(ButtonState().reregister, FALSE);
  if (onlyWhenMarked && !marked) return FALSE;
  StopButtonMapping();
  MapHardwareButtons();
  return TRUE;
}
LRESULT HandleHardwareKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return OnButtonKey(window, message, wParam, lParam);
}
// Commands from 33 on are the plug-ins' registered actions; the key source is their phase.
std::u16string ButtonActionName(int command) {
  CPlayerCore* core = PeekPlayerCore();
  WCHAR name[GEN_CMD_NAME_CHARS] = {};
  // RunCommand fills the name when given a buffer; no core or a zero answer gives the empty name.
  if (!core || !core->RunCommand(command, 0, name)) return {};
  // The last slot is forced to a terminator in case the core filled the whole buffer.
  name[GEN_CMD_NAME_CHARS - 1] = 0;
  return name;
}
int GetActionName(int command, LPWSTR out) {
  const std::u16string name = ButtonActionName(command);
  if (name.empty() || !out) return 0;
  // The copy is cut to GEN_CMD_NAME_CHARS characters, terminator included, so `out` must hold that
  // many.
  lstrcpynW(out, name.c_str(), GEN_CMD_NAME_CHARS);
  return 1;
}
int RunButtonAction(int command, int source) {
  CPlayerCore* core = PeekPlayerCore();
  return core ? core->RunCommand(command, source, nullptr) : 0;
}

void PlaylistViewCommand(int command) {
  if (CPlayerCore* core = PeekPlayerCore()) core->SendPlaylistCommand(command);
}
void TogglePlaylistDialog(HWND) {
  constexpr UINT kPlaylistDialogEvent = 37;
  CPlayerCore* core = PeekPlayerCore();
  // A plug-in may show its own playlist in place of the dialog.
  if (core && core->DispatchToHooks(kPlaylistDialogEvent, nullptr, 0, nullptr, nullptr) < 0)
    ShowPlaylistDialog(core, nullptr);
}

std::u16string ShowOpenFileDialog(HWND window) { return ShowOpenFileDialog(0, window); }
