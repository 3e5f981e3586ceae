// The real player's main view when the user chooses another playlist in the playlist dialog's
// chooser: a song of list A playing while list B is chosen is not entry 1 of B ("1 of 4"); once
// stopped, the view shows B's entry with B's artist and album, as when B's song plays; a cleared
// list leaves neither a title nor the tags of the song before; and a list chosen while stopped
// shows its own entry's tags; the list chosen plays from its first entry once the song before
// ends or the user steps on. At 240x320 and 480x640,
// with the screens kept for a person.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "playlist_dialog_in_player.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The built-in skin's, in 240x320 points.
constexpr POINT kListButton{74, 296};
constexpr RECT kTitle{8, 30, 232, 50}, kTags{8, 52, 232, 84}, kIndexOfCount{10, 124, 166, 138};
// The time's digits and the play/pause button.
constexpr RECT kTime{20, 92, 170, 122}, kPlayPause{94, 180, 146, 232};
// The chooser's entries: Local Content, then the saved playlists by name.
constexpr int kListA = 2, kListB = 3;

class NowPlayingLists : public PlaylistDialogInPlayer, public ::testing::WithParamInterface<PlayerScreen> {
 protected:
  void SetUp() override {
    PlaylistDialogInPlayer::SetUp();
    UseScreen(GetParam());
    const fs::path music = device.card() / "Music";
    fs::create_directories(music);
    std::string a, b;
    // The first song of each list plays on while the test chooses, stops and looks: long enough
    // that it never ends first and moves the list on, however slow the machine.
    for (int i = 1; i <= 3; ++i) {
      const std::string name = "A" + std::to_string(i) + ".mp3";
      ASSERT_TRUE(MakeTaggedMp3(music / name, i == 1 ? 180 : 5, "Alpha " + std::to_string(i), "Ann Alder", std::to_string(i)));
      a += "Music\\" + name + "\r\n";
    }
    for (int i = 1; i <= 4; ++i) {
      const std::string name = "B" + std::to_string(i) + ".mp3";
      ASSERT_TRUE(MakeTaggedMp3(music / name, i == 1 ? 60 : 5, "Bravo " + std::to_string(i), "Bob Birch", std::to_string(i)));
      b += "Music\\" + name + "\r\n";
    }
    WriteBytes(device.card() / "ListA.m3u", std::vector<BYTE>(a.begin(), a.end()));
    WriteBytes(device.card() / "ListB.m3u", std::vector<BYTE>(b.begin(), b.end()));
    // The short songs are smaller than the files the library lists by default.
    const DWORD any = 0;
    WriteSetting(u"minimumSizeAudioFile", REG_DWORD, &any, sizeof any);
    // The title stands still, so that what it shows can be looked at.
    const DWORD still = 0;
    WriteSetting(u"scrollTitle", REG_DWORD, &still, sizeof still);
    KeepClosableWhilePlaying();
  }
  int K() const { return GetParam().width / 240; }
  RECT On(RECT r) const { return RECT{r.left * K(), r.top * K(), r.right * K(), r.bottom * K()}; }
  // The list button opens the playlist dialog; the chooser's entry `entry` is taken with the
  // keys; the dialog's ok closes it.
  void ChooseList(int entry) {
    Tap(POINT{kListButton.x * K(), kListButton.y * K()});
    HWND dialog = Await(u"Playlist", 1002);
    ASSERT_NE(dialog, nullptr);
    HWND chooser = GetDlgItem(dialog, 1070);
    ASSERT_NE(chooser, nullptr);
    // A tap before the dialog is in front and shown would fall on the window beneath.
    ASSERT_EQ(ReadUntil(
                  [&] {
                    return static_cast<LRESULT>(GetForegroundWindow() == dialog && IsWindowVisible(dialog) &&
                                                IsWindowVisible(chooser));
                  },
                  [](LRESULT v) { return v != 0; }),
              1)
        << "the dialog is in front with its chooser";
    ChooseFromMenu([&] { TapWindow(chooser, 20); }, entry);
    TapOk();
    ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>(IsWindowVisible(dialog) && IsWindow(dialog)); },
                        [](LRESULT v) { return v == 0; }),
              0)
        << "the dialog closed";
  }
};

