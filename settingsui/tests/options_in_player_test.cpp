// The settings sheet in the real player on a display, driven as a user drives it: a tap on the
// skin's menu button and the d-pad through "More..." to "Options..." open the sheet; a skin
// chosen on the Skins page is worn as soon as "ok" is tapped and again after a restart; a skin of
// another shape on the card is neither worn nor listed, and the built-in skin is always listed
// and worn again when chosen; a DSP module chosen on the DSP page is heard in what the WAVE-file
// device records; on the Buttons page the key-capture dialog learns a plain button, an arrow with
// its modifier key and a button the system only sends as a hot key, and the map keeps each, and
// the device's close ends the player while it is up; Escape closes the sheet from every page.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/tests/support/device_screen.h"
#include "core/tests/support/player_process.h"
#include "core/tests/support/sheet_in_player.h"
#include "gwes/controls/ctl_common.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kAccent = 0x4C9EFF, kSoundBlue = 0x2878DC;
constexpr int kSkinsPage = 2, kButtonsPage = 3, kDspPage = 5;
constexpr int kSkinList = 1040, kDspList = 1051, kDspOn = 1045;

class OptionsInPlayer : public SheetInPlayer {
 protected:
  OptionsInPlayer() : SheetInPlayer("options-in-player") {}
  void Choose(HWND page, int list, int index) { ChooseInBox(GetDlgItem(page, list), index); }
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

// The hardware buttons as the device's input sends them: down, then up.
void Press(std::initializer_list<BYTE> keys) {
  for (BYTE key : keys) {
    keybd_event(key, 0, 0, 0);
    RealSleep(60);
  }
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
    keybd_event(*key, 0, KEYEVENTF_KEYUP, 0);
    RealSleep(60);
  }
}

class ButtonCaptureInPlayer : public OptionsInPlayer {
 protected:
  void SetUp() override {
    OptionsInPlayer::SetUp();
    // No button mapped yet: every action's rows are its header and "Not assigned".
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    const DWORD none[20] = {};
    RegSetValueExW(key, u"buttoncommands", 0, REG_BINARY, reinterpret_cast<const BYTE*>(none), sizeof none);
    RegCloseKey(key);
  }
  // The middle of the list's highlighted row on the screen (y), -1 when none shows: the band
  // the selection paints across the row, where no text lies (near its right end).
  static int HighlightedRow(RECT list) {
    const zb::screen::Picture p = DeviceScreen();
    const int x = list.right - 30;  // clear of the scroll bar
    for (int y = list.top, top = -1; y < list.bottom && y < p.height; ++y) {
      const bool white = NearOnScreen(At(p, x, y), 0xFFFFFF);
      if (!white && top < 0) top = y;
      if (white && top >= 0) {
        if (y - top >= 6) return (top + y) / 2;  // a band as tall as a row, not a border's line
        top = -1;
      }
    }
    return -1;
  }
  // A step that did not happen: said, and the screen kept as it was then.
  bool Failed(const std::string& what, int action) {
    ADD_FAILURE() << what;
    Shot("buttons-failed-for-" + std::to_string(action));
    return false;
  }
  // The capture dialog for `action`, opened as a user opens it: its "Not assigned" row chosen with
  // the d-pad from the first row (a tap on it), a tap-and-hold on it for its menu, "Assign";
  // nullptr when a step did not happen. The row is found on the screen as a user finds it.
  HWND OpenCapture(HWND list, int action) {
    RECT r{};
    GetWindowRect(list, &r);
    // The d-pad and the menu's keys come through the display, after the tap and the hold that
    // went there before them: keys sent straight to the device overtook a hold's release still
    // on its way through the presenter, and the late release undid the item they had chosen.
    Tap(POINT{(r.left + r.right) / 2, r.top + 4});
    const int row = 2 * action - 1;  // the rows are each action's header and its one button row
    Key("Down", row);
    const LRESULT reached = ReadUntil([&] { return Selected(list); }, [&](LRESULT at) { return at == row; });
    if (reached != row) {
      Failed("the d-pad moved down to row " + std::to_string(row) + " (it is on row " + std::to_string(reached) + ")",
             action);
      return nullptr;
    }
    // The row shows highlighted once the list's loop has painted the selection.
    AwaitShownWindowsLoops();
    const int y = static_cast<int>(
        ReadUntil([&] { return static_cast<LRESULT>(HighlightedRow(r)); }, [](LRESULT at) { return at >= 0; }));
    if (y < 0) {
      Failed("row " + std::to_string(row) + " showed highlighted", action);
      return nullptr;
    }
    Hold(POINT{(r.left + r.right) / 2, y});
    if (ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 1; }) != 1) {
      Failed("the hold on row " + std::to_string(row) + " opened its menu", action);
      return nullptr;
    }
    Key("Down");  // "Assign"
    Key("Return");
    HWND capture = nullptr;
    ReadUntil([&] { return reinterpret_cast<LRESULT>(capture = FindWindowW(nullptr, u"Assign Button")); },
              [](LRESULT w) { return w != 0; });
    if (!capture) Failed("\"Assign\" opened the capture dialog", action);
    return capture;
  }
  // The capture for `action`: the dialog opened, then the button pressed; true once the capture
  // dialog has come and gone. Only the button to capture, which the display's keyboard lacks,
  // comes straight to the device, once the capture dialog is up.
  bool Capture(HWND list, int action, std::initializer_list<BYTE> button) {
    HWND capture = OpenCapture(list, action);
    if (!capture) return false;
    Shot("buttons-capture-for-" + std::to_string(action));
    Press(button);
    if (ReadUntil([&] { return static_cast<LRESULT>(IsWindow(capture)); }, [](LRESULT v) { return !v; }) != 0)
      return Failed("the capture dialog closed once the button was pressed", action);
    return true;
  }
  // The list's selected row, as another program asks for it.
  static LRESULT Selected(HWND list) {
    return SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  }
  // The action the saved map gives a button slot (fixed slots in "buttoncommands").
  static DWORD SavedAction(int slot) {
    DWORD commands[20] = {};
    ReadSetting(u"buttoncommands", commands, sizeof commands);
    return slot >= 0 && slot < 20 ? commands[slot] : 0;
  }
  // The player started, its sheet opened on the Buttons page: the sheet and the page's list.
  void OpenButtonsPage() {
    ASSERT_NO_FATAL_FAILURE(Start());
    sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
    HWND page = ShowPage(sheet, kButtonsPage);
    ASSERT_NE(page, nullptr);
    list = GetDlgItem(page, 1023);
    ASSERT_NE(list, nullptr);
  }
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  HWND sheet = nullptr, list = nullptr;
};

