// The playlist and its dialog as a user sees them in the built-in and the classic skin, on the
// small and the large screen: the Local Content list fills the skin's playlist area with rows,
// and the dialog covers the skin. The screens are kept as PNG files for a person to look at.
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

struct Screen {
  const char* name;
  const char* skin;  // a package in the card's root, or null for the built-in skin
  int width, height, dpi;
};

constexpr int kSongs = 16;

class PlaylistScreens : public OnXDisplay, public ::testing::WithParamInterface<Screen> {
 protected:
  void SetUp() override {
    const Screen& s = GetParam();
    device.WriteProfile(ScreenProfile(s.width, s.height, s.dpi));
    fs::create_directories(shots);
    fs::create_directories(device.card() / "Music");
    // Long enough to pass the Local Content scan's smallest audio file.
    ASSERT_TRUE(MakeMp3(device.card() / "Music" / "Song 01.mp3", 20));
    for (int i = 2; i <= kSongs; ++i) {
      char name[32];
      snprintf(name, sizeof name, "Song %02d.mp3", i);
      fs::copy_file(device.card() / "Music" / "Song 01.mp3", device.card() / "Music" / name);
    }
    if (s.skin) {
      fs::copy_file(CLASSIC_SKIN_PACKAGE, device.card() / s.skin);
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
      WCHAR value[64];
      wsprintfW(value, u"skin.%d.%d", s.width, s.height);
      std::u16string chosen = u"\\Storage Card\\";
      for (const char* c = s.skin; *c; ++c) chosen += static_cast<char16_t>(*c);
      RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(chosen.c_str()),
                     static_cast<DWORD>((chosen.size() + 1) * sizeof(WCHAR)));
      RegCloseKey(key);
    }
  }
  // The screen once `shows` is true of it, also written for a person to look at.
  template <class Shows>
  zb::screen::Picture ShotShowing(const std::string& what, Shows shows) {
    return ScreenShowing((shots / (std::string(GetParam().name) + "-" + what + ".png")).string(), shows);
  }

  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "playlist";
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(PlaylistScreens, TheLocalContentListFillsTheSkinsPlaylistAreaAndTheDialogCoversTheSkin) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(AskUntil(window, 125, kSongs), kSongs) << "the scan filled the playlist with the card's music";
  // A skin with a playlist area shows the list window there, a row for every entry; the built-in
  // skin has none and shows the playlist in the dialog only.
  const Screen& s = GetParam();
  HWND list = GetDlgItem(window, 1002);
  EXPECT_EQ(list != nullptr, s.skin != nullptr);
  if (list) {
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(SendMessageW(GetDlgItem(list, 1), LVM_GETITEMCOUNT, 0, 0), kSongs);
  }
  // The skin drawn over the screen's middle, where the dialog will come.
  const RECT middle{0, s.height / 4, s.width, s.height * 3 / 4};
  const zb::screen::Picture skin =
      ShotShowing("skin", [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, middle); });

  PressButton(window, kPlaylistCommand);
  // The dialog is titled before its list is made: wait for both.
  HWND box = nullptr, dialogList = nullptr;
  for (int waited = 0; waited < 10000 && !dialogList; waited += 100) {
    box = FindWindowW(nullptr, u"Playlist");
    dialogList = box ? GetDlgItem(box, 1002) : nullptr;
    if (!dialogList) RealSleep(100);
  }
  ASSERT_NE(box, nullptr) << "the playlist dialog opened";
  ASSERT_NE(dialogList, nullptr) << "the playlist dialog shows its list";
  EXPECT_EQ(ReadUntil([&] { return SendMessageW(GetDlgItem(dialogList, 1), LVM_GETITEMCOUNT, 0, 0); },
                      [](LRESULT n) { return n == kSongs; }),
            kSongs);
  const zb::screen::Picture dialog =
      ShotShowing("dialog", [&](const zb::screen::Picture& p) { return RegionDiffers(skin, p, middle); });
  EXPECT_TRUE(RegionDiffers(skin, dialog, middle)) << "the dialog covers the skin";
  EXPECT_EQ(player.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Skins, PlaylistScreens,
                         ::testing::Values(Screen{"builtin-240x320", nullptr, 240, 320, 96},
                                           Screen{"builtin-480x640", nullptr, 480, 640, 192},
                                           Screen{"classic-240x320", "classic.wsz", 240, 320, 96},
                                           Screen{"classic-480x640", "classic.wsz", 480, 640, 192}),
                         ScreenTestName<Screen>);

}  // namespace
}  // namespace zb::testing
