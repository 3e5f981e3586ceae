// The player on a Smartphone, on a display: its main window has the menu bar a Smartphone
// program has, along the bottom of the screen, with "Playlist" on the left key and "Menu" on the
// right; the left key opens the playlist. The screen is kept as a PNG file for a person to look at.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <filesystem>
#include <string>

#include "device_screen.h"
#include "player_process.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The menu bar a window owns: a visible toolbar among the top-level windows.
HWND MenuBarOf(HWND owner) {
  for (HWND w = GetWindow(owner, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT)) {
    WCHAR name[64] = {};
    GetClassNameW(w, name, 64);
    if (std::u16string(name) == TOOLBARCLASSNAMEW && GetWindow(w, GW_OWNER) == owner && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

class SmartphoneMenuBar : public OnXDisplay {
 protected:
  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "menu-bar";
  bool made = (fs::create_directories(fs::path(SCREENSHOT_FOLDER) / "menu-bar"), true);
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(SmartphoneMenuBar, TheMainWindowHasItsMenuBarAndItsLeftKeyShowsThePlaylist) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  device.WriteProfile("[program]\nhost = /nonexistent/zonbrel-test-program\n[os]\nplatform = SmartPhone\n");
  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  const std::optional<std::string> presenter = PresenterWindow();
  ASSERT_TRUE(presenter) << "no window on the display";
  HWND bar = nullptr;
  ReadUntil([&] { return reinterpret_cast<LRESULT>(bar = MenuBarOf(window)); }, [](LRESULT w) { return w != 0; });
  ASSERT_NE(bar, nullptr) << "the main window has a menu bar";
  RECT r{};
  GetWindowRect(bar, &r);
  EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN)) << "along the bottom of the screen";
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 2) << "two soft keys";
  EXPECT_GE(SendMessageW(bar, TB_COMMANDTOINDEX, 40083, 0), 0) << "the playlist's";
  EXPECT_GE(SendMessageW(bar, TB_COMMANDTOINDEX, 40086, 0), 0) << "the menu's";
  KeepScreen((shots / "smartphone-240x320.png").string());

  // A tap on the left key opens the playlist.
  TapOnDisplay(*presenter, POINT{r.left + (r.right - r.left) / 4, (r.top + r.bottom) / 2});
  HWND playlist = nullptr;
  ReadUntil([&] { return reinterpret_cast<LRESULT>(playlist = FindWindowW(nullptr, u"Playlist")); },
            [](LRESULT w) { return w != 0; });
  EXPECT_NE(playlist, nullptr) << "the left key showed the playlist";
  EXPECT_EQ(player.Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
