// The box that says the storage card is out, in the running player on a display, at 240x320 and
// 480x640, upright and turned: it shows while the card is out, and once the card is back it goes
// by itself, as the song it cut short plays on: what it says is no longer true. The screens are
// kept for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device/text.h"
#include "gwes/dialogs/message_box.h"
#include "product_device.h"
#include "screen_turn.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

class CardBoxOnScreen : public OnXDisplay, public ::testing::WithParamInterface<TurnedScreen> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const NamedScreen& s = GetParam().screen;
    device.WriteProfile(ScreenProfile(s.width, s.height, s.dpi));
    fs::create_directories(shots);
    KeepClosableWhilePlaying();
    zb::wm::ClearShownMessageBoxes();
  }
  std::string Png(const std::string& what) const { return (shots / (std::string(GetParam().name) + "-" + what + ".png")).string(); }
  static HWND ShownBox() {
    HWND box = FindWindowW(u"ZbMessageBox", nullptr);
    return box && IsWindowVisible(box) ? box : nullptr;
  }
  static RECT RectOf(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }
  LRESULT Ask(HWND window, WORD query) { return SendMessageW(window, 1428, query, 3); }

  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "card-box";
  FolderBesideDevice aside{device, "aside"};  // the whole song, and the card while it is out
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(CardBoxOnScreen, TheBoxThatSaysTheCardIsOutGoesOnceTheCardIsBack) {
  const fs::path whole = aside.path() / "Song.mp3", music = device.card() / "Music";
  ASSERT_TRUE(MakeMp3(whole, 30));
  fs::create_directories(music);
  fs::copy_file(whole, music / "Song.mp3");
  PlayerProcess player({"\\Storage Card\\Music\\Song.mp3"});
  std::string shownOn;
  HWND window = ShownPlayerWindow(&shownOn);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  const NamedScreen& s = GetParam().screen;
  if (GetParam().orientation != DMDO_0) {
    ASSERT_NO_FATAL_FAILURE(TurnScreenUnder(window, GetParam().orientation, s.height));
  }

  // The card taken out while the song plays: its reads give out, as a file cut to nothing under
  // the open handle gives them out here.
  const fs::path away = aside.path() / "card";
  fs::rename(device.card(), away);
  fs::resize_file(away / "Music" / "Song.mp3", 0);
  HWND box = nullptr;
  ReadUntil([&] { return reinterpret_cast<LRESULT>(box = ShownBox()); }, [](LRESULT w) { return w != 0; });
  ASSERT_NE(box, nullptr) << "the player says the card is out";
  const RECT place = RectOf(box);
  EXPECT_GE(place.left, 0);
  EXPECT_LE(place.right, GetSystemMetrics(SM_CXSCREEN)) << "the box stands whole on the screen";
  EXPECT_LE(place.bottom, GetSystemMetrics(SM_CYSCREEN));
  const zb::screen::Picture out =
      ScreenShowing(Png("1-card-out"), [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, place); });
  EXPECT_EQ(Ask(window, 121), 0) << "play stopped";

  // The card is back: the song goes on, and the box goes without a tap.
  fs::copy_file(whole, away / "Music" / "Song.mp3", fs::copy_options::overwrite_existing);
  fs::rename(away, device.card());
  EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(IsWindow(box) && IsWindowVisible(box)); },
                      [](LRESULT shown) { return !shown; }),
            0)
      << "the box still says the card is out";
  EXPECT_EQ(AskUntil(window, 121, 1), 1) << "the song plays on with the card back";
  EXPECT_EQ(ShownBox(), nullptr);
  ScreenShowing(Png("2-card-back"), [&](const zb::screen::Picture& p) { return RegionDiffers(out, p, place); });

  int said = 0;
  for (const auto& shown : zb::wm::ShownMessageBoxes()) {
    if (shown.caption != u"Zonbrel") continue;
    ++said;
    EXPECT_NE(shown.text.find(u"Storage Card is not in the device"), std::u16string::npos) << zb::ToUtf8(shown.text);
  }
  EXPECT_EQ(said, 1) << "said once";
  EXPECT_EQ(player.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, CardBoxOnScreen, ScreensUprightAndTurned(), ScreenTestName<TurnedScreen>);

}  // namespace
}  // namespace zb::testing