TEST_F(ButtonCaptureInPlayer, TheCaptureDialogLearnsPlainModifiedAndHotKeyOnlyButtons) {
  ASSERT_NO_FATAL_FAILURE(OpenButtonsPage());
  Shot("buttons-0-none");
  struct Case {
    int action;  // its rows: header, then "Not assigned"
    std::initializer_list<BYTE> keys;
    int slot;  // the button the map then holds for it
    const char* what;
  };
  const Case cases[] = {
      {1, {VK_LEFT}, 4, "a plain button (Left)"},
      {2, {131, VK_UP}, 16, "an arrow with its modifier key (Up (Alternate))"},
      {3, {VK_APP1}, 5, "a button sent only as a hot key (Button 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Capture(list, c.action, c.keys)) << "the capture dialog came and went";
  }
  Shot("buttons-1-captured");
  TapOk(sheet);
  EXPECT_EQ(player->Stop(), 0);
  for (const Case& c : cases) EXPECT_EQ(SavedAction(c.slot), static_cast<DWORD>(c.action)) << c.what;
}

// The device's close (SIGTERM) while the capture dialog is up: the dialog is cancelled as every
// open box is, the sheet with it, and the player ends by its own close, the button map whole and
// as it was.
TEST_F(ButtonCaptureInPlayer, TheDevicesCloseEndsThePlayerWhileTheCaptureDialogIsUp) {
  ASSERT_NO_FATAL_FAILURE(OpenButtonsPage());
  ASSERT_NE(OpenCapture(list, 1), nullptr);
  EXPECT_EQ(player->Stop(), 0) << "the player ended by its close";
  DWORD commands[20] = {1};
  ASSERT_TRUE(ReadSetting(u"buttoncommands", commands, sizeof commands));
  for (DWORD command : commands) EXPECT_EQ(command, 0u);
}

// Escape is the user's way out of the sheet from whichever page shows: the sheet closes, from
// the pages whose first control is a list or a tree as from those of fields and boxes.
class EscapeInPlayer : public OptionsInPlayer {
 protected:
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(EscapeInPlayer, EscapeClosesTheSheetOnEveryPage) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
  HWND tabs = ChildOfClass(sheet, WC_TABCONTROLW);
  const int pages = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  ASSERT_GE(pages, 7) << "General, Library, Skins, Buttons, Vis, Associations, Advanced";
  for (int index = 0; index < pages; ++index) {
    SCOPED_TRACE("page " + std::to_string(index + 1) + " of " + std::to_string(pages));
    if (index > 0) sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr) << "the sheet opened again";
    HWND page = ShowPage(sheet, index);
    ASSERT_NE(page, nullptr);
    // The key goes where the page put the focus, once the page is the one shown.
    ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>(IsWindowVisible(page) && GetForegroundWindow() == sheet); },
                        [](LRESULT v) { return v != 0; }),
              1);
    Key("Escape");
    EXPECT_EQ(ReadUntil([sheet] { return static_cast<LRESULT>(IsWindow(sheet)); }, [](LRESULT v) { return !v; }), 0)
        << "the sheet is still open after Escape";
    if (IsWindow(sheet)) {
      Shot("escape-left-page-" + std::to_string(index + 1) + "-open");
      PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
      ASSERT_EQ(ReadUntil([sheet] { return static_cast<LRESULT>(IsWindow(sheet)); }, [](LRESULT v) { return !v; }), 0);
    }
  }
  EXPECT_EQ(player->Stop(), 0);
}

