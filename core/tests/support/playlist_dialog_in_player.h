// The real player's playlist dialog on a private X display (player_on_display.h): the device's
// profile (screen size and density, touch screen or Smartphone), the player's key commands and
// answers, the dialogs it opens and their soft-key bars found in the device's window table.
#pragma once
#include <gtest/gtest.h>

#include <commctrl.h>

#include <filesystem>
#include <functional>
#include <string>

#include "gwes/controls/ctl_common.h"
#include "player_on_display.h"

namespace zb::testing {

struct PlayerScreen {
  const char* name;
  int width, height, dpi;
  bool phone;
};

// The small and the large screen a playlist screen test runs on, named by their size.
inline auto SmallAndLargeScreens() {
  return ::testing::Values(PlayerScreen{"240x320", 240, 320, 96, false}, PlayerScreen{"480x640", 480, 640, 192, false});
}

class PlaylistDialogInPlayer : public PlayerOnDisplay {
 protected:
  PlaylistDialogInPlayer() : PlayerOnDisplay("playlist") {}
  // The device as `screen` describes it, with "\My Documents" for the playlists made.
  void UseScreen(const PlayerScreen& screen) {
    screen_ = screen;
    device.WriteProfile(ScreenProfile(screen.width, screen.height, screen.dpi) +
                        (screen.phone ? "[os]\nplatform = SmartPhone\n" : ""));
    CreateDirectoryW(u"\\My Documents", nullptr);
  }
  // The song `name` of `seconds` in the card's music folder, made by lame; its path on the host.
  std::filesystem::path MakeCardSong(const char* name, uint32_t seconds) {
    const std::filesystem::path music = device.card() / "Music";
    std::filesystem::create_directories(music);
    EXPECT_TRUE(MakeMp3(music / name, seconds));
    return music / name;
  }
  void Stop() {
    if (player) {
      EXPECT_EQ(player->Stop(), 0);
    }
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
  // The playlist dialog's list of rows, once the dialog has made it (after the dialog's own
  // children: a list read before then is no window, and counts no rows however long it is asked).
  static HWND AwaitRows(HWND dialog) {
    HWND rows = nullptr;
    ReadUntil([&] { return reinterpret_cast<LRESULT>(rows = GetDlgItem(GetDlgItem(dialog, 1002), 1)); },
              [](LRESULT w) { return w != 0; });
    return rows;
  }
  HWND OpenPlaylistDialog() {
    Tap(OnSkin(POINT{74, 296}));  // the built-in skin's list button
    return Await(u"Playlist", 1002);
  }

  void Type(const std::string& text) {
    ASSERT_EQ(RunTool({"xdotool", "type", "--window", shownOn, "--delay", "80", text}).status, 0);
    RealSleep(300);
  }

  // Row `row` of the dialog's list held once, as a user holds it, until its menu shows.
  void HoldRow(HWND rows, int row) {
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(rows, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)));
    MapWindowPoints(rows, nullptr, reinterpret_cast<POINT*>(&r), 2);
    Hold(POINT{r.left + (r.right - r.left) / 3, (r.top + r.bottom) / 2});
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n >= 1; }), 1)
        << "the row's menu opened";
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
  // The playlist dialog opened by a tap on the list button at `listButton`, with Remove All chosen
  // from its menu and the question whether to clear the list up; null when one of them did not come.
  HWND AskToRemoveAll(POINT listButton) {
    Tap(listButton);
    HWND dialog = Await(u"Playlist", 1002);
    HWND keys = dialog ? MenuBarOf(dialog) : nullptr;
    EXPECT_NE(keys, nullptr) << "the playlist dialog and its menu bar";
    if (!keys) return nullptr;
    // Add File, Add Folder, Add URL, Remove Selected, Remove All.
    ChooseFromMenu([&] { TapSoftKey(keys, 0); }, 5);
    const LRESULT asked =
        ReadUntil([] { return static_cast<LRESULT>(Shown("ZbMessageBox").size()); }, [](LRESULT n) { return n == 1; });
    EXPECT_EQ(asked, 1) << "the question whether to clear the list";
    return asked == 1 ? dialog : nullptr;
  }
  // The ok at the right end of the device's bar, as a dialog's title shows it: where it is
  // (false when the bar is not there), and a tap there.
  static bool OkOnBar(POINT* at) {
    RECT r{};
    if (!GetWindowRect(FindWindowW(u"HHTaskBar", nullptr), &r)) return false;
    const RECT ok = zb::wm::TitleOkBox(RECT{0, 0, r.right - r.left, r.bottom - r.top});
    *at = POINT{r.left + (ok.left + ok.right) / 2, r.top + (ok.top + ok.bottom) / 2};
    return true;
  }
  void TapOk() {
    POINT at{};
    ASSERT_TRUE(OkOnBar(&at));
    Tap(at);
  }
  // A key of a two-key bar: 0 the left one, 1 the right one.
  void TapSoftKey(HWND bar, int key) { TapWindow(bar, 25 + 50 * key); }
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

  // The screen once it settled, kept as playlist/<screen>-<what>.png.
  void Shot(const std::string& what) { PlayerOnDisplay::Shot(std::string(screen_.name) + "-" + what); }
  template <class Shows>
  zb::screen::Picture ShotShowing(const std::string& what, Shows shows) {
    return PlayerOnDisplay::ShotShowing(std::string(screen_.name) + "-" + what, shows);
  }

  EnvScope audio{"ZONBREL_AUDIO", "null"};
  PlayerScreen screen_{"240x320", 240, 320, 96, false};
};

}  // namespace zb::testing
