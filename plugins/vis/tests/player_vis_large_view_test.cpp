// vis_omnia's module view over the classic skin's playlist, in the running player at 240x320 and
// 480x640: while a module shows in the large view the playlist's list gives way to it, and a tap
// there reaches the view (album art beside which the small view steps on; Waterfall, which goes
// full screen) instead of selecting a row no one sees. A skin change while a module fills the
// screen leaves it on the screen, beside the task bar, for either skin's window. The screens are
// kept as PNG files for a person.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "player_vis_views.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kAlbumArt = 0;

// Places of the classic skin's 240x320 layout: its small view, and the playlist it gives to the
// large view.
constexpr POINT kClassicSmallView{54, 44};
constexpr POINT kClassicPlaylist{116, 253};

// The list views among a window's descendants, shown or not.
void ListViews(HWND parent, std::vector<HWND>& found) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    WCHAR name[32] = {};
    GetClassNameW(child, name, 32);
    if (std::u16string_view(name) == WC_LISTVIEWW) found.push_back(child);
    ListViews(child, found);
  }
}

class LargeView : public VisViews {
 protected:
  // A place of the classic skin's 240x320 layout on the device's screen: the skin is fitted to
  // the window, which lies below the task bar.
  POINT OnScreen(POINT at) {
    RECT r{};
    GetWindowRect(window, &r);
    return POINT{r.left + at.x * (r.right - r.left) / 240, r.top + at.y * (r.bottom - r.top) / 320};
  }
  void TapClassic(POINT at) { TapOnDisplay(shownOn, OnScreen(at)); }
  std::vector<HWND> Lists() {
    std::vector<HWND> found;
    ListViews(window, found);
    return found;
  }
  bool ListShown() {
    for (HWND list : Lists())
      if (IsWindowVisible(list)) return true;
    return false;
  }
  LRESULT Selected() {
    const std::vector<HWND> lists = Lists();
    return lists.empty() ? -1 : SendMessageW(lists.front(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  }
};

struct LargeViewCase {
  const char* name;
  int module;
  bool fullScreenAfterTap;  // else the small view beside the module steps on to the oscilloscope
};

class TapOnTheLargeView : public LargeView,
                          public ::testing::WithParamInterface<std::tuple<LargeViewCase, NamedScreen>> {};

TEST_P(TapOnTheLargeView, TheListGivesWayAndATapThereReachesTheView) {
  const auto& [c, screen] = GetParam();
  fs::copy_file(CLASSIC_SKIN_PACKAGE, device.Host("classic.wsz"));
  ASSERT_TRUE(Start(screen.width / 240, c.module, "", u"\\classic.wsz"));
  // Rows under the whole list, so that a tap there would select one.
  for (int i = 0; i < 6; ++i) {
    PlayerProcess queue({"/ENQUEUE", "\\Music\\second.mp3"});
    ASSERT_EQ(queue.Wait(kLoadedMachineMs), 0);
  }
  ASSERT_EQ(ReadUntil([this] { return Ask(125); }, [](LRESULT n) { return n == 8; }), 8);
  const std::string shot = std::string(c.name) + "-classic";
  ASSERT_TRUE(Within(kLoadedMachineMs, [this] { return ListShown(); })) << size << ": the playlist shows in its place";
  // The small view walks from the spectrum through album art to the module in the large view.
  StepUntil(4, [this] { TapClassic(kClassicSmallView); }, [this] { return ModuleLoaded(); });
  ASSERT_TRUE(ModuleLoaded()) << size << ": " << c.name << " shows in the large view";
  ASSERT_FALSE(FullScreen()) << size;
  EXPECT_TRUE(Within(kLoadedMachineMs, [this] { return !ListShown(); })) << size << ": the list under the large view gives way";
  Shot(shot + "-1-large-view");
  const LRESULT selected = Selected();
  const LRESULT mode = Ask(126, 0);

  TapClassic(kClassicPlaylist);
  if (c.fullScreenAfterTap) {
    EXPECT_TRUE(Within(kLoadedMachineMs, [this] { return FullScreen(); })) << size << ": the tap took " << c.name << " full screen";
  } else {
    EXPECT_TRUE(Within(kLoadedMachineMs, [&] { return Ask(126, 0) != mode; })) << size << ": the tap stepped the view beside "
                                                                   << c.name;
    EXPECT_EQ(Ask(126, 0), 1) << size << ": to the oscilloscope";
    EXPECT_TRUE(ModuleLoaded()) << size << ": " << c.name << " stays";
  }
  Shot(shot + "-2-after-a-tap-on-it");
  EXPECT_EQ(Selected(), selected) << size << ": no row was selected under the view";
  Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Modules, TapOnTheLargeView,
    ::testing::Combine(::testing::Values(LargeViewCase{"album-art", kAlbumArt, false},
                                         LargeViewCase{"waterfall", kWaterfall, true}),
                       ::testing::Values(kSmallScreen, kLargeScreen)),
    [](const ::testing::TestParamInfo<std::tuple<LargeViewCase, NamedScreen>>& info) {
      std::string name = std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
      for (char& ch : name)
        if (ch == '-') ch = '_';
      return name;
    });

// The module's area in screen coordinates.
RECT OnScreenArea(HWND window, RECT area) {
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  return area;
}

// A skin change while Waterfall fills the screen: from the built-in skin to the classic one, which
// moves the window below the task bar, and back to the full-window skin; each time the module's
// area begins under the task bar and ends at the screen's bottom.
TEST_F(LargeView, ASkinChangeWhileFullScreenKeepsTheViewOnTheScreen) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  // Beside the device's root, where no search for skins finds them: only the change names them.
  fs::copy_file(CLASSIC_SKIN_PACKAGE, device.Host("classic.wsz"));
  fs::copy_file(CALM_SKIN_PACKAGE, device.Host("calm.zsz"));
  // Full screen beside the task bar, which stays.
  Set(u"visForceFullscreen", 0);
  ASSERT_TRUE(Start(1, kWaterfall));
  ToFullScreen();
  HWND bar = FindWindowW(u"HHTaskBar", nullptr);
  ASSERT_NE(bar, nullptr);
  RECT barRect{};
  GetWindowRect(bar, &barRect);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  auto area = [this] {
    const std::vector<RECT> overlays = Overlays(window);
    return overlays.size() == 1 ? OnScreenArea(window, overlays[0]) : RECT{};
  };
  const struct {
    std::string name;
    std::u16string path;
  } kSkins[] = {{"classic", u"\\classic.wsz"}, {"calm", u"\\calm.zsz"}};
  for (const auto& [name, path] : kSkins) {
    RECT before{};
    GetWindowRect(window, &before);
    // Another program's skin change: the file stored as the choice and applied.
    std::u16string text = path;
    COPYDATASTRUCT record{228, static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)), text.data()};
    SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
    EXPECT_TRUE(Within(kLoadedMachineMs, [&] {
      RECT now{};
      GetWindowRect(window, &now);
      return now.top != before.top;
    })) << name << " moves the window";
    EXPECT_TRUE(Within(kLoadedMachineMs, [&] {
      const RECT r = area();
      return ModuleLoaded() && FullScreen() && r.top == barRect.bottom && r.bottom == screenHeight;
    })) << name << ": the view lies between the task bar (" << barRect.bottom << ") and the screen's bottom ("
        << screenHeight << "): " << Describe(std::vector<RECT>{area()}) << " on the screen";
    Shot("full-screen-after-" + name);
  }
  Stop();
}

}  // namespace
}  // namespace zb::testing