class SkinsInPlayer : public OptionsInPlayer {
 protected:
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(SkinsInPlayer, ASkinChosenOnTheSkinsPageIsWornAtOnceAndAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(NearOnScreen(At(ShownWith("0-built-in", kAccent, 98, 206), 98, 206), kAccent)) << "the built-in skin first";
  // A skin package put on the card while the player runs, to be chosen.
  fs::copy_file(SOUND_SKIN_PACKAGE, device.card() / "blue.zsz");
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
  HWND page = ShowPage(sheet, kSkinsPage);
  ASSERT_NE(page, nullptr);
  // Sorted: "blue.zsz", then the built-in skin under the default skin's name, "default.zsz".
  ASSERT_EQ(SendDlgItemMessageW(page, kSkinList, CB_GETCOUNT, 0, 0), 2) << "the package on the card and the built-in skin";
  Choose(page, kSkinList, 0);
  Shot("2-skins-page");
  TapOk(sheet);
  const zb::screen::Picture now = ShownWith("3-worn-at-once", kSoundBlue, 4, 300);
  EXPECT_TRUE(NearOnScreen(At(now, 4, 300), kSoundBlue)) << "the chosen skin is worn as soon as the sheet closes";
  EXPECT_TRUE(NearOnScreen(At(now, 230, 300), kSoundBlue));
  EXPECT_EQ(player->Stop(), 0);

  ASSERT_NO_FATAL_FAILURE(Start());
  const zb::screen::Picture again = ShownWith("4-worn-after-restart", kSoundBlue, 4, 300);
  EXPECT_TRUE(NearOnScreen(At(again, 4, 300), kSoundBlue)) << "and again after a restart";
  EXPECT_FALSE(NearOnScreen(At(again, 98, 206), kAccent)) << "not the built-in skin's transport";
  EXPECT_EQ(player->Stop(), 0);
}

// The player on a portrait screen with a landscape skin on the card, and later a skin that fits
// it: the landscape skin is never worn (stretched), nor listed; the built-in skin is listed under
// the default skin's name, and choosing it there puts it back on after the other skin was chosen.
// The page's entries are sorted: "default.zsz" (the built-in skin), "green.zsz", "landscape.zsz".
class SkinShapesInPlayer : public SkinsInPlayer {
 protected:
  static constexpr uint32_t kGreen = 0x30A050;

