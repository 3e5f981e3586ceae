// The player wears its skin on a display: with no skin file anywhere it shows the built-in skin
// (and its temporary copy is gone once the change completed), and a skin package chosen in the
// settings is the one it shows after a restart.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "device_screen.h"
#include "player_process.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

int CountNear(const zb::screen::Picture& p, RECT r, uint32_t colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += NearOnScreen(At(p, x, y), colour);
  return n;
}

std::vector<std::u16string> TemporarySkins() {
  WCHAR temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::vector<std::u16string> found;
  WIN32_FIND_DATAW data{};
  HANDLE h = FindFirstFileW((std::u16string(temp) + u"*.zsz").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return found;
  do found.push_back(data.cFileName);
  while (FindNextFileW(h, &data));
  FindClose(h);
  return found;
}

// Closes the player's window on the display, as a window manager would.
void Close(PlayerProcess& player) {
  const std::optional<std::string> shownOn = PresenterWindow();
  ASSERT_TRUE(shownOn) << "no window on the display";
  ASSERT_EQ(RunTool({X_CLOSE_PATH, *shownOn}).status, 0);
  EXPECT_EQ(player.Wait(kLoadedMachineMs), 0);
}

constexpr uint32_t kAccent = 0x4C9EFF, kSoundBlue = 0x2878DC;

// The skin file the settings name for this screen, as the skins page would store it.
void ChooseSkin(const std::u16string& chosen) {
  WCHAR name[64];
  wsprintfW(name, u"skin.%d.%d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(chosen.c_str()),
                 static_cast<DWORD>((chosen.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
}

class SkinOnDisplay : public OnXDisplay {
 protected:
  // The test machine has no sound card: the output device writes WAVE files.
  EnvScope audio{"ZONBREL_AUDIO", "wav:" + device.Host("out.wav").string()};
};

TEST_F(SkinOnDisplay, WithoutSkinFilesTheBuiltInSkinIsShownAndItsCopyIsGone) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PresenterWindow()) << "no window on the display";
  const zb::screen::Picture p = ShownScreen(kAccent, 98, 206);
  ASSERT_EQ(p.width, 240);
  ASSERT_EQ(p.height, 320);
  zb::screen::WritePng(p, "program_skin_builtin.png");  // for a person to look at
  EXPECT_TRUE(NearOnScreen(At(p, 98, 206), kAccent)) << "the play button's ring";
  EXPECT_TRUE(NearOnScreen(At(p, 120, 206), 0xFFFFFF)) << "its triangle";
  EXPECT_LT(At(p, 4, 100) & 0xFF, 48u) << "a dark background";
  EXPECT_GT(CountNear(p, RECT{8, 30, 232, 50}, 0xFFFFFF), 40) << "the title's text";
  EXPECT_TRUE(TemporarySkins().empty()) << "the built-in skin's copy is deleted once the change completed";
  Close(player);
}

TEST_F(SkinOnDisplay, APackageChosenInTheSettingsIsShownAfterARestart) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  {
    PlayerProcess player({});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(NearOnScreen(At(ShownScreen(kAccent, 98, 206), 98, 206), kAccent)) << "the built-in skin first";
    Close(player);
  }
  fs::copy_file(SOUND_SKIN_PACKAGE, device.card() / "blue.zsz");
  ChooseSkin(u"\\Storage Card\\blue.zsz");

  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  // The package's 16x16 blue background, scaled to the window.
  const zb::screen::Picture p = ShownScreen(kSoundBlue, 4, 300);
  ASSERT_EQ(p.width, 240);
  EXPECT_TRUE(NearOnScreen(At(p, 4, 300), kSoundBlue));
  EXPECT_TRUE(NearOnScreen(At(p, 230, 300), kSoundBlue));
  zb::screen::WritePng(p, "program_skin_chosen.png");  // for a person to look at
  EXPECT_EQ(CountNear(p, RECT{0, 160, 240, 320}, kAccent), 0) << "nothing of the built-in skin's transport";
  Close(player);
}

std::string DebugLog(const TestDevice& device) {
  std::ifstream file(device.Host(".zonbrel/debug.log"), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A skin package cut short (chosen in the settings) and a file that is no archive: each is passed
// over with its reason in the debug log, and the built-in skin is worn, controls and all.
TEST_F(SkinOnDisplay, DamagedSkinPackagesFallBackToTheBuiltInSkin) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  {
    std::ifstream whole(SOUND_SKIN_PACKAGE, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), {});
    ASSERT_GT(bytes.size(), 100u);
    std::ofstream(device.card() / "cut.zsz", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  std::ofstream(device.ProgramFile("notes.zsz"), std::ios::binary) << "these are notes, not a skin\n";
  ChooseSkin(u"\\Storage Card\\cut.zsz");

  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  const zb::screen::Picture p = ShownScreen(kAccent, 98, 206);
  ASSERT_EQ(p.width, 240);
  zb::screen::WritePng(p, "program_skin_damaged.png");  // for a person to look at
  EXPECT_TRUE(NearOnScreen(At(p, 98, 206), kAccent)) << "the built-in skin's play button";
  EXPECT_GT(CountNear(p, RECT{8, 30, 232, 50}, 0xFFFFFF), 40) << "the title's text";
  const std::string log = DebugLog(device);
  EXPECT_NE(log.find("Skin: cannot wear \\Storage Card\\cut.zsz: it is not a readable skin package"), std::string::npos) << log;
  EXPECT_NE(log.find("Skin: cannot wear \\Program Files\\Zonbrel\\notes.zsz: it is not a readable skin package"),
            std::string::npos) << log;
  Close(player);
}

// The skin value the settings hold for this screen; empty when there is none.
std::u16string ChosenSkin() { return SettingText(SkinSettingName().c_str()); }

// A small package whose script unpacks to 40 MB of comments, chosen in the settings: it is
// refused without being unpacked, the built-in skin is worn, and it is no longer the choice, so
// that the next start does not choose it again. Nothing of it is left in the temporary folder.
TEST_F(SkinOnDisplay, APackagePastTheBoundsIsRefusedAndNoLongerTheChoice) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const fs::path huge = device.card() / "huge.zsz";
  const ToolRun made = RunTool({"python3", "-c",
                                "import sys, zipfile\n"
                                "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:\n"
                                "  with z.open('script.txt', 'w') as f:\n"
                                "    for i in range(40): f.write(b\"' comment line\\r\\n\" * 65536)\n",
                                huge.string()});
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_LT(fs::file_size(huge), 1u << 20);
  ChooseSkin(u"\\Storage Card\\huge.zsz");
  ASSERT_EQ(ChosenSkin(), u"\\Storage Card\\huge.zsz");

  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  const zb::screen::Picture p = ShownScreen(kAccent, 98, 206);
  ASSERT_EQ(p.width, 240);
  EXPECT_TRUE(NearOnScreen(At(p, 98, 206), kAccent)) << "the built-in skin's play button";
  Close(player);
  const std::string log = DebugLog(device);
  EXPECT_NE(log.find("Skin: cannot wear \\Storage Card\\huge.zsz: the skin package is refused: its entry \"script.txt\" "
                     "unpacks to 40 MB, more than the 8 MB one entry may"),
            std::string::npos) << log;
  EXPECT_NE(log.find("Skin: \\Storage Card\\huge.zsz is no longer the chosen skin"), std::string::npos) << log;
  EXPECT_EQ(ChosenSkin(), u"") << "the refused package is no longer the stored choice";
  EXPECT_TRUE(TemporarySkins().empty());
  WCHAR temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  EXPECT_EQ(GetFileAttributesW((std::u16string(temp) + u"script.txt").c_str()), INVALID_FILE_ATTRIBUTES)
      << "the script was never unpacked";
}

// A signal while the player plays on a display ends it with status 0: under the sanitizers a
// leak of our own at exit would turn that into 1 (those of outside libraries are listed apart).
TEST_F(SkinOnDisplay, OneSignalWhilePlayingOnTheDisplayEndsItWithStatusZero) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  fs::create_directories(device.Host("Music"));
  ASSERT_TRUE(MakeMp3(device.Host("Music/a.mp3"), 20));
  PlayerProcess player({"\\Music\\a.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PresenterWindow()) << "no window on the display";
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  player.Signal(SIGTERM);
  EXPECT_EQ(player.Wait(kLoadedMachineMs), 0);
}

// The knobs drawn on a slider's rows: runs of columns holding the thumb's white, one per knob.
int Knobs(const zb::screen::Picture& p, RECT rows) {
  int knobs = 0;
  bool inKnob = false;
  for (int x = rows.left; x < rows.right; ++x) {
    bool white = false;
    for (int y = rows.top; y < rows.bottom && !white; ++y) white = NearOnScreen(At(p, x, y), 0xFFFFFF);
    knobs += white && !inKnob;
    inKnob = white;
  }
  return knobs;
}

// After the player moved on to the next item by itself and after volume changes from the top,
// the seek and volume sliders each show one knob: the old one at the right end is erased.
TEST_F(SkinOnDisplay, TheSlidersShowOneKnobEachAfterATrackChangeAndAVolumeChange) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  EnvScope silent{"ZONBREL_AUDIO", "null"};  // plays in real time, so the enqueue comes first
  fs::create_directories(device.Host("Music"));
  ASSERT_TRUE(MakeMp3(device.Host("Music/short.mp3"), 4));
  ASSERT_TRUE(MakeMp3(device.Host("Music/long.mp3"), 20));
  PlayerProcess player({"\\Music\\short.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PresenterWindow()) << "no window on the display";
  PlayerProcess second({"/ENQUEUE", "\\Music\\long.mp3"});
  EXPECT_EQ(second.Wait(kLoadedMachineMs), 0);
  for (const char* volume : {"/VOLUME=100", "/VOLUME=40"}) {
    PlayerProcess change({volume});
    EXPECT_EQ(change.Wait(kLoadedMachineMs), 0) << volume;
  }
  EXPECT_EQ(AskUntil(window, 110, 40), 40);
  ASSERT_EQ(AskUntil(window, 123, 1), 1) << "moved on to the second item by itself";
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing it";
  RealSleep(1500);  // a refresh or two of the new item
  const zb::screen::Picture p = ShownScreen(kAccent, 98, 206);
  ASSERT_EQ(p.width, 240);
  zb::screen::WritePng(p, "program_skin_sliders.png");  // for a person to look at
  EXPECT_EQ(Knobs(p, RECT{8, 150, 240, 166}), 1) << "the seek slider";
  EXPECT_EQ(Knobs(p, RECT{28, 248, 240, 264}), 1) << "the volume slider";
  player.Signal(SIGTERM);
  EXPECT_EQ(player.Wait(kLoadedMachineMs), 0);
}

// The classic skin is composed for the whole 240x320 screen and its window sits below the title
// bar: it is laid out in what is left, so that its bottom bar (with the green time counter of its
// playlist) is on the screen too.
TEST_F(SkinOnDisplay, AClassicSkinBelowTheTitleBarIsShownWhole) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  fs::copy_file(CLASSIC_SKIN_PACKAGE, device.card() / "classic.wsz");
  ChooseSkin(u"\\Storage Card\\classic.wsz");
  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  RECT frame{};
  GetWindowRect(window, &frame);
  EXPECT_GT(frame.top, 0) << "below the title bar";
  const zb::screen::Picture p = ShownScreen(0x42516B, 5, frame.top + 100);  // the classic frame's blue-grey
  ASSERT_EQ(p.height, 320);
  zb::screen::WritePng(p, "program_skin_classic.png");  // for a person to look at
  int green = 0;
  for (int y = 280; y < 320; ++y)
    for (int x = 100; x < 200; ++x) {
      const uint32_t c = At(p, x, y);
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      green += g > r + 40 && g > b + 20;
    }
  EXPECT_GT(green, 10) << "the playlist's bottom bar and its time counter are on the screen";
  Close(player);
}

}  // namespace
}  // namespace zb::testing
