// Text as a user meets it in the player on a display, at 240x320 and 480x640: the host's keyboard
// is the device's, so a playlist named by typing into Save Playlist As (plain letters, accents and
// Japanese, through the presenter's window) is saved under that name in the documents folder a
// fresh device has; a save that cannot be written says so on screen; Japanese titles are drawn
// with a font that has their characters; and an equaliser preset named with a character the
// device's code page lacks is refused with the reason. The screens are kept as PNG files for a
// person to look at.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/text.h"
#include "device_screen.h"
#include "device_windows.h"
#include "gwes/dialogs/message_box.h"
#include "player_process.h"
#include "save_playlist_as.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;


// The built-in skin's title line on the 240x320 screen (in proportion on a larger one).
constexpr RECT kTitle240{8, 30, 232, 50};
// Titles of as many characters, in UTF-8: 春の歌 and 夏の夜.
constexpr char kSpring[] = "\xe6\x98\xa5\xe3\x81\xae\xe6\xad\x8c";
constexpr char kSummer[] = "\xe5\xa4\x8f\xe3\x81\xae\xe5\xa4\x9c";

class TextOnScreen : public OnXDisplay, public ::testing::WithParamInterface<NamedScreen> {
 protected:
  void SetUp() override {
    const NamedScreen& s = GetParam();
    device.WriteProfile(ScreenProfile(s.width, s.height, s.dpi));
    fs::create_directories(shots);
    fs::create_directories(device.card() / "Music");
    ASSERT_TRUE(MakeTaggedMp3(device.card() / "Music" / "spring.mp3", 20, kSpring, "Kana", "1"));
    ASSERT_TRUE(MakeTaggedMp3(device.card() / "Music" / "summer.mp3", 20, kSummer, "Kana", "2"));
    KeepClosableWhilePlaying();
  }
  std::string Png(const std::string& what) const { return (shots / (std::string(GetParam().name) + "-" + what + ".png")).string(); }
  void Settled(const std::string& what) { KeepScreen(Png(what)); }
  RECT Title() const {
    const int scale = GetParam().width / 240;
    return RECT{kTitle240.left * scale, kTitle240.top * scale, kTitle240.right * scale, kTitle240.bottom * scale};
  }
  // Keys and text as the host's keyboard sends them to the presenter's window.
  void Keys(std::vector<std::string> keys) {
    keys.insert(keys.begin(), {"xdotool", "key", "--delay", "60"});
    EXPECT_EQ(RunTool(keys).status, 0);
  }
  // xdotool types a character the keymap lacks on a key it maps for the moment and unmaps once
  // it has sent it, so a player that takes the key later reads nothing there. The text's other
  // characters are given keys of their own first, as a keyboard that has them would (Latin-1
  // keysyms are their code points, the others Unicode's).
  void Type(const std::string& text) {
    ASSERT_TRUE(GiveKeysFor(text));
    EXPECT_EQ(RunTool({"xdotool", "type", "--delay", "80", text}).status, 0);
  }
  // The skin shows an item's title at the player's status update, once a second while it plays,
  // which a loaded machine makes late: the playing item's position is waited for past one.
  static void PlayedPastAStatusUpdate(HWND window) {
    EXPECT_GE(ReadUntil([&] { return SendMessageW(window, 1428, 105, 3); }, [](LRESULT ms) { return ms >= 1500; }), 1500)
        << "the item plays on";
  }
  static std::u16string TextOf(HWND control) {
    WCHAR text[MAX_PATH] = {};
    GetWindowTextW(control, text, MAX_PATH);
    return text;
  }

  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "text";
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(TextOnScreen, APlaylistNamedByTypingIsSavedUnderThatName) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PresenterWindow()) << "no window on the display";
  EXPECT_EQ(AskUntil(window, 125, 2), 2) << "the card's songs are the list";
  Settled("1-player");

  HWND name = OpenSaveAs(window);
  ASSERT_NE(name, nullptr) << "Save Playlist As opened";
  Settled("2-save-as");
  // The proposed name is selected: what is typed takes its place, and Backspace takes back.
  const std::string typed = "Road Trip Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac";  // Road Trip Café 日本
  Type(typed + "x");
  Keys({"BackSpace"});
  const std::u16string wanted = zb::FromUtf8(typed);
  EXPECT_EQ(ReadUntil([&] { return TextOf(name) == wanted ? 1 : 0; }, [](LRESULT v) { return v == 1; }), 1)
      << zb::ToUtf8(TextOf(name));
  Settled("3-typed");

  Keys({"Return"});
  const fs::path saved = device.Host("My Documents") / (typed + ".m3u");
  const std::vector<std::string> entries = {"\\Storage Card\\Music\\spring.mp3", std::string("Kana - ") + kSpring,
                                            "\\Storage Card\\Music\\summer.mp3", std::string("Kana - ") + kSummer};
  std::string bytes;
  std::u16string list;
  auto whole = [&] {
    std::ifstream in(saved, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    list.clear();
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      list.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
    for (const std::string& entry : entries)
      if (list.find(zb::FromUtf8(entry)) == std::u16string::npos) return false;
    return true;
  };
  // The file is there before all of it is written: it is read once it holds the last entry.
  ReadUntil([&] { return LRESULT{whole()}; }, [](LRESULT done) { return done != 0; });
  ASSERT_TRUE(fs::exists(saved)) << "saved in the documents folder a new device has";
  // Japanese titles are kept whole: the list is written in UTF-16 with its mark.
  ASSERT_TRUE(bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes.compare(0, 2, "\xFF\xFE") == 0) << bytes;
  for (const std::string& entry : entries) EXPECT_NE(list.find(zb::FromUtf8(entry)), std::u16string::npos) << entry;
  Settled("4-saved");
  EXPECT_EQ(player.Stop(), 0);
}

