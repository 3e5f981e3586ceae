// The navigation bar is the device's: a program that made it and put its tray icon and a
// notification on it takes them away by ending, killed or not, while the bar goes on for the
// programs still running; so too when its full-screen window had the bar hidden as it ended.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include "aygshell/shell_state.h"
#include "coredll/tests/support.h"
#include "shell_support.h"
#include "testing/navigation_bars.h"

namespace {

using namespace stest;

struct Ending {
  const char* name;
  bool killed;
  bool fullScreen;  // the program's window in front hides the bar as it ends
};

constexpr Ending kEndings[] = {
    {"Ends", false, false}, {"IsKilled", true, false}, {"EndsInFullScreen", false, true}, {"IsKilledInFullScreen", true, true}};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

// How many pixels of the bar's strip along the top of the screen are the helper's pure green.
int GreenOnTheBar() {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  HDC screen = GetDC(nullptr);
  int green = 0;
  for (int y = 0; y < work.top; ++y) {
    for (int x = 0; x < GetSystemMetrics(SM_CXSCREEN); ++x) {
      const COLORREF c = GetPixel(screen, x, y);
      if (GetRValue(c) < 0x20 && GetGValue(c) > 0xE0 && GetBValue(c) < 0x20) ++green;
    }
  }
  ReleaseDC(nullptr, screen);
  return green;
}

class BarOutlivesProgram : public ShellTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(BarOutlivesProgram, WhatTheProgramPutOnTheBarGoesWithIt) {
  HANDLE armed = CreateEventW(nullptr, TRUE, FALSE, u"aygshell-helper/armed");
  HANDLE end = CreateEventW(nullptr, TRUE, FALSE, u"aygshell-helper/end");
  const pid_t helper = zb::testing::SpawnHelper(GetParam().fullScreen ? std::vector<std::string>{"hold-tray", "full-screen"}
                                                                       : std::vector<std::string>{"hold-tray"},
                                                 "aygshell_helper");
  ASSERT_GT(helper, 0);
  ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(armed, 0) == WAIT_OBJECT_0; })) << "the helper's tray is up";
  if (GetParam().fullScreen) {
    // The bar is the helper's, hidden under its full-screen window: a bar all the same.
    ASSERT_TRUE(PumpUntil([] {
      const zb::testing::NavigationBars bars = zb::testing::CountNavigationBars();
      return bars.all == 1 && bars.shown == 0;
    })) << "the helper's bar is hidden";
  } else {
    ASSERT_TRUE(PumpUntil([] { return GreenOnTheBar() > 0; })) << "the helper's icons show on the bar";
  }
  // This program uses the shell too, with the bar the helper made.
  NOTIFYICONDATA data{};
  data.cbSize = sizeof data;
  data.hWnd = sink_;
  data.uID = 9;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
  if (GetParam().killed) {
    kill(helper, SIGKILL);
  } else {
    SetEvent(end);
  }
  const int status = zb::testing::ReapHelper(helper);
  EXPECT_EQ(status, GetParam().killed ? 128 + SIGKILL : 0);
  // Nothing of this program asks the bar for anything meanwhile: the bar comes back by itself.
  EXPECT_TRUE(PumpUntil([&] {
    const zb::testing::NavigationBars bars = zb::testing::CountNavigationBars();
    const RECT icon = zb::shell::TrayIconRect(sink_, 9);
    return GreenOnTheBar() == 0 && bars.all == 1 && bars.shown == 1 && !IsRectEmpty(&icon);
  })) << "one bar, without the ended program's icon and notification, with this program's icon";
  const zb::testing::NavigationBars bars = zb::testing::CountNavigationBars();
  EXPECT_EQ(bars.all, 1);
  EXPECT_EQ(bars.shown, 1);
  EXPECT_EQ(GreenOnTheBar(), 0);
  Shell_NotifyIcon(NIM_DELETE, &data);
  CloseHandle(armed);
  CloseHandle(end);
}

INSTANTIATE_TEST_SUITE_P(Endings, BarOutlivesProgram, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