TEST_P(NowPlayingLists, ShowTheListChosenAndNothingOfTheSongBefore) {
  Start();
  ASSERT_EQ(ReadUntil([this] { return Ask(125); }, [](LRESULT n) { return n == 7; }), 7) << "the scan found the songs";

  // List A's first song plays; list B is chosen meanwhile.
  ASSERT_NO_FATAL_FAILURE(ChooseList(kListA));
  const RECT time = On(kTime), playPause = On(kPlayPause);
  const RECT count = On(kIndexOfCount);
  // A's first entry with its place in A, stopped.
  const zb::screen::Picture stoppedStart =
      ShotShowing("lists-a-chosen", [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, count); });
  Press(2);  // play
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  ASSERT_EQ(AskUntil(window, 125, 3), 3);
  const RECT tags = On(kTags);
  const zb::screen::Picture playingA =
      ShotShowing("lists-a-playing", [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, tags); });
  ASSERT_NO_FATAL_FAILURE(ChooseList(kListB));
  ASSERT_EQ(AskUntil(window, 125, 4), 4);
  EXPECT_EQ(Ask(121), 1) << "A's song plays on";
  const zb::screen::Picture chosenB = ShotShowing("lists-b-chosen-while-a-plays",
                                                  [&](const zb::screen::Picture& p) { return NothingWrittenIn(p, count); });
  EXPECT_TRUE(NothingWrittenIn(chosenB, count)) << "A's song is no entry of B: no \"1 of 4\"";

  // Stopped: the view shows B's first entry with B's tags, as B's song shows them when it plays.
  Press(4);  // stop
  ASSERT_EQ(AskUntil(window, 121, 0), 0) << "stopped";
  const zb::screen::Picture stoppedB = ShotShowing("lists-b-stopped", [&](const zb::screen::Picture& p) {
    return RegionDiffers(p, playingA, tags) && !NothingWrittenIn(p, tags) && !NothingWrittenIn(p, count);
  });
  EXPECT_TRUE(RegionDiffers(stoppedB, playingA, tags)) << "A's artist and album are gone";
  EXPECT_FALSE(RegionDiffers(stoppedB, stoppedStart, time)) << "B's entry is at its start, not where A's song was";
  EXPECT_FALSE(RegionDiffers(stoppedB, stoppedStart, playPause)) << "the button offers to play";
  Press(2);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "B's song plays";
  const zb::screen::Picture playingB =
      ScreenWhere([&](const zb::screen::Picture& p) { return !RegionDiffers(p, stoppedB, tags); });
  EXPECT_FALSE(RegionDiffers(playingB, stoppedB, tags)) << "the stopped view showed B's artist and album";
  Press(4);  // stop
  ASSERT_EQ(AskUntil(window, 121, 0), 0) << "stopped";

  // Remove All in the dialog's menu, confirmed: no title and no tags of the song before.
  ASSERT_NE(AskToRemoveAll(POINT{kListButton.x * K(), kListButton.y * K()}), nullptr);
  Key("Return");  // Yes, the question's first button
  ASSERT_EQ(AskUntil(window, 125, 0), 0) << "the list was cleared";
  TapOk();
  const RECT title = On(kTitle);
  const zb::screen::Picture cleared = ShotShowing("lists-cleared", [&](const zb::screen::Picture& p) {
    return NothingWrittenIn(p, title) && NothingWrittenIn(p, tags);
  });
  EXPECT_TRUE(NothingWrittenIn(cleared, title)) << "no title of a song the list no longer holds";
  EXPECT_TRUE(NothingWrittenIn(cleared, tags)) << "nor its artist and album";

  // Stopped, list A chosen again: its first entry with A's own artist, though B's song was open.
  ASSERT_NO_FATAL_FAILURE(ChooseList(kListA));
  ASSERT_EQ(AskUntil(window, 125, 3), 3);
  const zb::screen::Picture stoppedA = ShotShowing(
      "lists-a-chosen-while-stopped", [&](const zb::screen::Picture& p) { return !RegionDiffers(p, playingA, tags); });
  EXPECT_FALSE(RegionDiffers(stoppedA, playingA, tags)) << "A's first entry shows with A's artist";
  EXPECT_FALSE(NothingWrittenIn(stoppedA, count)) << "\"1 of 3\": the entry shown is A's";
  EXPECT_EQ(Ask(121), 0) << "choosing a list plays nothing";
  Stop();
}

// The list chosen while another's song plays starts at its first entry, whether that song ends
// or the user steps on: "1 of 4" follows, not "2 of 4".
TEST_P(NowPlayingLists, AListChosenWhileAnotherPlaysStartsAtItsFirstEntry) {
  Start();
  ASSERT_EQ(ReadUntil([this] { return Ask(125); }, [](LRESULT n) { return n == 7; }), 7) << "the scan found the songs";
  ASSERT_NO_FATAL_FAILURE(ChooseList(kListA));
  Press(2);  // play
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "A's first song plays";
  // The playing song's length (104), to the second, tells the songs apart: A's first is 180 s,
  // B's 60 s, every other 5 s.
  constexpr LRESULT kFirstOfA = 180000, kFirstOfB = 60000;
  auto playingLength = [this] { return Ask(121) ? (Ask(104) + 500) / 1000 * 1000 : 0; };
  ASSERT_EQ(ReadUntil(playingLength, [](LRESULT ms) { return ms == kFirstOfA; }), kFirstOfA);

  ASSERT_NO_FATAL_FAILURE(ChooseList(kListB));
  ASSERT_EQ(AskUntil(window, 125, 4), 4);
  // A's song is taken to its last seconds (the remote seek, 101) and ends by itself.
  SendMessageW(window, 1428, MAKELONG(101, 177), 3);
  EXPECT_EQ(ReadUntil(playingLength, [](LRESULT ms) { return ms != 0 && ms != kFirstOfA; }), kFirstOfB)
      << "after A's song, B's first entry plays";
  EXPECT_EQ(Ask(123), 0) << "B's entry 1";

  ASSERT_NO_FATAL_FAILURE(ChooseList(kListA));
  ASSERT_EQ(AskUntil(window, 125, 3), 3);
  Press(5);  // next, while B's song plays on
  EXPECT_EQ(ReadUntil(playingLength, [](LRESULT ms) { return ms != 0 && ms != kFirstOfB; }), kFirstOfA)
      << "the step after B's song is A's first entry";
  EXPECT_EQ(Ask(123), 0) << "A's entry 1";
  Stop();
}

INSTANTIATE_TEST_SUITE_P(Screens, NowPlayingLists, SmallAndLargeScreens(), ScreenTestName<PlayerScreen>);

}  // namespace
}  // namespace zb::testing
