// vis_omnia's module view in the running player, as a user meets it on a display at 240x320 and
// 480x640: a skin change moves a running module to the new skin's area; the full-screen view
// keeps the task bar unless it is forced over the whole screen. The screens are kept as PNG files
// for a person.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "player_vis_views.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// A skin change while Waterfall runs in the built-in skin's small area: the module moves to the
// classic skin's large area (its playlist), and its overlay window with it.
TEST_F(VisViews, ASkinChangeMovesTheRunningModuleToTheNewSkinsArea) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  ASSERT_TRUE(Start(1, kWaterfall));
  // Beside the device's root, where no search for skins finds it: only the settings name it.
  fs::copy_file(CLASSIC_SKIN_PACKAGE, device.Host("classic.wsz"));
  ToSmallArea();
  ASSERT_EQ(Overlays(window).size(), 1u);
  EXPECT_TRUE(EqualRect(&Overlays(window)[0], &kSmallView));
  Shot("skin-1-built-in");
  // The skin asked for as another program asks for it: WM_COPYDATA 228, which chooses and applies it.
  const std::u16string classic = u"\\classic.wsz";
  COPYDATASTRUCT setSkin{228, static_cast<DWORD>((classic.size() + 1) * sizeof(char16_t)), const_cast<char16_t*>(classic.c_str())};
  SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&setSkin));
  // The classic skin's playlist at 240x320, which it gives to the large view.
  const RECT large{10, 201, 223, 263};
  EXPECT_TRUE(Within(kLoadedMachineMs, [&] {
    const std::vector<RECT> overlays = Overlays(window);
    return ModuleLoaded() && overlays.size() == 1 && EqualRect(&overlays[0], &large);
  })) << "the overlay window lies over the classic skin's large area: " << Describe(Overlays(window));
  // Waterfall drawing in the new area.
  auto drawnThere = [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, large); };
  const zb::screen::Picture a = ShotShowing("skin-2-classic", drawnThere);
  RealSleep(1000);
  const zb::screen::Picture b = ShotShowing("skin-3-classic-a-second-later", drawnThere);
  // A loaded machine draws fewer frames in that second than the area has rows: it is waited for.
  const zb::screen::Picture moved = ScreenWhere([&](const zb::screen::Picture& p) { return Changed(a, p, large) > 200; });
  EXPECT_GT(Changed(a, moved, large), 200) << "Waterfall moves in the new area";
  EXPECT_EQ(Changed(a, b, kSmallView), 0) << "nothing of it stays in the old one";
  Stop();
}

// The module shown in the small area is there for the next song too: the end of a song unloads
// it, and the next song's start brings it back, at 240x320 and 480x640.
TEST_F(VisViews, TheModuleViewStaysOnForTheNextSong) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  constexpr POINT kNext{180, 206};
  for (const int screenScale : {1, 2}) {
    ASSERT_TRUE(Start(screenScale, kWaterfall));
    ToSmallArea();
    Tap(kNext);
    ASSERT_EQ(ReadUntil([this] { return Ask(123); }, [](LRESULT n) { return n == 1; }), 1) << size << ": the second song";
    EXPECT_TRUE(Within(kLoadedMachineMs, [this] { return ModuleLoaded() && Overlays(window).size() == 1; }))
        << size << ": the module came back, its overlay " << Describe(Overlays(window));
    std::vector<RECT> overlays = Overlays(window);
    ASSERT_EQ(overlays.size(), 1u);
    RECT area = overlays[0];
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    const zb::screen::Picture a =
        ShotShowing("next-song", [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, area); });
    const zb::screen::Picture moved = ScreenWhere([&](const zb::screen::Picture& p) { return Changed(a, p, area) > 100; });
    EXPECT_GT(Changed(a, moved, area), 100) << size << ": Waterfall draws in the small area";
    Stop();
  }
}

// Album art in the small area while its picture takes its time to decode (a large default
// picture): the view draws frames meanwhile, each asking the player for the skin behind it, and
// the module stays with its picture once it has it, at 240x320 and 480x640.
TEST_F(VisViews, AlbumArtStaysWhileItsPictureIsFetched) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  constexpr int kAlbumArt = 0;
  const std::filesystem::path picture = device.ProgramFile("default_album.jpg");
  std::filesystem::remove(picture);
  ASSERT_EQ(RunTool({"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=4000x4000", "-frames:v", "1",
                     "-q:v", "2", picture.string()}).status, 0);
  for (const int screenScale : {1, 2}) {
    ASSERT_TRUE(Start(screenScale, kAlbumArt));
    ToSmallArea();
    // A module that failed to show its picture asks to be closed right after its first fetch.
    const std::chrono::steady_clock::time_point loaded = std::chrono::steady_clock::now();
    const bool stayed = !Within(4000, [this] { return !ModuleLoaded(); });
    EXPECT_TRUE(stayed) << size << ": album art closed "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - loaded).count()
                        << " ms after it came";
    Shot("album-art-large-picture");
    Stop();
  }
}

// Full screen keeps the task bar in view unless "visForceFullscreen" is set: the module's area
// then begins under the bar; forced, the bar is hidden and the area is the whole window.
TEST_F(VisViews, FullScreenKeepsTheTaskBarUnlessForced) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  for (const int screenScale : {1, 2}) {
    for (const DWORD forced : {0u, 1u}) {
      Set(u"visForceFullscreen", forced);
      ASSERT_TRUE(Start(screenScale, kWaterfall));
      // Through album art and the module in the small area, each tap waited for.
      ToFullScreen();
      ASSERT_TRUE(ModuleLoaded() && Overlays(window).size() == 1) << size;
      Shot(forced ? "full-screen-forced" : "full-screen-beside-the-task-bar");
      HWND bar = FindWindowW(u"HHTaskBar", nullptr);
      ASSERT_NE(bar, nullptr);
      RECT area = Overlays(window)[0], barRect{}, client{};
      GetWindowRect(bar, &barRect);
      GetClientRect(window, &client);
      MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
      if (forced) {
        EXPECT_FALSE(IsWindowVisible(bar)) << size << ": forced full screen hides the task bar";
        EXPECT_EQ(area.bottom - area.top, client.bottom) << size;
      } else {
        EXPECT_TRUE(IsWindowVisible(bar)) << size << ": the task bar stays";
        EXPECT_GE(area.top, barRect.bottom) << size << ": the view begins under the task bar";
        EXPECT_GT(area.bottom - area.top, (client.bottom - client.top) * 3 / 4) << size << ": and fills the rest";
      }
      Stop();
    }
  }
}

}  // namespace
}  // namespace zb::testing
