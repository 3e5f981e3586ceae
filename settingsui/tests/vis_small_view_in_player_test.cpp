// A visualisation of vis_omnia in the built-in skin's small view, as a new user meets it: the song
// plays with the small view on album art, Menu > More... > Visualization turns the library's view
// on (its album-art module, the first one), and Waterfall chosen on the Vis page of the settings
// is what the small view shows once "ok" is tapped: it moves with the music, with nothing white
// painted over it. On the 240x320 and the 480x640 screen; the screens are kept as PNG files for a
// person to look at. Stopped, a menu or sheet closed over the small view leaves nothing of itself there.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/tests/support/device_screen.h"
#include "core/tests/support/sheet_in_player.h"
#include "gwes/controls/ctl_common.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The small visualisation area of the built-in 240x320 skin, on its time card.
constexpr RECT kSmallView{168, 96, 226, 136};
constexpr int kVisPage = 4, kModules = 1051;

class VisSmallViewInPlayer : public SheetInPlayer {
 protected:
  VisSmallViewInPlayer() : SheetInPlayer("vis-small-view") {}
  void SetUp() override {
    SheetInPlayer::SetUp();
    CreateDirectoryW(u"\\Music", nullptr);
    ASSERT_NO_FATAL_FAILURE(MakeChord(device.Host("Music/song.mp3"), 20));
  }
  // vis_omnia beside the player, its first module (the album-art view) chosen as the default
  // settings have it, and the small view on the built-in album art: the next step of the view's
  // cycle is the library's view.
  void Install() {
    fs::copy_file(fs::path(PLUGINS_FOLDER) / "vis_omnia.dll", device.ProgramFile("vis_omnia.dll"),
                  fs::copy_options::overwrite_existing);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    const struct {
      const WCHAR* name;
      DWORD value;
    } values[] = {{u"PluginIndex", 0}, {u"visMode", 3}, {u"visFullscreen", 0}, {u"visSpeed", 10}};
    for (const auto& v : values)
      RegSetValueExW(key, v.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v.value), sizeof v.value);
    RegCloseKey(key);
    KeepClosableWhilePlaying();
  }
  // Menu, up twice to "More...", into it and down to its first item, "Visualization".
  void MenuVisualization() {
    Tap(OnSkin(kMenuButton));
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 1; }), 1)
        << "the menu opened";
    Key("Up");
    Key("Up");
    Key("Right");
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n >= 2; }), 2)
        << "\"More...\" opened";
    Key("Down");
    Key("Return");
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 0; }), 0)
        << "the menus closed";
  }
  // The Vis page's entry of vis_omnia's module `index`, chosen, and the sheet closed with "ok".
  void ChooseOnVisPage(LRESULT index) {
    HWND sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
    HWND page = ShowPage(sheet, kVisPage);
    ASSERT_NE(page, nullptr);
    HWND list = GetDlgItem(page, kModules);
    // The box lists the modules of the one vis library in their order (its data, which says which
    // module a row is, is the player's own to read).
    ASSERT_GT(SendMessageW(list, CB_GETCOUNT, 0, 0), index) << "the page lists the module";
    ChooseInBox(list, static_cast<int>(index));
    ASSERT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), index);
    TapSheetOk(sheet);
  }
  LRESULT Position() { return SendMessageW(window, 1428, 105, 3); }
  // The song played over and over: a loaded machine takes longer for the menus and the settings
  // than the song lasts, and a stopped player's small view shows no music.
  void RepeatTheSong() {
    SendMessageW(window, 1428, MAKELONG(107, 1), 3);
    ASSERT_EQ(AskUntil(window, 106, 1), 1) << "repeat is on";
  }
  // The screen once the song has played `ms` (more, when `more`), kept as `name`.png; the
  // position starts over when the song does.
  zb::screen::Picture ShotAt(LRESULT ms, const std::string& name, bool more = false) {
    LRESULT last = Position(), played = more ? 0 : last;
    ReadUntil(
        [&] {
          const LRESULT now = Position();
          played += now >= last ? now - last : now;
          last = now;
          return played;
        },
        [ms](LRESULT v) { return v >= ms; });
    const zb::screen::Picture p = DeviceScreen();
    Shot(name);
    return p;
  }
  // The small area on this screen.
  static RECT Area() {
    const POINT a = OnSkin(POINT{kSmallView.left, kSmallView.top}), b = OnSkin(POINT{kSmallView.right, kSmallView.bottom});
    return RECT{a.x, a.y, b.x, b.y};
  }
  static int Pixels() {
    const RECT r = Area();
    return (r.right - r.left) * (r.bottom - r.top);
  }
  static int DifferingInArea(const zb::screen::Picture& a, const zb::screen::Picture& b) {
    const RECT r = Area();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(a, x, y) != At(b, x, y);
    return n;
  }
  // Pixels of the area where `cover` showed something else than `under` and `p` still shows it.
  static int LeftOf(const zb::screen::Picture& cover, const zb::screen::Picture& under, const zb::screen::Picture& p) {
    const RECT r = Area();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(cover, x, y) != At(under, x, y) && At(p, x, y) == At(cover, x, y);
    return n;
  }
  // Pixels of the area that are white, or near it.
  static int WhiteInArea(const zb::screen::Picture& p) {
    const RECT r = Area();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint32_t c = At(p, x, y);
        n += ((c >> 16) & 0xFF) > 0xE0 && ((c >> 8) & 0xFF) > 0xE0 && (c & 0xFF) > 0xE0;
      }
    return n;
  }
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(VisSmallViewInPlayer, WaterfallChosenInTheSettingsMovesInTheSmallViewWithNoWhiteBlock) {
  for (const ScreenSize size : {ScreenSize{240, 320}, ScreenSize{480, 640}}) {
    SCOPED_TRACE(SizeName(size));
    const std::string name = SizeName(size);
    UseScreen(size.width, size.height, 96 * size.width / 240);
    Install();
    ASSERT_NO_FATAL_FAILURE(PlayItem("\\Music\\song.mp3"));
    ASSERT_NO_FATAL_FAILURE(RepeatTheSong());
    ASSERT_NO_FATAL_FAILURE(MenuVisualization());
    const zb::screen::Picture turnedOn = ShotAt(1500, name + "-1-turned-on-from-the-menu");
    EXPECT_LT(WhiteInArea(turnedOn), Pixels() / 4) << "no white block over the small view";
    ASSERT_NO_FATAL_FAILURE(ChooseOnVisPage(3)  /* Waterfall */);
    const zb::screen::Picture first = ShotAt(500, name + "-2-waterfall-chosen", true);
    ShotAt(1000, name + "-3-a-second-later", true);
    // A loaded machine draws fewer frames in that second than the view has rows: it is waited for.
    const zb::screen::Picture second =
        ScreenWhere([&](const zb::screen::Picture& p) { return DifferingInArea(first, p) > Pixels() / 10; });
    EXPECT_GT(DifferingInArea(first, second), Pixels() / 10) << "the small view moves with the music";
    EXPECT_LT(WhiteInArea(second), Pixels() / 4) << "no white block over the small view";
    EXPECT_EQ(player->Stop(), 0);
    player.reset();
  }
}

