// The player beside a program that holds its share of several of the device's tables at once
// (hot keys, hooks, message names, queue buffers, kernel objects, windows and sends): the user
// plays a song, switches repeat on, changes a setting on the settings sheet, opens the playlist
// dialog, and the player ends on SIGTERM over that dialog; started again, it has kept both
// changes.
#include <gtest/gtest.h>

#include <signal.h>

#include "core/tests/support/sheet_in_player.h"
#include "core/tests/support/table_filler_process.h"

namespace zb::testing {
namespace {

constexpr int kGeneralPage = 0, kCrossfade = 1046;
constexpr POINT kListButton{74, 296};  // the built-in skin's, in 240x320 points

class TablesHeld : public SheetInPlayer {
 protected:
  TablesHeld() : SheetInPlayer("tables-held") {}
  void SetUp() override {
    SheetInPlayer::SetUp();
    CreateDirectoryW(u"\\Music", nullptr);
    ASSERT_TRUE(MakeMp3(device.Host("Music/a.mp3"), 60));
    KeepClosableWhilePlaying();
  }
  // The crossfade box of the sheet's first page, the sheet opened for it.
  HWND CrossfadeBox(HWND* sheet) {
    *sheet = OpenSheet();
    if (!*sheet) return nullptr;
    HWND page = ShowPage(*sheet, kGeneralPage);
    return page ? GetDlgItem(page, kCrossfade) : nullptr;
  }
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(TablesHeld, ThePlayerPlaysOpensTheSheetAndADialogAndEndsOnSigtermKeepingTheUsersChanges) {
  Filler filler(device, "several", "several");
  ASSERT_TRUE(filler.Full()) << Said(filler.said);
  EXPECT_EQ(filler.got, 7) << "each table refused it at its share";

  ASSERT_NO_FATAL_FAILURE(PlayItem("\\Music\\a.mp3"));
  ASSERT_TRUE(PostMessageW(window, 1428, MAKELONG(107, 1), 3)) << "the user switches repeat on";
  ASSERT_EQ(AskUntil(window, 106, 1), 1);

  HWND sheet = nullptr;
  HWND box = CrossfadeBox(&sheet);
  ASSERT_NE(box, nullptr) << "the settings sheet opened";
  const LRESULT was = SendMessageW(box, BM_GETCHECK, 0, 0);
  TapWindow(box, 3);
  ASSERT_NE(ReadUntil([&] { return SendMessageW(box, BM_GETCHECK, 0, 0); }, [was](LRESULT v) { return v != was; }), was)
      << "the tap changed the crossfade";
  ASSERT_NO_FATAL_FAILURE(TapSheetOk(sheet));

  Tap(OnSkin(kListButton));
  ASSERT_NE(ReadUntil([] { return reinterpret_cast<LRESULT>(FindWindowW(nullptr, u"Playlist")); },
                      [](LRESULT w) { return w != 0; }),
            0)
      << "the list button opened the playlist dialog";
  EXPECT_EQ(AskUntil(window, 121, 1), 1) << "still playing";
  player->Signal(SIGTERM);
  EXPECT_EQ(player->Wait(kLoadedMachineMs), 0) << "ended on SIGTERM over the dialog, as the device's close";

  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(AskUntil(window, 106, 1), 1) << "repeat kept";
  box = CrossfadeBox(&sheet);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(SendMessageW(box, BM_GETCHECK, 0, 0), was) << "the crossfade kept";
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
