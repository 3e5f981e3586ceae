// The key tables of the command dispatcher: what a button's press, repeat and release do. Held
// next/back keys seek, faster each step; a quick press moves to the next or previous item on its
// release. The skin buttons bound to a command light while it is held.
#include <algorithm>
#include <string>

#include "core/window/command_target.h"
#include "core/window/control_boxes.h"
#include "core/window/control_message.h"
#include "core/window/main_window.h"
#include "core/window/main_window_neighbours.h"
#include "core/window/main_window_state.h"
#include "core/player/player_core.h"
#include "core/player/player_core_neighbours.h"
#include "core/window/repeat_timers.h"
#include "core/settings/settings.h"
#include "skin/state/skin_state.h"

namespace {

// Key state that must outlive one WM_ZB_CONTROL message, because a key's press, its repeats and
// its release arrive as separate calls to RunKeyDown and RunKeyUp; ResetDispatcherState returns
// every field to these defaults.
struct DispatcherState {
  BOOL pending = FALSE;  // a press of 5 or 6 not yet turned into a seek
  int holdKey = 0;       // command 17
  int playKey = 0;       // command 29: 0 idle, 1 held, 2 handled
  // Set by the first press of command 32. The first repeat clears it and runs command 26;
  // otherwise the release clears it and runs command 1. Only one of the two can happen.
  BOOL longPress = FALSE;
};

DispatcherState g_state;

constexpr int kAccelerationStep = 500;  // 5 %
// The delay before a held key's first repeat. It decides a long press for commands 17, 29 and 32,
// and when a held 5 or 6 starts seeking.
constexpr UINT kFirstRepeatMs = 1000;
constexpr UINT kSeekRepeatMs = 500;
constexpr UINT kItemRepeatMs = 2000;
constexpr int kElementPressed = 2025;
constexpr int kElementPress = 2026;
constexpr int kElementRelease = 2027;
constexpr int kUiElementMessage = 16;
constexpr int kUiNamedCommand = 23;
constexpr int kNamedCommandMessage = 1225;

// The skin elements lit by a command; "PLAY|PAUSE" is "PLAY" while paused, else "PAUSE".
struct ButtonNames {
  int command;
  const WCHAR* names[3];
};

// FlashCommandButtons reads up to three names per command and stops at the first null. Entries
// with fewer names, such as command 4 with two, have their remaining slots null through aggregate
// initialisation.
constexpr ButtonNames kButtonNames[] = {
    {1, {u"PLAYPAUSE", u"PLAY|PAUSE", u"PLAYPAUSESTOP"}},
    {2, {u"PLAY", u"PLAYPAUSE", u"PLAYPAUSESTOP"}},
    {3, {u"PAUSE", u"PLAYPAUSE", u"PLAYPAUSESTOP"}},
    {4, {u"STOP", u"PLAYPAUSESTOP"}},
    {5, {u"NEXT"}},
    {6, {u"BACK"}},
    {7, {u"MUTE"}},
    {8, {u"VOLUME", u"VOLUMEUP"}},
    {9, {u"VOLUME", u"VOLUMEDOWN"}},
    {11, {u"VISTOGGLE"}},
    {12, {u"NEXT"}},
    {13, {u"BACK"}},
    {19, {u"NEXT"}},
    {20, {u"BACK"}},
    {21, {u"REPEAT", u"SHUFFLE"}},
    {29, {u"PLAYPAUSE", u"PLAY|PAUSE", u"PLAYPAUSESTOP"}},
    {30, {u"DSPTOGGLE"}},
    {31, {u"PLAYLIST"}},
    {32, {u"PLAYPAUSE", u"PLAY|PAUSE", u"PLAYPAUSESTOP"}},
};

// Wraps the element name, message and word in a record for user-interface command 16.
// RunNamedCommand reads the result as whether a skin element took the press.
LRESULT SendElementMessage(LPCWSTR name, UINT message, DWORD word) {
  SkinElementMessage record{name, message, {word, 0, 0}};
  return RunUserInterfaceCommand(kUiElementMessage, &record);
}

CSettings& Settings() { return *GetSettings(); }

// Nothing playing starts playback, and something pausable toggles pause. Anything else that plays
// is stopped as a user stop.
void PlayOrPause(ICommandTarget* target) {
  if (!target->IsPlaying()) {
    target->Play();
  } else if (target->CanPause()) {
    target->TogglePause();
  } else {
    target->Stop(TRUE);
  }
}

// Commands 5 and 6: a press moves at once only when nothing plays; held, it seeks.
void NextOrBackKey(HWND window, int command, bool repeat, bool forward) {
  ICommandTarget* target = GetCommandTarget();
  const UINT_PTR timer = RepeatTimerId(command);
  auto move = [&] { forward ? target->NextItem() : target->PreviousItem(); };
  if (!repeat) {
    // A second key-down while the first-repeat timer still runs is ignored, so an extra down
    // before the release cannot move twice or reset the seek.
    if (IsRepeatTimerActive(window, timer)) return;
    // A press that moved at once is done: its release must not move again, though the move it
    // made may have started playing by then (a stream that was still opening).
    const bool movedNow = !target->IsPlaying();
    if (movedNow) move();
    // Records that the release, not the press, must move, because something was playing and the
    // hold may still become a seek.
    g_state.pending = !movedNow;
    StartRepeatTimer(window, timer, kFirstRepeatMs, FALSE);
    // Each new hold starts seeking from the base step rather than the step a previous hold grew
    // to.
    ResetSeekAcceleration();
    return;
  }
  // Once a repeat arrives, the hold has become a seek, so the release must not also change item.
  g_state.pending = FALSE;
  // If playback ended during the hold, each repeat steps to the next or previous item instead of
  // seeking.
  if (!target->IsPlaying()) {
    move();
  } else {
    const int seconds = static_cast<int>(forward ? Settings().jumpSpeed : Settings().jumpSpeedBack);
    const int step = SeekStepMs(seconds);
    target->SeekRelative(forward ? step : -step);
    UpdatePositionWords(window);
    AccelerateSeek(kAccelerationStep);
  }
  StartRepeatTimer(window, timer, kSeekRepeatMs, TRUE);
}

// Commands 12 and 13: fast forward and rewind while held.
void SeekKey(HWND window, int command, bool repeat, bool forward) {
  // Acceleration is reset only on the first press, so each repeat of the same hold seeks a larger
  // step than the last.
  if (!repeat) ResetSeekAcceleration();
  const int seconds = static_cast<int>(forward ? Settings().jumpAmount : Settings().jumpAmountBack);
  const int step = SeekStepMs(seconds);
  GetCommandTarget()->SeekRelative(forward ? step : -step);
  UpdatePositionWords(window);
  AccelerateSeek(kAccelerationStep);
  StartRepeatTimer(window, RepeatTimerId(command), kSeekRepeatMs, FALSE);
}

// A first press outside hold mode enters it and may switch the display off. A press inside hold
// mode only starts the one-second timer, whose repeat leaves hold mode and wakes the display.
// holdKey stays 1 until RunKeyUp, so auto-repeated downs during one hold do not act again.
void HoldKey(HWND window, bool repeat) {
  const UINT_PTR timer = RepeatTimerId(17);
  if (repeat) {
    LeaveHoldMode();
    WakeDisplay(FALSE);
    // Stopping the timer here makes one long press leave hold mode once, not once per repeat.
    StopRepeatTimer(window, timer);
  } else if (!IsHoldModeOn()) {
    if (g_state.holdKey == 0) {
      EnterHoldMode();
      if (Settings().dimScreenWithButtons) {
        CheckDisplayState();
        SwitchDisplayOffNow();
      }
    }
  } else if (g_state.holdKey == 0) {
    StartRepeatTimer(window, timer, kFirstRepeatMs, FALSE);  // a long press leaves hold mode
  }
  g_state.holdKey = 1;
}

// Command 29 is play/pause on a short press and the hold key on a long one. The press only starts
// the timer and sets playKey 1, and a release while it is still 1 plays or pauses. A repeat sets
// playKey 2, so that release does nothing.
void PlayHoldKey(HWND window, bool repeat) {
  if (!repeat) {
    if (g_state.playKey == 0) {
      StartRepeatTimer(window, RepeatTimerId(29), kFirstRepeatMs, FALSE);
      g_state.playKey = 1;
    }
    return;
  }
  CheckDisplayState();
  if (!IsHoldModeOn()) {
    if (g_state.playKey != 0) {
      // Cleared first because HoldKey enters hold mode only while holdKey is 0.
      g_state.holdKey = 0;
      SendMessageW(window, WM_ZB_CONTROL, 17, CONTROL_KEY_DOWN);
      SendMessageW(window, WM_ZB_CONTROL, 17, CONTROL_KEY_UP);
      SwitchDisplayOffNow();
    }
  } else {
    // A repeat of command 17 is what makes HoldKey leave hold mode.
    SendMessageW(window, WM_ZB_CONTROL, 17, CONTROL_KEY_REPEAT);
  }
  g_state.holdKey = 0;
  g_state.playKey = 2;
}

void RunKeyDownTable(HWND window, int command, bool repeat, int source) {
  ICommandTarget* target = GetCommandTarget();
  const int volumeStep = Settings().ScaleBySpeed(12, 3);
  const UINT volumePeriod = static_cast<UINT>(Settings().ScaleBySpeed(150, 3));
  switch (command) {
    case 1:
      PlayOrPause(target);
      break;
    case 2:
      target->Play();
      break;
    case 3:
      if (target->IsPlaying()) target->TogglePause();
      break;
    case 4:
      target->Stop(TRUE);
      break;
    case 5:
    case 6:
      NextOrBackKey(window, command, repeat, command == 5);
      break;
    case 7:
      target->SetMute(!target->IsMuted());
      break;
    case 8:
    case 9: {
      const int change = command == 8 ? volumeStep : -volumeStep;
      // Clamped to the 0-255 volume range; for example, a step of 12 from 250 gives 255, not 262.
      target->SetVolume(std::clamp(target->GetVolume() + change, 0, 255));
      StartRepeatTimer(window, RepeatTimerId(command), volumePeriod, FALSE);
      break;
    }
    case 10:
      // When WakeDisplay reports nothing woken, the same key switches the display off.
      if (!WakeDisplay(FALSE)) SwitchDisplayOffNow();
      break;
    case 11:
      target->SetVisMode(0);
      break;
    case 12:
    case 13:
      SeekKey(window, command, repeat, command == 12);
      break;
    case 14:
      if (!MainWindow().active) {
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(window) | 1));
      } else {
        ShowNotificationBubble(0x90);
      }
      break;
    case 15:
      break;
    case 16:
      if (target->IsPlaying()) target->ResumeFromBookmark();
      break;
    case 17:
      HoldKey(window, repeat);
      break;
    case 18:
      LeaveHoldMode();
      break;
    case 19:
    case 20:
      // Unlike 5 and 6, these move at once on the press and again every two seconds while held.
      command == 19 ? target->NextItem() : target->PreviousItem();
      StartRepeatTimer(window, RepeatTimerId(command), kItemRepeatMs, FALSE);
      break;
    case 21: {
      // off, repeat, shuffle, both, off ...
      const int order = (target->GetShuffle() ? 2 : 0) + (target->GetRepeat() ? 1 : 0) + 1;
      target->SetRepeat(order & 1);
      target->SetShuffle((order >> 1) & 1);
      break;
    }
    case 22:
    case 23:
    case 24:
    case 25:
      PlaylistViewCommand(command);
      // The first repeat comes after 500 ms and later ones every 100 ms, so a held key scrolls
      // faster once it repeats.
      StartRepeatTimer(window, RepeatTimerId(command), repeat ? 100 : 500, FALSE);
      break;
    case 26:
      PlaylistViewCommand(26);
      break;
    case 27:
      target->SetEqValue(-11, -14);
      break;
    case 28:
      // Index -2 is the equaliser's on/off value, so this toggles the equaliser.
      target->SetEqValue(-2, !target->GetEqValue(-2));
      break;
    case 29:
      PlayHoldKey(window, repeat);
      break;
    case 30:
      Settings().SetDSPEnabled(!Settings().DSPEnabled);
      // The DSP cache is reset only while a core exists.
      if (CPlayerCore* core = PeekPlayerCore()) core->ResetDSPCache();
      break;
    case 31:
      OpenBoxAfterControl(window, [window] { TogglePlaylistDialog(window); });
      break;
    case 32:
      if (!repeat) {
        g_state.longPress = TRUE;
        StartRepeatTimer(window, RepeatTimerId(32), kFirstRepeatMs, FALSE);
      } else if (g_state.longPress) {
        g_state.longPress = FALSE;
        SendMessageW(window, WM_ZB_CONTROL, 26, CONTROL_KEY_DOWN);
        SendMessageW(window, WM_ZB_CONTROL, 26, CONTROL_KEY_UP);
      }
      break;
    default:
      // Commands outside the table go to the button actions, with the source passed through.
      RunButtonAction(command, source);
      break;
  }
}

}  // namespace

