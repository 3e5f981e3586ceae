// The player asked to end while it waits on a server: a setting changed just before, then the
// close (a signal's or the task list's), the end within five seconds, and the setting as the
// player saved it. Shared by the tests of closes that come while something is under way: stalled
// and trickling streams, a library scan, a watched music collection.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cctype>
#include <csignal>
#include <string>

#include "player_process.h"

namespace zb::testing {

using SteadyClock = std::chrono::steady_clock;

inline long long MsSince(SteadyClock::time_point then) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - then).count();
}

constexpr WORD kSetAutoResumeCommand = 119, kAutoResumeQuery = 118;

// How the player is asked to end: SIGTERM, or the task list's close posted with this wParam.
struct CloseKind {
  const char* label;
  int wParam;  // -1 for the signal
};
constexpr CloseKind kCloseKinds[] = {{"SIGTERM", -1}, {"WM_CLOSE 0", 0}, {"WM_CLOSE 1", 1}};

// A test's name for the kind of close it is given: the label, with what a name cannot hold as "_".
inline std::string CloseKindName(const ::testing::TestParamInfo<CloseKind>& info) {
  std::string name = info.param.label;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// The setting the tests change (autoResume 1), sent and answered within a second.
inline bool ChangeSettingNow(HWND window) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(window, 1428, MAKELONG(kSetAutoResumeCommand, 1), 3, SMTO_NORMAL, 1000, &ignored) != 0;
}

// The same change posted, taken once the window's loop runs.
inline void PostSettingChange(HWND window) { PostMessageW(window, 1428, MAKELONG(kSetAutoResumeCommand, 1), 3); }

// The changed setting, as the player saved it at its end.
inline void ExpectSettingSaved() {
  DWORD autoResume = 0;
  EXPECT_TRUE(ReadSetting(u"autoResume", &autoResume, sizeof autoResume));
  EXPECT_EQ(autoResume, 1u) << "the changed setting was saved";
}

// Asks `player` to end as `close` says and expects it gone cleanly within five seconds, the
// setting saved; a player still there afterwards is ended, so the next one is the only one.
inline void ExpectEndWithinFiveSecondsSaved(PlayerProcess& player, HWND window, const CloseKind& close) {
  const SteadyClock::time_point asked = SteadyClock::now();
  if (close.wParam < 0) {
    player.Signal(SIGTERM);
  } else {
    PostMessageW(window, WM_CLOSE, static_cast<WPARAM>(close.wParam), 0);
  }
  EXPECT_EQ(player.Wait(5000), 0) << close.label << ": ended cleanly within 5 s; " << MsSince(asked) << " ms";
  if (const int late = player.Wait(kLoadedMachineMs); late != 0)
    ADD_FAILURE() << "status " << late << ", " << MsSince(asked) << " ms after the close";
  if (player.Wait(0) == -1) {
    player.Signal(SIGKILL);
    player.Wait(kLoadedMachineMs);
  }
  ExpectSettingSaved();
}

}  // namespace zb::testing
