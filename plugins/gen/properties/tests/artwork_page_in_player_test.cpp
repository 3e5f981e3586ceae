// End to end under Xvfb: the player with gen_omnia in its folder plays a song whose tag holds a
// red picture of the type "Other"; in Full Screen, after Browse was opened by the list button and
// left, Menu > Current Track... > Media Properties, then the Artwork soft key, shows that picture
// on the Artwork page, captioned, at 240x320 and at 480x640; Done and Done leave the player alone
// in front, and its play/pause takes the next tap. The screens are kept as PNG files for a person
// to look at.
#include <gtest/gtest.h>
#include <windows.h>

#include "device_screen.h"
#include "plugins/gen/testing/gen_core_fixture.h"
#include "device_windows.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The built-in skin's "...", list button and play/pause in 240x320 points.
constexpr POINT kMenuButton{210, 296}, kListButton{73, 296}, kPlayPause{120, 206};

bool Red(uint32_t p) { return ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80; }

int CountRed(const zb::screen::Picture& p) {
  int n = 0;
  for (uint32_t pixel : p.pixels) n += Red(pixel);
  return n;
}

class ArtworkPageInPlayer : public OnXDisplay, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  void SetUp() override {
    UseScreen(device, GetParam());
    fs::create_directories(shots);
    fs::copy_file(GEN_OMNIA_PATH, device.ProgramFile("gen_omnia.dll"), fs::copy_options::overwrite_existing);
    const fs::path card = device.card();
    int status = 0;
    Shell("sox -n -r 22050 -c 1 '" + (card / "tone.wav").string() + "' synth 60 sine 440", &status);
    ASSERT_EQ(status, 0);
    Shell("lame --quiet -b 32 --tt 'Covered' --ta 'Painter' '" + (card / "tone.wav").string() + "' '" +
              (card / "plain.mp3").string() + "'",
          &status);
    ASSERT_EQ(status, 0);
    Shell("ffmpeg -loglevel error -y -f lavfi -i color=c=red:s=96x96 -frames:v 1 '" + (card / "red.jpg").string() + "'",
          &status);
    ASSERT_EQ(status, 0);
    // The picture goes in as the tag's picture of the type "Other" (0).
    const std::string out = Shell("ffmpeg -loglevel error -y -i '" + (card / "plain.mp3").string() + "' -i '" +
                                      (card / "red.jpg").string() +
                                      "' -map 0:a -map 1 -c copy -id3v2_version 3 -metadata:s:v comment=Other '" +
                                      (card / "covered.mp3").string() + "'",
                                  &status);
    ASSERT_EQ(status, 0) << out;
    for (const char* helper : {"tone.wav", "plain.mp3", "red.jpg"}) fs::remove(card / helper);
    KeepClosableWhilePlaying();
  }

  void Tap(POINT at) { ASSERT_TRUE(TapScreen(shownOn, at)); }
  void Key(const char* key) {
    ASSERT_EQ(RunTool({"xdotool", "key", "--window", shownOn, key}).status, 0);
    RealSleep(150);
  }
  // The soft key under a full-screen dialog: the left one or the right one of its menu bar.
  POINT SoftKey(bool right) const {
    const int k = GetParam().width / 240;
    return POINT{(right ? 180 : 60) * k, GetParam().height - 13 * k};
  }
  static HWND WaitForDialog(const char16_t* title) {
    for (int waited = 0; waited < 10000; waited += 100) {
      HWND dialog = FindWindowW(nullptr, title);
      if (dialog && IsWindowVisible(dialog) && GetDlgItem(dialog, 1000)) return dialog;
      RealSleep(100);
    }
    return nullptr;
  }
  // The visible top-level window of that title once it shows (`shown`) or once none does.
  static HWND WaitForWindow(const char16_t* title, bool shown) {
    auto visible = [title] {
      HWND w = FindWindowW(nullptr, title);
      return w && IsWindowVisible(w) ? w : nullptr;
    };
    for (int waited = 0; waited < 10000 && (visible() != nullptr) != shown; waited += 100) RealSleep(100);
    return visible();
  }
  static bool Closed(HWND dialog) {
    for (int waited = 0; waited < 10000 && IsWindow(dialog); waited += 100) RealSleep(100);
    return !IsWindow(dialog);
  }
  static int Popups() { return zb::testing::CountOfClass(u"ZbPopupMenu"); }
  void WaitForPopups(int n) {
    for (int waited = 0; waited < 5000 && Popups() < n; waited += 100) RealSleep(100);
    ASSERT_EQ(Popups(), n);
  }
  std::string Png(const std::string& what) const {
    return (shots / ("artwork-page-" + what + "-" + SizeName(GetParam()) + ".png")).string();
  }
  void Shot(const std::string& what) { KeepScreen(Png(what)); }

  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "properties";
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::string shownOn;
};

