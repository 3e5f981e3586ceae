// The playlist as a user meets it on a display: a first start with music on the storage card
// shows the Local Content list in the classic skin's playlist area, a double tap on a row plays
// that song, files made, renamed and deleted on the card come and go in its rows, the playlist
// dialog opens over it, and a restart comes back to the same list and entry. The screens are
// kept as PNG files for a person to look at.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <string>

#include "device_screen.h"
#include "player_process.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The classic skin's playlist area on the 240x320 screen, and the part of the screen above it.
constexpr RECT kList{10, 227, 223, 289};
constexpr RECT kAboveList{0, 0, 240, 210};
// "playlistFontSize" -12 makes the scheme's size 12: rows of 12 pixels at 96 dpi.
constexpr int kRowHeight = 12;

class PlaylistOnDisplay : public OnXDisplay {
 protected:
  void SetUp() override {
    fs::create_directories(shots);
    fs::copy_file(CLASSIC_SKIN_PACKAGE, device.card() / "classic.wsz");
    fs::create_directories(device.card() / "Music");
    for (const char* name : {"Alpha.mp3", "Bravo.mp3", "Charlie.mp3"})
      ASSERT_TRUE(MakeMp3(device.card() / "Music" / name, 20));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    WCHAR name[64];
    wsprintfW(name, u"skin.%d.%d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    const std::u16string chosen = u"\\Storage Card\\classic.wsz";
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(chosen.c_str()),
                   static_cast<DWORD>((chosen.size() + 1) * sizeof(WCHAR)));
    const DWORD fontSize = static_cast<DWORD>(-12);
    RegSetValueExW(key, u"playlistFontSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fontSize), sizeof fontSize);
    RegCloseKey(key);
    KeepClosableWhilePlaying();
  }
  LRESULT Ask(WORD query) { return SendMessageW(window, 1428, query, 3); }
  int Scale() {
    const std::string out = RunTool({"xdotool", "getwindowgeometry", shownOn}).out;
    const size_t at = out.find("Geometry: ");
    return at == std::string::npos ? 0 : std::stoi(out.substr(at + 10)) / 240;
  }
  void DoubleTap(POINT at) {
    const int scale = Scale();
    ASSERT_GT(scale, 0);
    EXPECT_EQ(RunTool({"xdotool", "mousemove", "--window", shownOn, std::to_string(at.x * scale + scale / 2),
                       std::to_string(at.y * scale + scale / 2), "click", "--repeat", "2", "--delay", "80", "1"})
                  .status,
              0);
  }
  // The screen once `shows` is true of it, also written for a person to look at.
  template <class Shows>
  zb::screen::Picture ShotShowing(const std::string& name, Shows shows) {
    return ScreenShowing((shots / (name + ".png")).string(), shows);
  }

  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "playlist";
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  HWND window = nullptr;
  std::string shownOn;
};

TEST_F(PlaylistOnDisplay, LocalContentFollowsTheCardInTheSkinATapPlaysARowTheDialogOpensAndARestartKeepsTheEntry) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  {
    PlayerProcess player({});
    window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    const std::optional<std::string> presenter = PresenterWindow();
    ASSERT_TRUE(presenter) << "no window on the display";
    shownOn = *presenter;
    EXPECT_EQ(AskUntil(window, 125, 3), 3) << "the scan filled the playlist with the card's music";
    // The list drawn to its third row.
    const RECT third{kList.left, kList.top + 2 * kRowHeight, kList.right, kList.top + 3 * kRowHeight};
    const zb::screen::Picture list = ShotShowing("1-local-content-in-the-skin",
                                                 [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, third); });

    // Files made, renamed and deleted on the card while the player runs come and go in the rows.
    HWND rows = GetDlgItem(GetDlgItem(window, 1002), 1);
    ASSERT_NE(rows, nullptr) << "the list window's rows";
    auto shown = [rows] { return SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0); };
    const fs::path music = device.card() / "Music";
    fs::copy_file(music / "Alpha.mp3", music / "Delta.mp3");
    EXPECT_EQ(AskUntil(window, 125, 4), 4) << "a new file joins the list";
    EXPECT_EQ(ReadUntil(shown, [](LRESULT v) { return v == 4; }), 4);
    fs::rename(music / "Delta.mp3", music / "Echo.mp3");
    RealSleep(1000);
    EXPECT_EQ(AskUntil(window, 125, 4), 4) << "a renamed file stays, under its new name";
    fs::remove(music / "Echo.mp3");
    EXPECT_EQ(AskUntil(window, 125, 3), 3) << "a deleted file leaves";
    EXPECT_EQ(ReadUntil(shown, [](LRESULT v) { return v == 3; }), 3);

    // A double tap on the second row plays Bravo.
    DoubleTap(POINT{60, kList.top + kRowHeight + kRowHeight / 2});
    EXPECT_EQ(AskUntil(window, 123, 1), 1) << "the tapped row is current";
    EXPECT_EQ(AskUntil(window, 121, 1), 1) << "and plays";
    ReadUntil([this] { return Ask(105); }, [](LRESULT v) { return v >= 500; });
    const zb::screen::Picture playing = ShotShowing(
        "2-the-tapped-row-plays", [&](const zb::screen::Picture& p) { return RegionDiffers(list, p, kAboveList); });
    EXPECT_TRUE(RegionDiffers(list, playing, kAboveList)) << "the title shown follows the tapped row";

    PressButton(window, kPlaylistCommand);
    const zb::screen::Picture dialog = ShotShowing("3-playlist-dialog", [&](const zb::screen::Picture& p) {
      return FindWindowW(nullptr, u"Playlist") != nullptr && RegionDiffers(playing, p, RECT{0, 0, 240, 320});
    });
    EXPECT_TRUE(RegionDiffers(playing, dialog, RECT{0, 0, 240, 320})) << "the dialog covers the skin";
    EXPECT_EQ(player.Stop(), 0);
  }
  {
    PlayerProcess again({});
    window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(AskUntil(window, 125, 3), 3) << "the same list after a restart";
    EXPECT_EQ(AskUntil(window, 123, 1), 1) << "with the same entry current";
    EXPECT_EQ(again.Stop(), 0);
  }
}

}  // namespace
}  // namespace zb::testing
