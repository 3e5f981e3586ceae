// The running player's controls after Browse, opened with the list button, is closed with "ok":
// the first tap on a control, made as soon as Browse has gone from the screen, does what the
// control says (play/pause pauses, next goes on, the menu button opens its menu, the list button
// opens Browse again), with a song playing and another queued behind it, from the home list
// and from a level of the library.
#include <string>

#include "browse_on_display.h"

namespace zb::testing {
namespace {

// The built-in skin's controls, in 240x320 points.
constexpr POINT kPlayPause{120, 206}, kNext{180, 206}, kMenuButton{210, 296};

// A control of the skin and what its tap does.
struct Control {
  enum Does { Pauses, GoesOn, OpensMenu, OpensBrowse };
  const char* name;
  POINT at;
  Does does;
};

class BrowseOkInPlayer : public BrowseOnDisplay {
 protected:
  void SetUp() override {
    BrowseOnDisplay::SetUp();
    // Longer than a check waits: songs that ended by themselves would go on and stop as the
    // taps do, and a lost tap would pass for a taken one.
    ASSERT_TRUE(MakeTaggedMp3(device.card() / "first.mp3", 300, "Morning", "Ruby Lane", "1"));
    ASSERT_TRUE(MakeTaggedMp3(device.card() / "second.mp3", 300, "Evening", "Ruby Lane", "2"));
    ScanCard();
    Start({"\\Storage Card\\first.mp3"});
    PlayerProcess enqueue({"/ENQUEUE", "\\Storage Card\\second.mp3"});
    ASSERT_EQ(enqueue.Wait(kLoadedMachineMs), 0);
    ASSERT_EQ(AskUntil(window, 125, 2), 2) << "both songs in the playlist";
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  }
  // Whether the tap on `c` did what the control does.
  bool Acted(const Control& c) {
    switch (c.does) {
      case Control::Pauses: return AskUntil(window, 122, 1) == 1;
      case Control::GoesOn: return AskUntil(window, 123, 1) == 1;  // the second song
      case Control::OpensMenu: return PopupsBecome(1);
      case Control::OpensBrowse: return AwaitWindow(u"Browse") != nullptr;
    }
    return false;
  }

  // ok tapped, and the control tapped as soon as Browse has left the screen, as a user taps.
  void OkThenTap(HWND box, const Control& c) {
    Tap(kTitleOk);
    for (const Deadline deadline; !deadline.Passed() && IsWindow(box) && IsWindowVisible(box);) RealSleep(5);
    ASSERT_FALSE(IsWindow(box) && IsWindowVisible(box)) << "ok closed Browse";
    Tap(c.at);
    EXPECT_TRUE(Acted(c)) << "the tap on " << c.name << " after ok";
  }
};

class BrowseOkThenControl : public BrowseOkInPlayer, public ::testing::WithParamInterface<Control> {};

TEST_P(BrowseOkThenControl, TheFirstTapAfterOkIsTaken) {
  HWND box = OpenBrowse();
  ASSERT_NE(box, nullptr);
  OkThenTap(box, GetParam());
  EXPECT_EQ(player->Stop(), 0);
}

// The same with a level of the library open ("All Music").
TEST_F(BrowseOkInPlayer, TheFirstTapAfterOkFromALevelIsTaken) {
  HWND box = OpenBrowse();
  ASSERT_NE(box, nullptr);
  Keys({"Right"});
  ASSERT_TRUE(TitleBecomes(box, u"Song title")) << "All Music, listed by title";
  ASSERT_TRUE(ShowsRows(box));
  OkThenTap(box, Control{"PlayPause", kPlayPause, Control::Pauses});
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Controls, BrowseOkThenControl,
                         ::testing::Values(Control{"PlayPause", kPlayPause, Control::Pauses},
                                           Control{"Next", kNext, Control::GoesOn},
                                           Control{"Menu", kMenuButton, Control::OpensMenu},
                                           Control{"List", kListButton, Control::OpensBrowse}),
                         [](const ::testing::TestParamInfo<Control>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zb::testing

