// The running player's controls after Browse, opened with the list button, is closed with "ok":
// the first tap on a control, made as soon as Browse has gone from the screen, does what the
// control says (play/pause pauses, next goes on, the menu button opens its menu, the list button
// opens Browse again), with a song playing and another queued behind it, from the home list
// and from a level of the library. Also as a finger taps, at 240x320 and 480x640: held a moment
// and drifting a pixel before the lift, on ok or with Escape (Back) closing Browse; and with ok
// tapped a second time once Browse has gone, as a finger taps again when the box seems slow.
#include <ostream>
#include <string>
#include <vector>

#include "browse_on_display.h"
#include "gwes/controls/ctl_common.h"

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

// A screen and the way Browse is closed.
struct FingerCase {
  const char* name;
  NamedScreen screen;
  bool escape;  // Back (Escape) at the home list instead of ok
};
void PrintTo(const FingerCase& c, std::ostream* out) { *out << c.name; }

class BrowseOkByFinger : public BrowseOkInPlayer, public ::testing::WithParamInterface<FingerCase> {
 protected:
  void SetUp() override {
    const NamedScreen& s = GetParam().screen;
    device.WriteProfile(ScreenProfile(s.width, s.height, s.dpi));
    BrowseOkInPlayer::SetUp();
  }
  POINT On(POINT p) const { return POINT{p.x * GetParam().screen.width / 240, p.y * GetParam().screen.width / 240}; }
  // A finger's tap on the presenter's window: pressed for a moment, a pixel of drift, then lifted.
  void FingerTap(POINT at) {
    std::vector<std::string> press = OnPresenter(shownOn, On(at));
    ASSERT_FALSE(press.empty()) << "the presenter's size";
    std::vector<std::string> drift = press;
    drift[3] = std::to_string(std::stoi(drift[3]) + 1);
    drift[4] = std::to_string(std::stoi(drift[4]) + 1);
    std::vector<std::string> args{"xdotool"};
    args.insert(args.end(), press.begin(), press.end());
    args.insert(args.end(), {"mousedown", "1", "sleep", "0.08"});
    args.insert(args.end(), drift.begin(), drift.end());
    args.insert(args.end(), {"sleep", "0.03", "mouseup", "1"});
    ASSERT_EQ(RunTool(args).status, 0);
  }
};

TEST_P(BrowseOkByFinger, TheFirstTapAfterClosingIsTaken) {
  Tap(On(kListButton));
  HWND box = AwaitWindow(u"Browse");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(ShowsRows(box));
  if (GetParam().escape) {
    Keys({"Escape"});
  } else {
    FingerTap(kTitleOk);
  }
  ASSERT_TRUE(Gone(box)) << "Browse closed";
  FingerTap(kPlayPause);
  EXPECT_EQ(AskUntil(window, 122, 1), 1) << "the tap on play/pause after Browse paused";
  FingerTap(kNext);
  EXPECT_EQ(AskUntil(window, 123, 1), 1) << "and the next tap went on to the second song";
  EXPECT_EQ(player->Stop(), 0);
}

// ok tapped, and its place tapped again once Browse has gone and the bar has drawn itself
// without the box. Nothing on the bar takes that tap (the player's notification icon keeps its
// place left of the box, and its bubble, which would hold the stylus, stays closed), so the tap
// after it, on play/pause, pauses.
class BrowseOkTappedTwice : public BrowseOkInPlayer, public ::testing::WithParamInterface<NamedScreen> {
 protected:
  void SetUp() override {
    device.WriteProfile(ScreenProfile(GetParam().width, GetParam().height, GetParam().dpi));
    BrowseOkInPlayer::SetUp();
  }
  // The ok box's place on the bar.
  static RECT OkPlace() {
    RECT bar{};
    GetWindowRect(FindWindowW(u"HHTaskBar", nullptr), &bar);
    return zb::wm::TitleOkBox(bar);
  }
};

TEST_P(BrowseOkTappedTwice, TheTapAfterTheSecondIsTaken) {
  Tap(OnSkin(kListButton));
  HWND box = AwaitWindow(u"Browse");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(ShowsRows(box));
  // The bar drawn with ok in its place.
  const zb::screen::Picture withOk =
      ScreenShowing("", [](const zb::screen::Picture& p) { return !NothingWrittenIn(p, OkPlace()); });
  Tap(OnSkin(kTitleOk));
  ASSERT_TRUE(Gone(box)) << "ok closed Browse";
  const bool redrawn = ReadUntil([&] { return static_cast<LRESULT>(RegionDiffers(withOk, DeviceScreen(), OkPlace())); },
                                 [](LRESULT changed) { return changed != 0; }) != 0;
  ASSERT_TRUE(redrawn) << "the bar drew itself without ok";
  Tap(OnSkin(kTitleOk));
  Tap(OnSkin(kPlayPause));
  EXPECT_EQ(AskUntil(window, 122, 1), 1) << "the tap on play/pause after the second tap on ok's place paused";
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, BrowseOkTappedTwice, ::testing::Values(kSmallScreen, kLargeScreen),
                         ScreenTestName<NamedScreen>);

INSTANTIATE_TEST_SUITE_P(Screens, BrowseOkByFinger,
                         ::testing::Values(FingerCase{"Ok240x320", kSmallScreen, false},
                                           FingerCase{"Ok480x640", kLargeScreen, false},
                                           FingerCase{"Escape240x320", kSmallScreen, true},
                                           FingerCase{"Escape480x640", kLargeScreen, true}),
                         [](const ::testing::TestParamInfo<FingerCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Controls, BrowseOkThenControl,
                         ::testing::Values(Control{"PlayPause", kPlayPause, Control::Pauses},
                                           Control{"Next", kNext, Control::GoesOn},
                                           Control{"Menu", kMenuButton, Control::OpensMenu},
                                           Control{"List", kListButton, Control::OpensBrowse}),
                         [](const ::testing::TestParamInfo<Control>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zb::testing

