// The remote table of the control message (source 3): the queries and settings that the Today
// item and other processes send as commands 100 to 139, with the argument in the high word.
#include "core/window/command_target.h"
#include "core/window/control_boxes.h"
#include "core/window/control_message.h"
#include "core/window/main_window.h"
#include "core/window/main_window_neighbours.h"
#include "core/window/main_window_state.h"
#include "core/common/named_events.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"

namespace {

// Commands 100 to 139 map to table slots 0 to 39: command 120, for example, runs slot 20
// (OpenFiles).
constexpr int kFirstRemote = 100;
// An argument of 23 or more marks the second, queued step of command 120, and the argument minus
// 23 is the enqueue flag. For example, a caller's argument 1 is reposted as 24, which gives
// enqueue 1.
constexpr int kOpenDialogBase = 23;
// Command 111 compares this value with the signed argument and passes it through unchanged.
constexpr int kSystemVolume = -666;

// One remote command: the window and the whole wParam, whose high word is the argument.
struct Remote {
  HWND window;
  WPARAM wParam;
  // The same high word read two ways: 0xFFFF is 65535 as arg() and -1 as signedArg().
  int arg() const { return HIWORD(wParam); }
  int signedArg() const { return static_cast<SHORT>(HIWORD(wParam)); }
  // The target and settings are fetched anew on each use. settings() dereferences without a check,
  // which is safe only because RunRemoteCommand returns before any handler when GetSettings() is
  // null.
  ICommandTarget* target() const { return GetCommandTarget(); }
  CSettings& settings() const { return *GetSettings(); }
};

using RemoteHandler = LRESULT (*)(const Remote& r);

// enqueue 0: the path becomes the playlist and plays; otherwise it is added to the playlist.
void AddOrPlay(ICommandTarget* target, LPCWSTR path, int enqueue) {
  // Any nonzero enqueue value, not just 1, takes the add branch.
  if (enqueue) {
    target->AddFilesFromPath(path);
  } else {
    target->EnqueuePath(path, TRUE);
  }
}

// Only the relative seek uses the signed seconds, so it can go backwards: an argument of 0xFFF6
// gives -10 and -10000 ms. The absolute seek reads the word unsigned, from 0 up to 65535 s.
LRESULT Seek(const Remote& r, bool relative) {
  const int ms = r.signedArg() * 1000;
  relative ? r.target()->SeekRelative(ms) : r.target()->SeekTo(r.arg() * 1000);
  // The window's position and length words are rewritten so that readers of them see the seek at
  // once.
  UpdatePositionWords(r.window);
  return 0;
}

LRESULT OpenFiles(const Remote& r) {
  // A first call (argument 0 to 22) only reposts command 120 with the argument plus 23. A caller
  // that sends 23 or more itself goes straight to the dialog step.
  if (r.arg() < kOpenDialogBase) {
    // The dialog opens from the queue, not inside the caller's send.
    PostMessageW(r.window, WM_ZB_CONTROL, MAKELONG(120, r.arg() + kOpenDialogBase), CONTROL_REMOTE);
    return 0;
  }
  const HWND window = r.window;
  const int enqueue = r.arg() - kOpenDialogBase;
  // The window and flag are captured by value because the box may run after this handler has
  // returned, even from the timer after the reply. For the same reason the target is fetched
  // inside the box rather than through r.
  OpenBoxAfterControl(window, [window, enqueue] {
    const std::u16string path = ShowOpenFileDialog(window);
    if (!path.empty()) AddOrPlay(GetCommandTarget(), path.c_str(), enqueue);
  });
  return 0;
}

// Another program changed the registry: what the user set here since the last save is kept.
LRESULT ReloadSettings(const Remote& r) {
  // After the reload, a window that is not active applies the reloaded background-unmap rule at
  // once instead of waiting for the next deactivation.
  r.settings().Reload();
  if (!MainWindow().active && r.settings().backgroundUnmap) UnmapHardwareButtons();
  return 0;
}

// Indexed by command - 100.
constexpr RemoteHandler kRemote[] = {
    /*100*/ [](const Remote&) -> LRESULT { return 351; },
    /*101*/ [](const Remote& r) { return Seek(r, false); },
    /*102*/ [](const Remote& r) { return Seek(r, true); },
    /*103*/
    [](const Remote& r) -> LRESULT {
      // Plays or adds the path that string command 8522 stored, with the argument as the enqueue
      // flag.
      AddOrPlay(r.target(), MainWindow().streamPath, r.arg());
      return 0;
    },
    /*104*/ [](const Remote& r) -> LRESULT { return r.target()->IsPlaying() ? r.target()->GetLength() : 0; },
    /*105*/ [](const Remote& r) -> LRESULT { return r.target()->IsPlaying() ? r.target()->GetOutputTime() : 0; },
    /*106*/ [](const Remote& r) -> LRESULT { return r.target()->GetRepeat(); },
    /*107*/
    [](const Remote& r) -> LRESULT {
      // Any nonzero argument turns repeat on.
      r.target()->SetRepeat(r.arg() != 0);
      return 0;
    },
    /*108*/ [](const Remote& r) -> LRESULT { return r.target()->GetShuffle(); },
    /*109*/
    [](const Remote& r) -> LRESULT {
      r.target()->SetShuffle(r.arg() != 0);
      return 0;
    },
    /*110*/ [](const Remote& r) -> LRESULT { return r.target()->GetVolume(); },
    /*111*/
    [](const Remote& r) -> LRESULT {
      // The system-volume value comes as a signed word; any other as it is (and is clamped).
      r.target()->SetVolume(r.signedArg() == kSystemVolume ? kSystemVolume : r.arg());
      return 0;
    },
    /*112*/ [](const Remote& r) -> LRESULT { return r.target()->GetEqValue(-2); },
    /*113*/
    [](const Remote& r) -> LRESULT {
      // The same selector, -2, that command 112 reads.
      r.target()->SetEqValue(-2, r.arg());
      return 0;
    },
    /*114*/ [](const Remote& r) -> LRESULT { return r.target()->GetEqValue(r.arg() & 0xFF); },
    /*115*/
    [](const Remote& r) -> LRESULT {
      // The argument packs two bytes: the low byte is the band and the high byte is the value. For
      // example, argument 0x3205 sets band 5 to 0x32.
      r.target()->SetEqValue(r.arg() & 0xFF, static_cast<int>((r.wParam >> 24) & 0xFF));
      return 0;
    },
    /*116*/ [](const Remote& r) -> LRESULT { return r.target()->GetEqValue(-1); },
    /*117*/
    [](const Remote& r) -> LRESULT {
      r.target()->SetEqValue(-1, r.arg());
      return 0;
    },
    /*118*/ [](const Remote& r) -> LRESULT { return r.settings().autoResume; },
    /*119*/
    [](const Remote& r) -> LRESULT {
      // The whole 16-bit argument is stored as it comes.
      r.settings().autoResume = r.arg();
      return 0;
    },
    /*120*/ OpenFiles,
    /*121*/ [](const Remote& r) -> LRESULT { return r.target()->IsPlaying() ? 1 : 0; },
    /*122*/ [](const Remote& r) -> LRESULT { return r.target()->IsPaused(); },
    /*123*/ [](const Remote& r) -> LRESULT { return r.target()->GetCurrentIndex(); },
    /*124*/ [](const Remote& r) -> LRESULT { return r.target()->SelectItem(r.arg()); },
    /*125*/ [](const Remote& r) -> LRESULT { return r.target()->GetItemCount(); },
    /*126*/ [](const Remote& r) -> LRESULT { return r.arg() <= 2 ? r.target()->GetVisValue(r.arg()) : 0; },
    /*127*/ [](const Remote& r) -> LRESULT { return r.target()->RefreshItemInfo(r.arg()); },
    /*128*/ [](const Remote& r) -> LRESULT { return r.settings().Save(); },
    /*129*/ ReloadSettings,
    /*130*/ [](const Remote& r) -> LRESULT { return r.target()->RemoveItem(r.arg()); },
    /*131*/ [](const Remote& r) -> LRESULT { return r.target()->IsMuted(); },
    /*132*/ [](const Remote& r) -> LRESULT { return r.settings().DSPEnabled; },
    /*133*/
    [](const Remote& r) -> LRESULT {
      r.settings().SetDSPEnabled(r.arg());
      // The core's DSP cache is reset only when a core exists; the setting changes either way.
      if (CPlayerCore* core = PeekPlayerCore()) core->ResetDSPCache();
      return 0;
    },
    /*134*/ [](const Remote& r) -> LRESULT { return r.settings().panning; },
    /*135*/
    [](const Remote& r) -> LRESULT {
      // Signed, so a negative pan is reachable.
      r.target()->SetPan(r.signedArg());
      return 0;
    },
    /*136*/
    [](const Remote& r) -> LRESULT {
      // The counterpart of string command 8537, which registers a waiter by name.
      UnregisterEventWaiter(r.arg());
      return 0;
    },
    /*137*/ [](const Remote& r) -> LRESULT { return r.settings().showingElapsed == 0; },
    /*138*/
    [](const Remote& r) -> LRESULT {
      // Inverted against command 137, so writing back what 137 returned keeps the state. For
      // example, 137 returns 1 while showingElapsed is 0; an argument of 1 has bit 0 set, which
      // stores 0 again.
      r.settings().showingElapsed = (r.arg() & 1) == 0 ? 1 : 0;
      return 0;
    },
    /*139*/
    [](const Remote& r) -> LRESULT {
      r.target()->SetVisMode(r.arg());
      return 0;
    },
};

}  // namespace

// Commands outside 100 to 139, and every command while settings are missing, return 0 without
// running a handler.
LRESULT RunRemoteCommand(HWND window, WPARAM wParam) {
  const int index = LOWORD(wParam) - kFirstRemote;
  if (index < 0 || index >= static_cast<int>(std::size(kRemote)) || !GetSettings()) return 0;
  return kRemote[index](Remote{window, wParam});
}
