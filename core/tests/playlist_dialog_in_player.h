// The real player's playlist dialog on a private X display, driven as a user drives it: the
// device's profile (screen size and density, touch screen or Smartphone), taps where the device's
// screen has a point, keys, the soft-key bars of the player's dialogs found in the device's window
// table, and screenshots kept for a person to look at.
#pragma once
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "x_display.h"

namespace zb::testing {

struct PlayerScreen {
  const char* name;
  int width, height, dpi;
  bool phone;
};

class PlaylistDialogInPlayer : public OnXDisplay {
 protected:
  // The device as `screen` describes it, with "\My Documents" for the playlists made.
  void UseScreen(const PlayerScreen& screen) {
    screen_ = screen;
    device.WriteProfile("[program]\nhost = /nonexistent/zonbrel-test-program\n[screen]\nwidth = " +
                        std::to_string(screen.width) + "\nheight = " + std::to_string(screen.height) +
                        "\ndpi = " + std::to_string(screen.dpi) + "\n" +
                        (screen.phone ? "[os]\nplatform = SmartPhone\n" : ""));
    std::filesystem::create_directories(shots);
    CreateDirectoryW(u"\\My Documents", nullptr);
  }
  void Start() {
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    player = std::make_unique<PlayerProcess>(std::vector<std::string>{});
    window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    const std::optional<std::string> presenter = PresenterWindow();
    ASSERT_TRUE(presenter) << "no window on the display";
    shownOn = *presenter;
  }
  void Stop() {
    if (player) EXPECT_EQ(player->Stop(), 0);
    player.reset();
  }
  LRESULT Ask(WORD query) { return SendMessageW(window, 1428, query, 3); }
  // A key command pressed and released, as the skin's buttons send them.
  void Press(WORD command) {
    SendMessageW(window, 1428, command, 1);
    SendMessageW(window, 1428, command, 2);
  }

  // The window of that title once it is up (and, for a dialog with it, its control `child`).
  static HWND Await(LPCWSTR title, int child = 0) {
    HWND found = nullptr;
    ReadUntil([&] { return reinterpret_cast<LRESULT>(found = FindWindowW(nullptr, title)); },
              [&](LRESULT w) { return w != 0 && (!child || GetDlgItem(reinterpret_cast<HWND>(w), child)); });
    return found;
  }
  HWND OpenPlaylistDialog() {
    PostMessageW(window, WM_COMMAND, 40083, 0);
    return Await(u"Playlist", 1002);
  }

  // A tap where the device's screen has `at`, in the presenter's scale.
  void Tap(POINT at) {
    const std::string out = RunTool({"xdotool", "getwindowgeometry", shownOn}).out;
    const size_t geometry = out.find("Geometry: ");
    ASSERT_NE(geometry, std::string::npos);
    const int scale = std::stoi(out.substr(geometry + 10)) / screen_.width;
    ASSERT_GT(scale, 0);
    ASSERT_EQ(RunTool({"xdotool", "mousemove", "--window", shownOn, std::to_string(at.x * scale + scale / 2),
                       std::to_string(at.y * scale + scale / 2), "click", "1"})
                  .status,
              0);
    RealSleep(300);
  }
  void TapIn(HWND control, int xPercent = 50) {
    RECT r{};
    ASSERT_TRUE(GetWindowRect(control, &r));
    Tap(POINT{r.left + (r.right - r.left) * xPercent / 100, (r.top + r.bottom) / 2});
  }
  void Key(const char* key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      ASSERT_EQ(RunTool({"xdotool", "key", "--window", shownOn, key}).status, 0);
      RealSleep(200);
    }
  }
  void Type(const std::string& text) {
    ASSERT_EQ(RunTool({"xdotool", "type", "--window", shownOn, "--delay", "80", text}).status, 0);
    RealSleep(300);
  }

  // The visible top-level windows of a class, as the device's window table lists them.
  static std::vector<HWND> Shown(const std::string& className) {
    std::vector<HWND> found;
    std::istringstream table(RunTool({ZBDEV_PATH, "windows"}).out);
    for (std::string line; std::getline(table, line);) {
      if (line.empty() || line[0] == ' ' || line.find("class \"" + className + "\"") == std::string::npos ||
          line.find("visible 1") == std::string::npos)
        continue;
      found.push_back(reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(line.c_str(), nullptr, 16))));
    }
    return found;
  }
  // The soft-key bar of `owner`, once it shows.
  static HWND MenuBarOf(HWND owner) {
    HWND bar = nullptr;
    ReadUntil(
        [&] {
          bar = nullptr;
          for (HWND b : Shown("ToolbarWindow32"))
            if (GetWindow(b, GW_OWNER) == owner) bar = b;
          return reinterpret_cast<LRESULT>(bar);
        },
        [](LRESULT b) { return b != 0; });
    return bar;
  }
  static int PopupsShown() { return static_cast<int>(Shown("ZbPopupMenu").size()); }
  // A key of a two-key bar: 0 the left one, 1 the right one.
  void TapSoftKey(HWND bar, int key) {
    RECT r{};
    ASSERT_TRUE(GetWindowRect(bar, &r));
    Tap(POINT{r.left + (r.right - r.left) * (1 + 2 * key) / 4, (r.top + r.bottom) / 2});
  }
  // The menu of a bar's key, then the item `ups` up from its end (or `downs` down from its top),
  // chosen with the keys.
  void ChooseFromMenu(const std::function<void()>& openMenu, int downs, int ups = 0) {
    openMenu();
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n >= 1; }), 1)
        << "the menu opened";
    Key("Down", downs);
    Key("Up", ups);
    Key("Return");
    EXPECT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 0; }), 0)
        << "the menu closed";
  }

  zb::screen::Picture Shot(const std::string& what) {
    return SettledScreen((shots / (std::string(screen_.name) + "-" + what + ".png")).string());
  }

  std::filesystem::path shots = std::filesystem::path(SCREENSHOT_FOLDER) / "playlist";
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  PlayerScreen screen_{"240x320", 240, 320, 96, false};
  std::unique_ptr<PlayerProcess> player;
  HWND window = nullptr;
  std::string shownOn;
};

}  // namespace zb::testing
