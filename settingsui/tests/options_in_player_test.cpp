// The settings sheet in the real player on a display, driven as a user drives it: a tap on the
// skin's menu button and the d-pad through "More..." to "Options..." open the sheet; a skin
// chosen on the Skins page is worn as soon as "ok" is tapped and again after a restart; a DSP
// module chosen on the DSP page is heard in what the WAVE-file device records.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/tests/device_screen.h"
#include "core/tests/player_process.h"
#include "core/tests/sheet_in_player.h"
#include "gwes/ctl_common.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kAccent = 0x4C9EFF, kSoundBlue = 0x2878DC;
constexpr int kSkinsPage = 2, kDspPage = 5;
constexpr int kSkinList = 1040, kDspList = 1051, kDspOn = 1045;

class OptionsInPlayer : public SheetInPlayer {
 protected:
  OptionsInPlayer() : SheetInPlayer("options-in-player") {}
  static void Choose(HWND page, int list, int index) {
    HWND box = GetDlgItem(page, list);
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
  }
  // The "ok" of the navigation bar, tapped; the sheet is gone once its changes are carried out.
  void TapOk(HWND sheet) {
    RECT bar{};
    ASSERT_TRUE(GetWindowRect(FindWindowW(u"HHTaskBar", nullptr), &bar));
    const RECT ok = zb::wm::TitleOkBox(bar);
    Tap(POINT{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2});
    EXPECT_EQ(ReadUntil([sheet] { return static_cast<LRESULT>(IsWindow(sheet)); }, [](LRESULT v) { return !v; }), 0)
        << "the sheet closed";
  }
  // The screen once `probe` shows at (x, y), kept as `name`.png.
  zb::screen::Picture ShownWith(const std::string& name, uint32_t probe, int x, int y) {
    const zb::screen::Picture p = ShownScreen(probe, x, y);
    Shot(name);
    return p;
  }
};

class SkinsInPlayer : public OptionsInPlayer {
 protected:
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(SkinsInPlayer, ASkinChosenOnTheSkinsPageIsWornAtOnceAndAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(Near(At(ShownWith("0-built-in", kAccent, 98, 206), 98, 206), kAccent)) << "the built-in skin first";
  // A skin package put on the card while the player runs, to be chosen.
  fs::copy_file(SOUND_SKIN_PACKAGE, device.card() / "blue.zsz");
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
  HWND page = ShowPage(sheet, kSkinsPage);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(SendDlgItemMessageW(page, kSkinList, CB_GETCOUNT, 0, 0), 1) << "the package on the card is listed";
  Choose(page, kSkinList, 0);
  Shot("2-skins-page");
  TapOk(sheet);
  const zb::screen::Picture now = ShownWith("3-worn-at-once", kSoundBlue, 4, 300);
  EXPECT_TRUE(Near(At(now, 4, 300), kSoundBlue)) << "the chosen skin is worn as soon as the sheet closes";
  EXPECT_TRUE(Near(At(now, 230, 300), kSoundBlue));
  EXPECT_EQ(player->Stop(), 0);

  ASSERT_NO_FATAL_FAILURE(Start());
  const zb::screen::Picture again = ShownWith("4-worn-after-restart", kSoundBlue, 4, 300);
  EXPECT_TRUE(Near(At(again, 4, 300), kSoundBlue)) << "and again after a restart";
  EXPECT_FALSE(Near(At(again, 98, 206), kAccent)) << "not the built-in skin's transport";
  EXPECT_EQ(player->Stop(), 0);
}

std::vector<SHORT> AsSamples(const std::vector<char>& bytes) {
  std::vector<SHORT> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

class DspInPlayer : public OptionsInPlayer {
 protected:
  fs::path folder = fs::temp_directory_path() / ("zonbrel-options-dsp-" + std::to_string(getpid()));
  bool made = fs::create_directories(folder);
  fs::path recording = folder / "out.wav";
  EnvScope audio{"ZONBREL_AUDIO", "wav:" + recording.string()};
  void TearDown() override { fs::remove_all(folder); }
};

TEST_F(DspInPlayer, AModuleChosenOnTheDspPageIsHeardInTheRecording) {
  CreateDirectoryW(u"\\Music", nullptr);
  ASSERT_TRUE(MakeMp3(device.Host("Music/a.mp3"), 2));
  const fs::path dry = folder / "dry.wav";
  ASSERT_EQ(RunTool({ZBDECODE_PATH, device.Host("Music/a.mp3").string(), dry.string()}).status, 0);
  fs::copy_file(fs::path(PLUGINS_FOLDER) / "dsp_omnia.dll", device.ProgramFile("dsp_omnia.dll"));
  KeepClosableWhilePlaying();
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
  HWND page = ShowPage(sheet, kDspPage);
  ASSERT_NE(GetDlgItem(page, 1121), nullptr) << "the DSP page, with its host frame";
  Choose(page, kDspList, 3);  // after "DSP Disabled": Bass Boost, Variable Filters, Echo Effect
  if (SendDlgItemMessageW(page, kDspOn, BM_GETCHECK, 0, 0) != BST_CHECKED) TapWindow(GetDlgItem(page, kDspOn));
  EXPECT_EQ(ReadUntil([page] { return SendDlgItemMessageW(page, kDspOn, BM_GETCHECK, 0, 0); },
                      [](LRESULT v) { return v == BST_CHECKED; }),
            BST_CHECKED)
      << "\"On\" is checked";
  Shot("5-dsp-page");
  TapOk(sheet);

  // The file handed to the running player plays through the chosen module to its end.
  PlayerProcess open({"\\Music\\a.mp3"});
  EXPECT_EQ(open.Wait(20000), 0);
  const std::vector<SHORT> in = AsSamples(WaveData(dry));
  ASSERT_GT(in.size(), 100000u);
  std::vector<fs::path> written;
  for (int waited = 0; waited < 30000; waited += 50) {
    written = Recordings(recording);
    if (!written.empty() && WaveData(written.front()).size() >= in.size() * 2) break;
    RealSleep(50);
  }
  EXPECT_EQ(AskUntil(window, 121, 0), 0) << "played to its end";
  EXPECT_EQ(player->Stop(), 0);
  written = Recordings(recording);
  ASSERT_EQ(written.size(), 1u);
  const std::vector<SHORT> got = AsSamples(WaveData(written.front()));
  // Echo Effect mixes the decode with itself 2304 frames back, each half.
  std::vector<SHORT> want(in.size());
  for (size_t i = 0; i < in.size(); ++i) want[i] = static_cast<SHORT>((i >= 4608 ? in[i - 4608] / 2 : 0) + in[i] / 2);
  EXPECT_NE(got, in) << "the module ran";
  EXPECT_TRUE(got == want) << got.size() << " samples recorded, " << want.size() << " wanted";
}

}  // namespace
}  // namespace zb::testing
