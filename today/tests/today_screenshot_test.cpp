// The Today screen as a person sees it: the player and zbtodayscreen as processes of a device
// shown on a private X server, at 240x320 (96 dpi) and at 480x640 (192 dpi), the item showing the
// playing title and the player's tray icon on the screen's bar, then the item's options dialog
// over it; and once without the item's pictures, its buttons and seek bar drawn plain. The screens
// are kept as PNG files in the build's screens folder for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device_screen.h"
#include "today/today_items.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

class TodayScreenshots : public OnXDisplay {
 protected:
  // The screen `screen` (profile lines) shot as "today-NAME.png" and, with the options dialog
  // over it, as "today-options-NAME.png". Without `pictures`, the program folder lacks the item's.
  void Shoot(const std::string& name, const char* screen, bool pictures = true);
};

// The screen once two grabs a moment apart agree, written as `name`.png in the screens folder.
void Keep(const std::string& name) {
  zb::screen::Picture last;
  for (int waited = 0; waited < 10000; waited += 300) {
    RealSleep(300);
    zb::screen::Picture now = DeviceScreen();
    if (!now.pixels.empty() && now.pixels == last.pixels) break;
    last = std::move(now);
  }
  fs::create_directories(SCREENSHOT_FOLDER);
  const fs::path shot = fs::path(SCREENSHOT_FOLDER) / (name + ".png");
  EXPECT_EQ(RunTool({ZBDEV_PATH, "screenshot", shot.string()}).status, 0);
  EXPECT_TRUE(fs::exists(shot)) << shot;
}

void SetDword(HKEY root, const char16_t* path, const char16_t* name, DWORD value) {
  HKEY key = nullptr;
  RegCreateKeyExW(root, path, 0, nullptr, 0, 0, nullptr, &key, nullptr);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

void TodayScreenshots::Shoot(const std::string& name, const char* screen, bool pictures) {
  fs::path binaries = TODAY_BIN_FOLDER;
  if (!pictures) {
    // The binaries' folder again, less the item's pictures.
    binaries = device.root().string() + "-binaries";
    fs::create_directories(binaries);
    for (const auto& entry : fs::directory_iterator(TODAY_BIN_FOLDER))
      if (!entry.path().filename().string().starts_with("zbtoday_")) fs::create_symlink(entry.path(), binaries / entry.path().filename());
  }
  device.WriteProfile("[program]\nhost = " + binaries.string() + "\n[screen]\n" + screen);
  CreateDirectoryW(u"\\Music", nullptr);
  ASSERT_TRUE(MakeMp3(device.Host("Music/Evening Walk.mp3"), 200));
  SetDword(HKEY_CURRENT_USER, kSettingsKey, u"showTodayIcon", 1);
  KeepClosableWhilePlaying();
  ASSERT_EQ(today::RegisterLibrary(u"zonbreltoday.dll", false), S_OK);
  SetDword(HKEY_LOCAL_MACHINE, TODAY_ITEMS_KEY u"\\Zonbrel", u"Enabled", 1);

  EnvScope audio{"ZONBREL_AUDIO", "null"};
  PlayerProcess player({"\\Music\\Evening Walk.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1);
  ChildProcess todayScreen(ZBTODAYSCREEN_PATH, {});
  ASSERT_TRUE(todayScreen.Started());

  // The item, in the Today screen's process, shows the player's title and its seek bar.
  HWND item = nullptr;
  std::u16string title;
  bool seekBar = false;
  for (const Deadline deadline; !deadline.Passed() && (title.empty() || !seekBar);) {
    RealSleep(50);
    // The item is the Today screen's child.
    HWND screen = FindWindowW(u"DesktopExplorerWindow", nullptr);
    item = screen ? GetWindow(screen, GW_CHILD) : nullptr;
    WCHAR text[300] = {};
    if (item) GetWindowTextW(GetDlgItem(item, 2321), text, 300);
    title = text;
    seekBar = item && IsWindowVisible(GetDlgItem(item, 2322));
  }
  EXPECT_FALSE(title.empty());
  EXPECT_TRUE(seekBar) << "the seek bar of a running player";

  Keep("today-" + name);

  // The item's options, as the Today screen's settings open them.
  ChildProcess options(ZBTODAYSCREEN_PATH, {"options", "Zonbrel"});
  HWND dialog = nullptr;
  for (const Deadline deadline; !deadline.Passed() && !dialog;) {
    dialog = FindWindowW(nullptr, u"Zonbrel Today");
    RealSleep(50);
  }
  ASSERT_NE(dialog, nullptr);
  Keep("today-options-" + name);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(options.Wait(kLoadedMachineMs), 0);

  EXPECT_EQ(todayScreen.Stop(), 0) << "the Today screen closes on the device's close";
  EXPECT_EQ(player.Stop(), 0);
  if (!pictures) fs::remove_all(binaries);
}

TEST_F(TodayScreenshots, TheItemAndTheTrayBesideARunningPlayerAt96Dpi) { Shoot("240x320", "width = 240\nheight = 320\ndpi = 96\n"); }

TEST_F(TodayScreenshots, TheItemAndTheTrayBesideARunningPlayerAt192Dpi) {
  Shoot("480x640", "width = 480\nheight = 640\ndpi = 192\n");
}

TEST_F(TodayScreenshots, WithoutItsPicturesTheItemDrawsItsButtonsAndSeekBarPlain) {
  Shoot("240x320-plain", "width = 240\nheight = 320\ndpi = 96\n", false);
}

}  // namespace
}  // namespace zb::testing