// A save that cannot be written (a folder already has the name the typed one is written under)
// is not passed over in silence.
TEST_P(TextOnScreen, ASaveThatFailsSaysSoOnScreen) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  fs::create_directories(device.Host("My Documents") / "Taken.m3u");
  zb::wm::ClearShownMessageBoxes();
  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PresenterWindow()) << "no window on the display";
  HWND name = OpenSaveAs(window);
  ASSERT_NE(name, nullptr) << "Save Playlist As opened";
  Type("Taken");
  EXPECT_EQ(ReadUntil([&] { return TextOf(name) == u"Taken" ? 1 : 0; }, [](LRESULT v) { return v == 1; }), 1);
  Keys({"Return"});
  HWND box = nullptr;
  for (const Deadline deadline; !deadline.Passed() && !box;) {
    box = FindWindowW(nullptr, u"Zonbrel");
    if (box && (box == window || !IsWindowVisible(box))) box = nullptr;
    if (!box) RealSleep(100);
  }
  ASSERT_NE(box, nullptr) << "a message came up";
  Settled("5-not-saved");
  Keys({"Return"});
  std::u16string said;
  for (const Deadline deadline; !deadline.Passed() && said.empty();) {
    for (const zb::wm::ShownMessageBox& shown : zb::wm::ShownMessageBoxes())
      if (shown.text.find(u"could not be saved") != std::u16string::npos) said = shown.text;
    if (said.empty()) RealSleep(100);
  }
  EXPECT_EQ(said, u"'\\My Documents\\Taken.m3u' could not be saved: a folder has that name.") << zb::ToUtf8(said);
  EXPECT_TRUE(fs::is_directory(device.Host("My Documents") / "Taken.m3u")) << "the folder is left as it was";
  EXPECT_EQ(player.Stop(), 0);
}