LRESULT RunKeyDown(HWND window, int command, int source) {
  // Settings() dereferences the settings without a check, so nothing may run before they exist.
  if (!GetSettings()) return 0;
  if (source != CONTROL_KEY_DOWN_QUIET) {
    WakeDisplay(TRUE);
    const bool holdCommand = command == 17 || command == 18 || command == 29;
    // With unDimOnButtonPress set, a press that woke the display does nothing else. Two kinds are
    // exempt: command 10, and the hold commands 17, 18 and 29 while hold mode is on, so they can
    // still act.
    if (Settings().unDimOnButtonPress && command != 10 && (!IsHoldModeOn() || !holdCommand) && WakeDisplay(FALSE))
      return 0;  // the press only woke the device
  }
  RunKeyDownTable(window, command, source == CONTROL_KEY_REPEAT, source);
  CheckDisplayState();
  RestartSleepTimer(window);
  return 0;
}

// Every release first stops its command's repeat timer, which ends any hold-driven seeking,
// scrolling or volume change.
LRESULT RunKeyUp(HWND window, int command) {
  ICommandTarget* target = GetCommandTarget();
  StopRepeatTimer(window, RepeatTimerId(command));
  switch (command) {
    case 17:
      g_state.holdKey = 0;
      break;
    case 29:
      if (g_state.playKey == 1) {
        g_state.playKey = 0;
        CSettings* settings = GetSettings();
        // While hold mode is on and permitActions is 0, a short press of 29 plays or pauses
        // nothing.
        if (!(IsHoldModeOn() && settings && settings->permitActions == 0)) PlayOrPause(target);
      } else if (g_state.playKey == 2) {
        g_state.playKey = 0;
      }
      break;
    case 32:
      if (g_state.longPress) {
        g_state.longPress = FALSE;
        StopRepeatTimer(window, RepeatTimerId(32));
        SendMessageW(window, WM_ZB_CONTROL, 1, CONTROL_KEY_DOWN);
        SendMessageW(window, WM_ZB_CONTROL, 1, CONTROL_KEY_UP);
      }
      break;
    case 5:
    case 6:
      // The deferred move of a short press, made only if the press neither moved at once nor
      // became a seek, and something still plays.
      if (g_state.pending && target->IsPlaying()) command == 5 ? target->NextItem() : target->PreviousItem();
      g_state.pending = FALSE;
      break;
    case 26:
      PlaylistViewCommand(-26);
      break;
    default:
      RunButtonAction(command, CONTROL_KEY_UP);
      break;
  }
  return 0;
}

