// The player's notification bubble on a display, used as a user uses it: a tap on the player's
// icon in the navigation bar opens the bubble, which names the song playing ("Now Playing") over
// the transport links; a tap on its Pause pauses the player, on its Next goes to the next song,
// whose title the bubble then shows; a tap outside the bubble or on its icon only closes it. On
// the small and the large screen; the screens are kept as PNG files for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device_screen.h"
#include "gwes/controls/ctl_common.h"
#include "player_process.h"
#include "player_on_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kLinkBlue = 0x000080;  // the bubble's links

class Bubble : public PlayerOnDisplay, public ::testing::WithParamInterface<NamedScreen> {
 protected:
  Bubble() : PlayerOnDisplay("bubble") {}
  void SetUp() override {
    PlayerOnDisplay::SetUp();
    const NamedScreen& s = GetParam();
    device.WriteProfile(ScreenProfile(s.width, s.height, s.dpi));
  }
  LRESULT Ask(WORD query) { return SendMessageW(window, 1428, query, 3); }
  int Scaled(int at96) const { return at96 * GetParam().dpi / 96; }
  // The player's icon on the navigation bar: the first left of the ok box's place, small icons a
  // few pixels apart.
  POINT Icon() {
    RECT bar{};
    EXPECT_TRUE(GetWindowRect(FindWindowW(u"HHTaskBar", nullptr), &bar));
    const int size = GetSystemMetrics(SM_CXSMICON);
    return POINT{zb::wm::TitleOkBox(bar).left - Scaled(4) - Scaled(4) - size / 2, (bar.top + bar.bottom) / 2};
  }
  HWND ShownBubble() {
    HWND bubble = nullptr;
    ReadUntil([&] { return reinterpret_cast<LRESULT>(bubble = FindWindowW(u"SHNotificationBubble", nullptr)); },
              [](LRESULT w) { return w != 0 && IsWindowVisible(reinterpret_cast<HWND>(w)); });
    return bubble && IsWindowVisible(bubble) ? bubble : nullptr;
  }
  bool BubbleGone() {
    return ReadUntil([] { return reinterpret_cast<LRESULT>(FindWindowW(u"SHNotificationBubble", nullptr)); },
                     [](LRESULT w) { return w == 0; }) == 0;
  }
  // The middle of the lowest link drawn in the bubble between `from` and `to` (shares of its
  // width): the transport row's link there, found on the screen as a user finds the word.
  static POINT LinkAt(const zb::screen::Picture& p, RECT bubble, double from, double to) {
    if (p.width < bubble.right || p.height < bubble.bottom || bubble.left < 0 || bubble.top < 0) return POINT{-1, -1};
    const int left = bubble.left + static_cast<int>((bubble.right - bubble.left) * from);
    const int right = bubble.left + static_cast<int>((bubble.right - bubble.left) * to);
    int bottom = -1;
    for (int y = bubble.bottom - 1; y >= bubble.top && bottom < 0; --y)
      for (int x = left; x < right && bottom < 0; ++x)
        if (NearOnScreen(At(p, x, y), kLinkBlue)) bottom = y;
    if (bottom < 0) return POINT{-1, -1};
    long sumX = 0, sumY = 0, n = 0;
    for (int y = bottom, gap = 0; y >= bubble.top && gap < 3; --y) {
      bool any = false;
      for (int x = left; x < right; ++x) {
        if (!NearOnScreen(At(p, x, y), kLinkBlue)) continue;
        any = true;
        sumX += x, sumY += y, ++n;
      }
      gap = any ? 0 : gap + 1;
    }
    return POINT{static_cast<int>(sumX / n), static_cast<int>(sumY / n)};
  }
  void Settled(const std::string& what) { Shot(std::string(GetParam().name) + "-" + what); }
  // The screen once `shows` holds for it: a bubble is visible before it is painted, and the
  // title it names follows the song at the player's next status update.
  template <class Shows>
  zb::screen::Picture ShotOnce(const std::string& what, Shows shows) {
    return ShotShowing(std::string(GetParam().name) + "-" + what, shows);
  }
  // Whether the link between `from` and `to` is drawn whole: found, and where the look before
  // found it (a bubble being painted shows part of a link, whose middle is elsewhere).
  static auto LinkDrawn(RECT bubble, double from, double to) {
    return [bubble, from, to, last = POINT{-1, -1}](const zb::screen::Picture& p) mutable {
      const POINT at = LinkAt(p, bubble, from, to);
      const bool same = at.x >= 0 && at.x == last.x && at.y == last.y;
      last = at;
      return same;
    };
  }
  // The link between `from` and `to` once it is drawn, on the screen kept as `what`.
  POINT ShownLink(const std::string& what, RECT bubble, double from, double to) {
    return LinkAt(ShotOnce(what, LinkDrawn(bubble, from, to)), bubble, from, to);
  }

  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_P(Bubble, TheBubbleNamesTheSongAndItsPauseAndNextDriveThePlayer) {
  CreateDirectoryW(u"\\Music", nullptr);
  ASSERT_TRUE(MakeMp3(device.Host("Music/first.mp3"), 30, {"--tt", "Morning Tune", "--ta", "The Testers"}));
  ASSERT_TRUE(MakeMp3(device.Host("Music/second.mp3"), 30, {"--tt", "Evening Song", "--ta", "The Testers"}));
  ASSERT_NO_FATAL_FAILURE(StartPlayingTwo("\\Music\\first.mp3", "\\Music\\second.mp3"));
  ASSERT_EQ(FindWindowW(u"SHNotificationBubble", nullptr), nullptr) << "the bubble waits in the tray";

  Tap(Icon());
  HWND bubble = ShownBubble();
  ASSERT_NE(bubble, nullptr) << "the icon opened the bubble";
  RECT shown{};
  GetWindowRect(bubble, &shown);
  EXPECT_GE(shown.left, 0);
  EXPECT_LE(shown.right, GetParam().width) << "the bubble fits the screen";
  const zb::screen::Picture first = ShotOnce("1-now-playing-first", LinkDrawn(shown, 0.4, 0.6));
  const POINT pause = LinkAt(first, shown, 0.4, 0.6);
  ASSERT_GE(pause.x, 0) << "the Pause link is on the screen";
  Tap(pause);
  EXPECT_TRUE(BubbleGone()) << "a link closes the bubble";
  EXPECT_EQ(AskUntil(window, 122, 1), 1) << "its Pause paused the player";
  Settled("2-paused");

  Tap(Icon());
  bubble = ShownBubble();
  ASSERT_NE(bubble, nullptr);
  GetWindowRect(bubble, &shown);
  const POINT next = ShownLink("3-bubble-again", shown, 0.8, 1.0);
  ASSERT_GE(next.x, 0) << "the Next link is on the screen";
  Tap(next);
  EXPECT_TRUE(BubbleGone());
  EXPECT_EQ(AskUntil(window, 123, 1), 1) << "its Next went to the second song";

  // The bubble follows the song: the header line shows the new title.
  Tap(Icon());
  bubble = ShownBubble();
  ASSERT_NE(bubble, nullptr);
  RECT again{};
  GetWindowRect(bubble, &again);
  const int header = again.top + GetSystemMetrics(SM_CYCAPTION);
  const RECT title{again.left, header, again.right, header + Scaled(24)};
  const zb::screen::Picture second =
      ShotOnce("4-now-playing-second", [&](const zb::screen::Picture& p) { return RegionDiffers(first, p, title); });
  EXPECT_TRUE(RegionDiffers(first, second, title)) << "the bubble names the second song";

  // A tap outside closes it and does nothing else; so does a tap on its icon.
  const LRESULT playing = Ask(121), index = Ask(123);
  Tap(POINT{GetParam().width / 2, GetParam().height - Scaled(40)});
  EXPECT_TRUE(BubbleGone()) << "a tap outside closed the bubble";
  Tap(Icon());
  ASSERT_NE(ShownBubble(), nullptr);
  Tap(Icon());
  EXPECT_TRUE(BubbleGone()) << "a tap on its icon closed the bubble";
  Settled("5-closed");
  EXPECT_EQ(Ask(121), playing);
  EXPECT_EQ(Ask(123), index) << "the taps that closed it reached nothing else";
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, Bubble,
                         ::testing::Values(kSmallScreen, kLargeScreen),
                         [](const ::testing::TestParamInfo<NamedScreen>& info) { return "s" + std::string(info.param.name); });

}  // namespace
}  // namespace zb::testing