// The song played with the library's view on, then stopped: the view goes, and a menu closed
// over the small view leaves the skin there. Waterfall chosen from the Vis page's drop-down comes
// back in the small view while nothing plays, so it draws nothing yet: the settings sheet closed
// over it leaves the skin there too, not the page's white and its controls that lay over the
// small view.
TEST_F(VisSmallViewInPlayer, StoppedTheSmallViewKeepsNothingOfAClosedSheet) {
  for (const ScreenSize size : {ScreenSize{240, 320}, ScreenSize{480, 640}}) {
    SCOPED_TRACE(SizeName(size));
    const std::string name = SizeName(size);
    UseScreen(size.width, size.height, 96 * size.width / 240);
    Install();
    ASSERT_NO_FATAL_FAILURE(PlayItem("\\Music\\song.mp3"));
    ASSERT_NO_FATAL_FAILURE(RepeatTheSong());
    ASSERT_NO_FATAL_FAILURE(MenuVisualization());
    ShotAt(1000, name + "-3-view-on");
    SendMessageW(window, 1428, 4, 1);  // the stop key, pressed and released
    SendMessageW(window, 1428, 4, 2);
    ASSERT_EQ(AskUntil(window, 121, 0), 0) << "stopped";
    // The skin's card in the small view again, the view gone with the music.
    const zb::screen::Picture stopped =
        ShotShowing(name + "-4-stopped-view-on", [](const zb::screen::Picture& p) { return WhiteInArea(p) < Pixels() / 4; });
    ASSERT_LT(WhiteInArea(stopped), Pixels() / 4) << "the skin shows in the small view";
    // The menu and "More..." over the small view, closed with Back.
    Tap(OnSkin(kMenuButton));
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 1; }), 1);
    Key("Up", 2);
    Key("Right");
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 2; }), 2);
    // Both menus drawn, over the small view.
    const zb::screen::Picture menu = ShotShowing(
        name + "-5-menu-open", [&](const zb::screen::Picture& p) { return DifferingInArea(stopped, p) > Pixels() / 10; });
    Key("Escape", 2);
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 0; }), 0);
    const zb::screen::Picture menuClosed = ShotShowing(name + "-6-stopped-menu-closed", [&](const zb::screen::Picture& p) {
      return WhiteInArea(p) < Pixels() / 4 && LeftOf(menu, stopped, p) < Pixels() / 10;
    });
    EXPECT_LT(WhiteInArea(menuClosed), Pixels() / 4) << "no white block of the menu in the small view";
    EXPECT_LT(LeftOf(menu, stopped, menuClosed), Pixels() / 10) << "nothing of the menu in the small view";

    // Waterfall from the Vis page's plug-in drop-down, with the d-pad, and the sheet's ok.
    HWND sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
    HWND page = ShowPage(sheet, kVisPage);
    ASSERT_NE(page, nullptr);
    HWND list = GetDlgItem(page, kModules);
    const int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
    const int waterfall = 3;  // the modules of the one vis library, in their order
    ASSERT_GT(count, waterfall) << "the page lists Waterfall";
    const int chosen = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
    TapWindow(list, 30);
    ASSERT_EQ(ReadUntil([list] { return SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0); }, [](LRESULT v) { return v != 0; }), 1)
        << "the plug-in list dropped";
    Shot(name + "-7-drop-down");
    Key(waterfall > chosen ? "Down" : "Up", std::abs(waterfall - chosen));
    Key("Return");
    ASSERT_EQ(ReadUntil([list] { return SendMessageW(list, CB_GETCURSEL, 0, 0); }, [&](LRESULT v) { return v == waterfall; }),
              waterfall);
    // The page drawn over the small view, the list closed on Waterfall.
    const zb::screen::Picture vis = ShotShowing(
        name + "-8-vis-page", [&](const zb::screen::Picture& p) { return DifferingInArea(stopped, p) > Pixels() / 10; });
    ASSERT_NO_FATAL_FAILURE(TapSheetOk(sheet));
    // The player applies the settings and starts Waterfall before it draws again: the small
    // view is waited for.
    const zb::screen::Picture after = ShotShowing(name + "-9-stopped-sheet-closed", [&](const zb::screen::Picture& p) {
      return WhiteInArea(p) < Pixels() / 4 && LeftOf(vis, stopped, p) < Pixels() / 10;
    });
    EXPECT_LT(WhiteInArea(after), Pixels() / 4) << "no white block of the sheet in the small view";
    EXPECT_LT(LeftOf(vis, stopped, after), Pixels() / 10) << "nothing of the page's controls in the small view";
    EXPECT_EQ(player->Stop(), 0);
    player.reset();
  }
}

}  // namespace
}  // namespace zb::testing