// Lights (down) or unlights the skin elements tied to a command. A command missing from the table
// falls back to its button action's name, if it has one.
void FlashCommandButtons(HWND, int command, BOOL down) {
  for (const ButtonNames& entry : kButtonNames) {
    if (entry.command != command) continue;
    for (const WCHAR* name : entry.names) {
      if (!name) break;
      // Resolved on each call, so the lit element follows the current pause state.
      if (std::u16string_view(name) == u"PLAY|PAUSE") name = GetCommandTarget()->IsPaused() ? u"PLAY" : u"PAUSE";
      SendElementMessage(name, kElementPressed, down);
    }
    return;
  }
  const std::u16string action = ButtonActionName(command);
  if (!action.empty()) SendElementMessage(action.c_str(), kElementPressed, down);
}

LRESULT RunNamedCommand(LPCWSTR name) {
  if (!PeekPlayerCore()) return 0;
  // If a skin element takes the name as a press, the result of its release is returned. Otherwise
  // the name goes out as a named command through user-interface command 23.
  if (SendElementMessage(name, kElementPress, 0)) return SendElementMessage(name, kElementRelease, 0);
  SkinNamedCommand record{name, 0, kNamedCommandMessage, 0};
  return RunUserInterfaceCommand(kUiNamedCommand, &record);
}

void ResetDispatcherState() {
  g_state = DispatcherState{};
  ResetSeekAcceleration();
}
