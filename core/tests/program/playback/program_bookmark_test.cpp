// A bookmark as a user makes it in the running player: while a song plays, the skin's menu's
// Seek/Resume > Add Bookmark keeps the place it plays at in the bookmarks file, and the player
// started again keeps it in its list, which then has the menu's Seek/Resume > Bookmarks, whose Add
// Bookmark gives the song a second one beside it. (The menu is the way a user reaches it; another
// program's WM_COMMAND is no way in.)
#include <gtest/gtest.h>

#include <string>

#include "bookmarks_file.h"
#include "player_process.h"
#include "product_device.h"
#include "testing/env_scope.h"

namespace zb::testing {
namespace {

constexpr LRESULT kMarkedFromMs = 3000;
// Add Bookmark of Seek/Resume > Bookmarks, the popup that takes Add Bookmark's place once the
// list has a bookmark (which it lists below): its first entry.
const std::vector<UINT> kAddAnotherBookmark{VK_UP, VK_UP, VK_UP, VK_RIGHT, VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN};

LRESULT Ask(HWND window, WORD query) { return SendMessageW(window, 1428, query, 3); }

TEST(Bookmark, MadeFromTheMenuWhileASongPlaysIsKeptAndListedAfterARestart) {
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  CreateDirectoryW(u"\\Music", nullptr);
  ASSERT_TRUE(MakeMp3(device.Host("Music/Evening Walk.mp3"), 180));
  const auto bookmarks = device.ProgramFile("bookmarks.dat");
  LONG marked = -1;
  {
    PlayerProcess player({"\\Music\\Evening Walk.mp3"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
    ASSERT_GE(ReadUntil([&] { return Ask(window, 105); }, [](LRESULT ms) { return ms >= kMarkedFromMs; }), kMarkedFromMs);
    ASSERT_TRUE(ChooseFromSkinMenu(kAddBookmark)) << "the menu showed";
    marked = static_cast<LONG>(ReadUntil([&] { return LRESULT{KeptPosition(bookmarks, u"\\Music\\Evening Walk.mp3", true)}; },
                                         [](LRESULT ms) { return ms >= 0; }));
    EXPECT_GE(marked, kMarkedFromMs) << "the bookmark keeps where the song played";
    // Stopped before it would keep a resume entry of its own, which would play it from there too.
    PressButton(window, 4);
    EXPECT_EQ(AskUntil(window, 121, 0), 0);
    EXPECT_EQ(player.Stop(), 0);
  }
  ASSERT_GE(marked, kMarkedFromMs);
  const auto entries = KeptEntries(bookmarks);
  ASSERT_EQ(entries.size(), 1u) << "the bookmark alone";
  EXPECT_EQ(entries[0].text, u"*1*\\Music\\Evening Walk.mp3");

  PlayerProcess again({"\\Music\\Evening Walk.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  ASSERT_TRUE(ChooseFromSkinMenu(kAddAnotherBookmark)) << "the menu showed";
  const auto two = [&] { return static_cast<LRESULT>(KeptEntries(bookmarks).size()); };
  EXPECT_EQ(ReadUntil(two, [](LRESULT n) { return n >= 2; }), 2) << "a second bookmark beside the first";
  const auto kept = KeptEntries(bookmarks);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].text, u"*1*\\Music\\Evening Walk.mp3");
  EXPECT_EQ(kept[0].position, marked) << "the first as it was made";
  EXPECT_EQ(kept[1].text, u"*2*\\Music\\Evening Walk.mp3");
  EXPECT_EQ(again.Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
