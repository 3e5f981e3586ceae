// The running player with the small album art on and a box of its left open while a song ends:
// the song's end, the art's threads and other programs' sends all meet inside the box's loop.
// What a user can tell: whether the player answers another program throughout,
// whether Cancel closes the box, and whether the next song plays.
#pragma once
#include <filesystem>
#include <string>

#include "album_art_offline.h"
#include "browse_on_display.h"

namespace zb::testing {

// The built-in skin's visualisation and menu buttons, in 240x320 points.
constexpr POINT kVisButton{166, 296}, kMenuButton{212, 296};
constexpr int kFirstSongSeconds = 21;
// A frozen player never answers; a working one answers at once, even while a box is open. The
// bound is what a sanitized player on a loaded machine may take, not a speed goal.
constexpr UINT kAnswerMs = 5000;

class BoxAtSongEnd : public BrowseOnDisplay {
 protected:
  void SetUp() override {
    BrowseOnDisplay::SetUp();
    const std::filesystem::path music = device.card() / "Music";
    std::filesystem::create_directories(music);
    ASSERT_TRUE(MakeMp3(music / "First.mp3", kFirstSongSeconds, {"--tt", "First Song"}));
    ASSERT_TRUE(MakeMp3(music / "Second.mp3", 120, {"--tt", "Second Song"}));
    InstallAlbumArtOffline(device);
  }

  // The first song playing with the second queued behind it, and the small album art shown.
  void PlayWithSmallArt() {
    ASSERT_NO_FATAL_FAILURE(Start({"\\Storage Card\\Music\\First.mp3"}));
    PlayerProcess enqueue({"/ENQUEUE", "\\Storage Card\\Music\\Second.mp3"});
    ASSERT_EQ(enqueue.Wait(kLoadedMachineMs), 0);
    ASSERT_EQ(AskUntil(window, 125, 2), 2);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
    Tap(kVisButton);
    ASSERT_EQ(ReadUntil([this] { return SendMessageW(window, 1428, 2 << 16 | 126, 3); }, [](LRESULT v) { return v == 1; }),
              1)
        << "the album art's module is loaded";
  }

  // A remote command as another program sends it, given kAnswerMs to answer.
  bool Ask(WORD command, WORD argument, LRESULT* answer) {
    DWORD_PTR result = 0;
    const bool answered =
        SendMessageTimeoutW(window, 1428, MAKELONG(command, argument), 3, SMTO_ABORTIFHUNG, kAnswerMs, &result) != 0;
    if (answered && answer) *answer = static_cast<LRESULT>(result);
    return answered;
  }
  // The player answers 1428/100, now and each time until `done` holds.
  template <class Done>
  ::testing::AssertionResult AnswersUntil(Done done, const std::string& what) {
    for (const Deadline deadline; !deadline.Passed(); RealSleep(100)) {
      LRESULT version = 0;
      if (!Ask(100, 0, &version) || version != 351)
        return ::testing::AssertionFailure() << "1428/100 went unanswered for " << kAnswerMs << " ms " << what;
      if (done()) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "never came: " << what;
  }

  // With `box` open: the first song ends (moved near its end, as a remote does, when the walk
  // there was slow) and the next one starts, the player answering throughout; then `cancel`
  // closes the box and the next song plays. A player that stopped answering stays so: the walk
  // ends there, and the player is killed with the test.
  void SongEndsUnder(HWND box, const std::vector<std::string>& cancel) {
    LRESULT at = 0;
    ASSERT_TRUE(Ask(105, 0, &at)) << "the position";
    if (at < (kFirstSongSeconds - 5) * 1000) {
      ASSERT_TRUE(Ask(101, kFirstSongSeconds - 4, nullptr)) << "the seek";
    }
    ASSERT_TRUE(AnswersUntil(
        [this] {
          LRESULT index = 0;
          return Ask(123, 0, &index) && index == 1;
        },
        "while the song ended under the open box"));
    const Deadline settle(3000);
    ASSERT_TRUE(AnswersUntil([&] { return settle.Passed(); }, "after the song's end, the box still open"));
    ASSERT_TRUE(IsWindow(box)) << "the box stayed open throughout";
    Keys(cancel);
    EXPECT_TRUE(Gone(box)) << "Cancel closes the box";
    EXPECT_EQ(AskUntil(window, 123, 1), 1) << "the second song";
    EXPECT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  }
};

}  // namespace zb::testing