  // The built-in skin's package for the screen made green: its background replaced, its variant
  // renamed, so that it fits the screen, has the same controls and shows when it is worn.
  void MakeGreenSkin(int width, int height) {
    const std::string size = std::to_string(width) + "-" + std::to_string(height);
    const fs::path background = device.Host("bg.png");
    ASSERT_EQ(RunTool({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                       "color=c=0x30A050:s=" + std::to_string(width) + "x" + std::to_string(height), "-frames:v", "1",
                       background.string()})
                  .status,
              0);
    const ToolRun made = RunTool({"python3", "-c",
                                  "import sys, zipfile\n"
                                  "source, target, background, group = sys.argv[1:]\n"
                                  "with zipfile.ZipFile(source) as s, zipfile.ZipFile(target, 'w') as t:\n"
                                  "  for e in s.infolist():\n"
                                  "    if e.filename != 'bg.png' and not e.filename.endswith('.group'):\n"
                                  "      t.writestr(e.filename, s.read(e))\n"
                                  "  t.write(background, 'bg.png')\n"
                                  "  t.writestr(group, '')\n",
                                  (fs::path(SKINS_FOLDER) / ("calm-" + size + ".zsz")).string(),
                                  (device.card() / "green.zsz").string(), background.string(), "green-" + size + ".group"});
    ASSERT_EQ(made.status, 0) << made.err;
    fs::remove(background);
  }

  void Walk(int width, int height) {
    UseScreen(width, height, 96 * width / 240);
    const std::string size = SizeName(ScreenSize{width, height});
    fs::copy_file(fs::path(SKINS_FOLDER) / "calm-320-240.zsz", device.card() / "landscape.zsz");
    const POINT ring = OnSkin(POINT{98, 206}), triangle = OnSkin(POINT{120, 206});
    ASSERT_NO_FATAL_FAILURE(Start());
    const zb::screen::Picture first = ShownWith("shapes-1-built-in-" + size, kAccent, ring.x, ring.y);
    EXPECT_TRUE(NearOnScreen(At(first, ring.x, ring.y), kAccent)) << "the built-in skin's play button, not a stretched one";
    EXPECT_TRUE(NearOnScreen(At(first, triangle.x, triangle.y), 0xFFFFFF)) << "its triangle";

    HWND sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
    HWND page = ShowPage(sheet, kSkinsPage);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(SendDlgItemMessageW(page, kSkinList, CB_GETCOUNT, 0, 0), 1) << "one entry, the built-in skin";
    Shot("shapes-2-skins-page-" + size);
    Choose(page, kSkinList, 0);
    TapOk(sheet);
    EXPECT_TRUE(NearOnScreen(At(ShownWith("shapes-3-built-in-chosen-" + size, kAccent, ring.x, ring.y), ring.x, ring.y), kAccent))
        << "the one entry is the built-in skin";

    ASSERT_NO_FATAL_FAILURE(MakeGreenSkin(width, height));
    sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr);
    page = ShowPage(sheet, kSkinsPage);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(SendDlgItemMessageW(page, kSkinList, CB_GETCOUNT, 0, 0), 2) << "the skin that fits and the built-in skin";
    Choose(page, kSkinList, 1);
    TapOk(sheet);
    EXPECT_TRUE(NearOnScreen(At(ShownWith("shapes-4-green-" + size, kGreen, 4, ring.y), 4, ring.y), kGreen))
        << "the chosen skin is worn";

    // The way back: the built-in skin is still listed, and choosing it wears it again.
    sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr);
    page = ShowPage(sheet, kSkinsPage);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(SendDlgItemMessageW(page, kSkinList, CB_GETCOUNT, 0, 0), 2) << "the built-in skin beside the skin worn";
    Choose(page, kSkinList, 0);
    TapOk(sheet);
    EXPECT_TRUE(NearOnScreen(At(ShownWith("shapes-5-built-in-again-" + size, kAccent, ring.x, ring.y), ring.x, ring.y), kAccent))
        << "the built-in skin is worn again";
    EXPECT_EQ(player->Stop(), 0);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(NearOnScreen(At(ShownWith("shapes-6-after-restart-" + size, kAccent, ring.x, ring.y), ring.x, ring.y), kAccent))
        << "and after a restart, though a skin that fits is on the card";
    EXPECT_EQ(player->Stop(), 0);
  }
};

TEST_F(SkinShapesInPlayer, ALandscapeSkinIsPassedOverAndTheBuiltInSkinStaysListedAt240x320) { Walk(240, 320); }

TEST_F(SkinShapesInPlayer, ALandscapeSkinIsPassedOverAndTheBuiltInSkinStaysListedAt480x640) { Walk(480, 640); }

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
  EXPECT_EQ(open.Wait(kLoadedMachineMs), 0);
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
