// Stop while the album-art view renders, as a user stops the player: by a hardware key, by a tap on
// the skin's menu, and by another program's command, each many times in a row with a song playing
// and the equaliser's panel open in front of the small view (the skin painted behind the art then
// draws the panel too). The player answers after every Stop. Headless, at 240x320.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "album_art_offline.h"
#include "answering_player.h"
#include "device_screen.h"
#include "gwes/input/input.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The built-in skin's buttons at 240x320: the visualisation, the equaliser and the menu.
constexpr POINT kVisButton{166, 296}, kEqButton{28, 296}, kSkinMenuButton{212, 296};
// The row of the back, play and next buttons, which the panel covers when it opens.
constexpr RECT kTransportRow{0, 178, 240, 234};
// The skin's menu: Full Screen, Current Track..., then Stop (Play while nothing plays), in rows
// of 22 pixels below a 2-pixel edge.
constexpr int kStopRowMiddle = 2 + 2 * 22 + 11;
constexpr int kRounds = 8;

void TapAt(POINT at) {
  zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y});
  zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y});
}

HWND ShownMenu() { return FindWindowW(u"ZbPopupMenu", nullptr); }

class StopUnderView : public AnsweringPlayerTest<> {
 protected:
  void SetUp() override {
    fs::create_directories(device.Host("Music"));
    ASSERT_TRUE(MakeMp3(device.Host("Music/Long.mp3"), 300, {"--tt", "Long Song"}));
    InstallAlbumArtOffline(device);
    KeepClosableWhilePlaying();
  }

  bool AnswersAtLeast(WORD query, LRESULT least) {
    return AnswersUntil(query, [least](LRESULT v) { return v >= least; });
  }
};

TEST_F(StopUnderView, StopByAKeyATapOrAnotherProgramWhileTheArtRendersLeavesThePlayerAnswering) {
  player = std::make_unique<PlayerProcess>(std::vector<std::string>{"\\Music\\Long.mp3"});
  window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(AnswersUntil(121, 1)) << "playing";
  // The small album-art view, then the equaliser's panel in front of it.
  TapAt(kVisButton);
  ASSERT_TRUE(AnswersUntil(126, 1, 2)) << "the album-art module is loaded";
  const zb::screen::Picture before = DeviceScreen();
  TapAt(kEqButton);
  ASSERT_TRUE(RegionDiffers(
      before, ScreenWhere([&](const zb::screen::Picture& now) { return RegionDiffers(before, now, kTransportRow); }),
      kTransportRow))
      << "the equaliser's panel opened";

  const struct {
    const char* how;
    std::function<void()> stop;
  } kStops[] = {
      {"the S key", [] {
         zb::input::Deliver({zb::input::Kind::KeyDown, 0, 0, 'S'});
         zb::input::Deliver({zb::input::Kind::KeyUp, 0, 0, 'S'});
       }},
      {"a tap on the menu's Stop", [] {
         TapAt(kSkinMenuButton);
         if (!ReadUntil([] { return reinterpret_cast<LRESULT>(ShownMenu()); }, [](LRESULT w) { return w != 0; }))
           return;
         RECT menu{};
         GetWindowRect(ShownMenu(), &menu);
         TapAt(POINT{(menu.left + menu.right) / 2, menu.top + kStopRowMiddle});
       }},
      {"another program's Stop", [this] { Command(4); }},
  };
  bool playing = true;
  for (const auto& way : kStops) {
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(::testing::Message() << way.how << ", round " << round + 1);
      if (!playing) Command(2);  // Play
      playing = true;
      ASSERT_TRUE(AnswersUntil(121, 1)) << "playing";
      ASSERT_TRUE(AnswersUntil(126, 1, 2)) << "the album-art module is back with the song";
      // Half a second of the song: the view has drawn a few frames.
      ASSERT_TRUE(AnswersAtLeast(105, 500)) << "the song goes on";
      way.stop();
      ASSERT_TRUE(AnswersUntil(121, 0)) << "stopped, and the player answers";
      playing = false;
      ASSERT_EQ(ReadUntil([] { return reinterpret_cast<LRESULT>(ShownMenu()); }, [](LRESULT w) { return w == 0; }), 0)
          << "no menu left open";
    }
  }
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
