// Submenus in the real player open where the item that opened them stays in sight: beside their
// parent menu where the screen has room for them, else over as little of it as the screen allows,
// below or above that item. The player's "..." menu with "More...", and the playlist dialog's row
// menu with "Add To Playlist", each item tapped as a user taps it; at 240x320 and 480x640, the
// screens kept for a person to look at.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/tests/support/playlist_dialog_in_player.h"

namespace zb::testing {
namespace {

class SubmenusInPlayer : public PlaylistDialogInPlayer, public ::testing::WithParamInterface<PlayerScreen> {
 protected:
  void SetUp() override {
    PlaylistDialogInPlayer::SetUp();
    UseScreen(GetParam());
    MakeCardSong("Alpha.mp3", 20);
  }
  static RECT RectOf(HWND window) {
    RECT r{};
    EXPECT_TRUE(GetWindowRect(window, &r));
    return r;
  }
  // The box around the pixels inside `r` that differ between two screens; empty when none do.
  static RECT Changed(const zb::screen::Picture& a, const zb::screen::Picture& b, const RECT& r) {
    RECT box{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (At(a, x, y) != At(b, x, y)) box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                                                   std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
    return box.left < box.right ? box : RECT{};
  }
  // With a menu just opened: the keys light its item that has a submenu (`downs` from its top or
  // `ups` from its end), a tap on that item opens the submenu, and where it opens is checked.
  void TapOpensSubmenuBesideItsItem(const std::string& what, int downs, int ups) {
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 1; }), 1)
        << "the menu opened";
    HWND parent = Shown("ZbPopupMenu").front();
    const RECT menu = RectOf(parent);
    const zb::screen::Picture unlit =
        ShotShowing(what + "-menu", [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, menu); });
    Key("Down", downs);
    Key("Up", ups);
    const zb::screen::Picture lit = ShotShowing(what + "-item-lit", [&](const zb::screen::Picture& p) {
      const RECT changed = Changed(unlit, p, menu);
      return changed.left < changed.right;
    });
    // The item is the part of the menu that the keys lit.
    const RECT item = Changed(unlit, lit, menu);
    ASSERT_LT(item.top, item.bottom) << "the keys lit the item";
    Tap(POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 2; }), 2)
        << "the tap opened the submenu";
    HWND submenu = nullptr;
    for (HWND w : Shown("ZbPopupMenu"))
      if (w != parent) submenu = w;
    ASSERT_NE(submenu, nullptr);
    const RECT sub = RectOf(submenu);
    const zb::screen::Picture open =
        ShotShowing(what + "-submenu", [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, sub); });

    RECT common{};
    EXPECT_FALSE(IntersectRect(&common, &sub, &item)) << "the submenu leaves the tapped item in sight";
    EXPECT_FALSE(RegionDiffers(lit, open, item)) << "the item shows as it did before the tap";
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_TRUE(sub.left >= 0 && sub.top >= 0 && sub.right <= width && sub.bottom <= height) << "on the screen";
    // Beside the menu on the side with more room, over it only by what that side lacks.
    const LONG least = std::max<LONG>(0, (sub.right - sub.left) - std::max<LONG>(width - menu.right, menu.left));
    const LONG over = std::max<LONG>(0, std::min(sub.right, menu.right) - std::max(sub.left, menu.left));
    EXPECT_EQ(over, least) << "the submenu covers as little of its parent menu as the screen allows";

    Key("Escape");
    Key("Escape");
    EXPECT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 0; }), 0)
        << "the menus closed";
  }
};

TEST_P(SubmenusInPlayer, ATappedItemsSubmenuOpensWhereTheItemStaysInSight) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(ReadUntil([this] { return Ask(125); }, [](LRESULT n) { return n == 1; }), 1) << "the scan found the song";
  const int scale = GetSystemMetrics(SM_CXSCREEN) / 240;
  struct MenuCase {
    const char* what;
    std::function<void()> openMenu;
    int downs, ups;
  };
  const MenuCase cases[] = {
      // The built-in skin's "..." button; "More..." is the second item from the end.
      {"more", [&] { Tap(POINT{210 * scale, 296 * scale}); }, 0, 2},
      // A row of the playlist dialog held: Play, Remove from list, Invert selection, Playlist
      // Entry, Add To Playlist.
      {"add-to-playlist",
       [&] {
         HWND dialog = OpenPlaylistDialog();
         ASSERT_NE(dialog, nullptr);
         HWND rows = AwaitRows(dialog);
         ASSERT_NE(rows, nullptr);
         ASSERT_EQ(ReadUntil([&] { return SendMessageW(rows, LVM_GETITEMCOUNT, 0, 0); }, [](LRESULT n) { return n == 1; }), 1);
         RECT row{LVIR_BOUNDS, 0, 0, 0};
         ASSERT_TRUE(SendMessageW(rows, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
         MapWindowPoints(rows, nullptr, reinterpret_cast<POINT*>(&row), 2);
         Hold(POINT{row.left + (row.right - row.left) / 3, (row.top + row.bottom) / 2});
       },
       5, 0},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(c.openMenu());
    ASSERT_NO_FATAL_FAILURE(TapOpensSubmenuBesideItsItem(c.what, c.downs, c.ups));
  }
  Stop();
}

INSTANTIATE_TEST_SUITE_P(Screens, SubmenusInPlayer,
                         ::testing::Values(PlayerScreen{"submenus-240x320", 240, 320, 96, false},
                                           PlayerScreen{"submenus-480x640", 480, 640, 192, false}),
                         ScreenTestName<PlayerScreen>);

}  // namespace
}  // namespace zb::testing