TEST_P(ArtworkPageInPlayer, ShowsThePictureOfTheTypeOther) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  PlayerProcess player({"\\Storage Card\\covered.mp3"});
  HWND window = ShownPlayerWindow(&shownOn);
  ASSERT_NE(window, nullptr) << "no player on the display";
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  const int k = GetParam().width / 240;

  // Menu > Full Screen, then Browse by the list button and back.
  Tap(POINT{kMenuButton.x * k, kMenuButton.y * k});
  ASSERT_NO_FATAL_FAILURE(WaitForPopups(1));
  Key("Down");
  Key("Return");
  auto barShown = [] { return static_cast<LRESULT>(IsWindowVisible(FindWindowW(u"HHTaskBar", nullptr))); };
  ASSERT_EQ(ReadUntil(barShown, [](LRESULT v) { return !v; }), 0) << "Full Screen hid the device's bar";
  Tap(POINT{kListButton.x * k, kListButton.y * k});
  HWND browse = WaitForWindow(u"Browse", true);
  ASSERT_NE(browse, nullptr) << "the list button opened Browse";
  Tap(SoftKey(false));
  ASSERT_EQ(WaitForWindow(u"Browse", false), nullptr) << "Back left Browse";

  // Menu > Current Track... > Media Properties, by the menu button and the d-pad.
  Tap(POINT{kMenuButton.x * k, kMenuButton.y * k});
  ASSERT_NO_FATAL_FAILURE(WaitForPopups(1));
  for (int i = 0; i < 3; ++i) Key("Down");  // Full Screen, Browse..., Current Track...
  Key("Return");
  ASSERT_NO_FATAL_FAILURE(WaitForPopups(1));
  for (int i = 0; i < 2; ++i) Key("Down");  // Stop, Media Properties
  Key("Return");
  HWND tags = WaitForDialog(u"Tags");
  ASSERT_NE(tags, nullptr) << "Media Properties opened the Tags page";

  Tap(SoftKey(true));
  HWND artwork = WaitForDialog(u"Artwork");
  ASSERT_NE(artwork, nullptr) << "the Artwork soft key opened the Artwork page";
  const zb::screen::Picture shown =
      ScreenShowing(Png("shown"), [k](const zb::screen::Picture& p) { return CountRed(p) >= 1000 * k * k; });
  EXPECT_GE(CountRed(shown), 1000 * k * k) << "the picture itself, not only its caption";

  Tap(SoftKey(false));
  EXPECT_TRUE(Closed(artwork)) << "Done closed the Artwork page";
  Tap(SoftKey(false));
  EXPECT_TRUE(Closed(tags)) << "and the Tags page";
  Shot("done");
  EXPECT_EQ(WaitForWindow(u"Browse", false), nullptr) << "Browse stays hidden behind the player";
  EXPECT_FALSE(barShown()) << "the player is still in Full Screen";
  Tap(POINT{kPlayPause.x * k, kPlayPause.y * k});
  EXPECT_EQ(AskUntil(window, 122, 1), 1) << "the player took the tap on play/pause and paused";
  EXPECT_EQ(player.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, ArtworkPageInPlayer, ::testing::Values(ScreenSize{240, 320}, ScreenSize{480, 640}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) { return SizeName(info.param); });

}  // namespace
}  // namespace zb::testing
