// The playlist dialog's ok in the device's bar, tapped the moment a question over the dialog is
// answered, closes the dialog: the bar takes the tap for the window in front when the tap comes,
// not for the question it showed a moment before. Driven on a real display, the answer's key and
// the tap given in one go, as a quick hand gives them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "playlist_dialog_in_player.h"

namespace zb::testing {
namespace {

constexpr POINT kPlaylistButton{74, 296};  // the built-in skin's, in 240x320 points

class QuestionThenOk : public PlaylistDialogInPlayer, public ::testing::WithParamInterface<PlayerScreen> {
 protected:
  void SetUp() override {
    PlaylistDialogInPlayer::SetUp();
    UseScreen(GetParam());
    MakeCardSong("Alpha.mp3", 5);
    MakeCardSong("Bravo.mp3", 5);
    const DWORD any = 0;
    WriteSetting(u"minimumSizeAudioFile", REG_DWORD, &any, sizeof any);
  }
};

TEST_P(QuestionThenOk, AnOkTappedAsTheQuestionIsAnsweredClosesTheDialog) {
  Start();
  ASSERT_EQ(ReadUntil([this] { return Ask(125); }, [](LRESULT n) { return n == 2; }), 2) << "the scan found the songs";
  const int k = GetParam().width / 240;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Remove All asks first, also of a list already cleared.
    HWND dialog = AskToRemoveAll(POINT{kPlaylistButton.x * k, kPlaylistButton.y * k});
    ASSERT_NE(dialog, nullptr);
    // Return answers Yes, the question's first button; the tap on ok follows it at once.
    std::vector<std::string> args{"xdotool", "key", "--window", shownOn, "Return"};
    POINT ok{};
    ASSERT_TRUE(OkOnBar(&ok));
    const std::vector<std::string> at = OnPresenter(shownOn, ok);
    ASSERT_FALSE(at.empty());
    args.insert(args.end(), at.begin(), at.end());
    args.insert(args.end(), {"click", "1"});
    ASSERT_EQ(RunTool(args).status, 0);
    EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(IsWindow(dialog) && IsWindowVisible(dialog)); },
                        [](LRESULT v) { return v == 0; }),
              0)
        << "the dialog closed";
    EXPECT_EQ(Ask(125), 0) << "Yes cleared the list";
    if (HasFailure()) return;
  }
  Stop();
}

INSTANTIATE_TEST_SUITE_P(Screens, QuestionThenOk, SmallAndLargeScreens(), ScreenTestName<PlayerScreen>);

}  // namespace
}  // namespace zb::testing
