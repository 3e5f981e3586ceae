// Every way a user moves the player on while a visualisation module renders: Pause, Next,
// Previous, Stop and Play, a change of view and a turn of the screen, each several times in a row
// with a song of minutes playing, then Exit, for the album-art view, an effect and an example
// module. The player answers after every one and ends within its bound; a wait for another thread
// under a section that thread takes ends the player at once instead of freezing it now and then.
// Headless, at 240x320.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <winuser_display.h>

#include "album_art_offline.h"
#include "answering_player.h"
#include "gwes/input/input.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"
#include "testing/screen_turn.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr POINT kViewStepButton{166, 296};
constexpr int kMovesInARow = 4;

// Modules of vis_omnia: the album-art view first, then the effects, then the examples.
constexpr struct {
  const char* name;
  DWORD index;
} kRenderingModules[] = {{"album art", 0}, {"the first effect", 1}, {"the last example", 10}};

class TransportUnderView : public AnsweringPlayerTest<::testing::TestWithParam<int>> {
 protected:
  void SetUp() override {
    fs::create_directories(device.Host("Music"));
    for (const char* name : {"First", "Second"})
      ASSERT_TRUE(MakeMp3(device.Host(std::string("Music/") + name + ".mp3"), 300, {"--tt", std::string(name) + " Song"}));
    InstallAlbumArtOffline(device);
    KeepClosableWhilePlaying();
    const DWORD index = kRenderingModules[GetParam()].index;
    WriteSetting(u"PluginIndex", REG_DWORD, &index, sizeof index);
  }

  // Playing, the module in the view, and a few of its frames drawn.
  void Rendering() {
    ASSERT_TRUE(AnswersUntil(121, 1)) << "playing";
    ASSERT_TRUE(AnswersUntil(126, 1, 2)) << "the module is loaded";
    LRESULT from = 0;
    ASSERT_TRUE(Answer(105, &from));
    ASSERT_TRUE(AnswersUntil(105, [from](LRESULT at) { return at >= from + 400; })) << "the song goes on";
  }
};

TEST_P(TransportUnderView, EveryMoveWhileTheModuleRendersLeavesThePlayerAnsweringAndExitEndsIt) {
  player = std::make_unique<PlayerProcess>(std::vector<std::string>{"\\Music\\First.mp3"});
  window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(AnswersUntil(121, 1)) << "playing";
  PlayerProcess queue({"/ENQUEUE", "\\Music\\Second.mp3"});
  ASSERT_EQ(queue.Wait(kLoadedMachineMs), 0);
  // The view steps from the spectrum to the module.
  for (const Deadline deadline; !deadline.Passed();) {
    LRESULT loaded = 0;
    ASSERT_TRUE(Answer(126, &loaded, 2));
    if (loaded == 1) break;
    zb::input::Deliver({zb::input::Kind::StylusDown, kViewStepButton.x, kViewStepButton.y});
    zb::input::Deliver({zb::input::Kind::StylusUp, kViewStepButton.x, kViewStepButton.y});
    RealSleep(500);
  }
  const struct {
    const char* how;
    std::function<void()> move;
  } kMoves[] = {
      {"Pause and its end", [this] {
         Command(3);
         ASSERT_TRUE(AnswersUntil(122, 1)) << "paused";
         Command(3);
         ASSERT_TRUE(AnswersUntil(122, 0)) << "playing again";
       }},
      {"Next", [this] { Command(19); }},
      {"Previous", [this] { Command(20); }},
      {"Stop, then Play", [this] {
         Command(4);
         ASSERT_TRUE(AnswersUntil(121, 0)) << "stopped";
         Command(2);
       }},
      {"a turn of the screen and back", [] {
         ASSERT_EQ(TurnScreen(DMDO_90), DISP_CHANGE_SUCCESSFUL);
         ASSERT_EQ(TurnScreen(DMDO_0), DISP_CHANGE_SUCCESSFUL);
       }},
  };
  for (const auto& move : kMoves) {
    for (int round = 0; round < kMovesInARow; ++round) {
      SCOPED_TRACE(::testing::Message() << move.how << ", round " << round + 1);
      ASSERT_NO_FATAL_FAILURE(Rendering());
      move.move();
      ASSERT_NO_FATAL_FAILURE(Rendering()) << "the player answers and plays on";
    }
  }
  ASSERT_NO_FATAL_FAILURE(Rendering());
  EXPECT_EQ(player->Stop(), 0) << "Exit while the module renders";
}

INSTANTIATE_TEST_SUITE_P(Modules, TransportUnderView, ::testing::Range(0, static_cast<int>(std::size(kRenderingModules))),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = kRenderingModules[info.param].name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace zb::testing