TEST_P(TextOnScreen, TwoJapaneseTitlesOfAsManyCharactersLookDifferent) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  PlayerProcess player({"\\Storage Card\\Music\\spring.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PresenterWindow()) << "no window on the display";
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  const zb::screen::Picture spring = PlayingScreen(Png("6-spring"));
  PlayerProcess open({"\\Storage Card\\Music\\summer.mp3"});
  EXPECT_EQ(open.Wait(kLoadedMachineMs), 0);
  PlayedPastAStatusUpdate(window);
  const zb::screen::Picture summer =
      ScreenShowing(Png("7-summer"), [&](const zb::screen::Picture& p) { return RegionDiffers(spring, p, Title()); });
  EXPECT_TRUE(RegionDiffers(spring, summer, Title())) << "each title shows its own characters";
  EXPECT_EQ(player.Stop(), 0);
}

// An equaliser preset named by typing with a character the device's code page lacks: the presets
// file keeps code-page names, so the name is refused with the reason, the sheet staying open with
// the name; mended, it is saved as typed.
TEST_P(TextOnScreen, APresetNameOutsideTheCodePageIsRefusedWithTheReason) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  zb::wm::ClearShownMessageBoxes();
  PlayerProcess player({});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  const std::optional<std::string> shownOn = PresenterWindow();
  ASSERT_TRUE(shownOn) << "no window on the display";
  // The menu, up from Exit past More..., Seek/Resume and Playlist to Equalizer; its menu, down
  // past Enabled, Adjust, Auto-load Presets and Equalizer Presets to Add Equalizer Preset.
  const int k = GetParam().width / 240;
  ASSERT_NO_FATAL_FAILURE(TapOnDisplay(*shownOn, POINT{210 * k, 296 * k}));
  // The menu shown now, once it is another than `before`.
  auto menuAfter = [](HWND before) {
    HWND shown = nullptr;
    ReadUntil(
        [&] {
          const std::vector<HWND> menus = ShownTopLevel(u"ZbPopupMenu");
          shown = menus.size() == 1 && menus[0] != before ? menus[0] : nullptr;
          return reinterpret_cast<LRESULT>(shown);
        },
        [](LRESULT w) { return w != 0; });
    return shown;
  };
  HWND menu = menuAfter(nullptr);
  ASSERT_NE(menu, nullptr) << "the menu opened";
  Keys({"Up", "Up", "Up", "Up", "Up", "Return"});
  ASSERT_NE(menuAfter(menu), nullptr) << "the equaliser's menu opened";
  Keys({"Down", "Down", "Down", "Down", "Down", "Return"});
  HWND sheet = nullptr;
  ReadUntil([&] { return reinterpret_cast<LRESULT>(sheet = FindWindowW(nullptr, u"Add Preset")); }, [](LRESULT w) { return w != 0; });
  ASSERT_NE(sheet, nullptr) << "Add Preset opened";
  HWND name = nullptr;
  ReadUntil([&] { return reinterpret_cast<LRESULT>(name = GetDlgItem(ShownPage(sheet), 1057)); }, [](LRESULT w) { return w != 0; });
  ASSERT_NE(name, nullptr);
  Keys({"End"});
  for (size_t typed = TextOf(name).size(); typed > 0; --typed) Keys({"BackSpace"});
  const std::string typed = "Mein Klang \xc3\xbc \xe5\xa4\x9c";  // Mein Klang ü 夜
  Type(typed);
  EXPECT_EQ(ReadUntil([&] { return TextOf(name) == zb::FromUtf8(typed) ? 1 : 0; }, [](LRESULT v) { return v == 1; }), 1)
      << zb::ToUtf8(TextOf(name));
  Keys({"Return"});
  HWND box = nullptr;
  ReadUntil([&] { return reinterpret_cast<LRESULT>(box = FindWindowW(u"ZbMessageBox", nullptr)); }, [](LRESULT w) { return w != 0; });
  ASSERT_NE(box, nullptr) << "the name is not taken without a word";
  const RECT place = [&] {
    RECT r{};
    GetWindowRect(box, &r);
    return r;
  }();
  ScreenShowing(Png("8-preset-name-refused"), [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, place); });
  Keys({"Return"});
  std::u16string said;
  ReadUntil(
      [&] {
        for (const zb::wm::ShownMessageBox& shown : zb::wm::ShownMessageBoxes()) said = shown.text;
        return static_cast<LRESULT>(!said.empty());
      },
      [](LRESULT v) { return v != 0; });
  EXPECT_NE(said.find(u"\"\u591C\""), std::u16string::npos) << zb::ToUtf8(said);
  EXPECT_NE(said.find(u"code page 1252"), std::u16string::npos) << zb::ToUtf8(said);
  EXPECT_TRUE(IsWindow(sheet)) << "the sheet stays open";
  EXPECT_EQ(zb::ToUtf8(TextOf(name)), typed) << "with the name as typed, to be mended";

  // Mended: the last character and the space before it taken back, the name is saved as typed.
  Keys({"BackSpace", "BackSpace"});
  EXPECT_EQ(ReadUntil([&] { return TextOf(name) == u"Mein Klang \u00FC" ? 1 : 0; }, [](LRESULT v) { return v == 1; }), 1)
      << zb::ToUtf8(TextOf(name));
  Keys({"Return"});
  EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(IsWindow(sheet)); }, [](LRESULT v) { return !v; }), 0)
      << "the mended name is taken";
  EXPECT_EQ(player.Stop(), 0);
  std::ifstream in(device.Host("Program Files/Zonbrel/Presets.EQF"), std::ios::binary);
  const std::string presets((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(presets.find(std::string("Mein Klang \xFC\0", 13)), std::string::npos) << "kept under the name typed";
  EXPECT_EQ(presets.find("Mein Klang \xFC ?"), std::string::npos) << "no name other than typed";
}

INSTANTIATE_TEST_SUITE_P(Screens, TextOnScreen,
                         ::testing::Values(kSmallScreen, kLargeScreen),
                         [](const ::testing::TestParamInfo<NamedScreen>& info) {
                           return std::string("screen_") + std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace zb::testing
