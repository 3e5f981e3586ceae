// The player's settings sheet as another program reaches it: the sheet's own messages, an address
// of that program in its title message among them, are refused; the sheet keeps its title, and the
// player its life, until the cancel the shell's bar would send closes it. Counts and ranges that
// program tells the sheet's controls (room for 0x41414141 items, a track bar's range to the ends
// of int) cost the player neither its life nor its answers.
#include <climits>
#include <set>

#include "gwes/windows/wm_window_list.h"
#include "sheet_in_player.h"

namespace zb::testing {
namespace {

class ForeignSheet : public SheetInPlayer {
 protected:
  ForeignSheet() : SheetInPlayer("foreign-sheet") {}
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(ForeignSheet, AnotherProgramsTitleAddressLeavesTheSheetAndThePlayer) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr);
  // This test is another program to the player.
  EXPECT_EQ(SendMessageW(sheet, PSM_SETTITLEW, 0, 0x41414141), 0);
  EXPECT_EQ(SendMessageW(sheet, PSM_ISDIALOGMESSAGE, 0, 0x41414141), 0);
  EXPECT_EQ(SendMessageW(window, 1428, 100, 3), 351) << "the player still answers";
  WCHAR title[64] = {};
  GetWindowTextW(sheet, title, 64);
  EXPECT_EQ(std::u16string(title), u"Zonbrel Settings");
  EXPECT_EQ(SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0), 0) << "the sheet's own message, refused";
  EXPECT_TRUE(IsWindow(sheet));
  PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);  // as the shell's bar tells the dialog in front
  EXPECT_EQ(ReadUntil([] { return reinterpret_cast<LRESULT>(FindWindowW(nullptr, u"Zonbrel Settings")); },
                      [](LRESULT w) { return w == 0; }),
            0)
      << "the sheet closed";
  EXPECT_EQ(player->Stop(), 0);
}

// The windows of the player's process of these classes.
std::vector<HWND> PlayerWindows(HWND player, const std::set<std::u16string>& classes) {
  const std::vector<zb::wm::ListedWindow> all = zb::wm::ListWindows();
  int32_t pid = 0;
  for (const auto& w : all)
    if (w.hwnd == player) pid = w.pid;
  std::vector<HWND> found;
  for (const auto& w : all)
    if (w.pid == pid && classes.count(w.className)) found.push_back(w.hwnd);
  return found;
}

// Whether a send came back, taken or refused, within 10 s: a player that spins fails the test
// instead of holding it.
bool SendBounded(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result = nullptr) {
  DWORD_PTR ignored = 0;
  SetLastError(0);
  return SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, result ? result : &ignored) ||
         GetLastError() != ERROR_TIMEOUT;
}

TEST_F(ForeignSheet, AnotherProgramsCountsAndRangesLeaveTheSheetsControlsAndThePlayer) {
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr);
  const int pages = static_cast<int>(SendMessageW(ChildOfClass(sheet, WC_TABCONTROLW), TCM_GETITEMCOUNT, 0, 0));
  ASSERT_GT(pages, 1);
  for (int page = 0; page < pages; ++page) ShowPage(sheet, page);  // so that every page's controls are there
  const std::vector<HWND> lists = PlayerWindows(window, {u"COMBOBOX", u"LISTBOX", u"ComboLBox"});
  const std::vector<HWND> bars = PlayerWindows(window, {u"msctls_trackbar32"});
  ASSERT_FALSE(lists.empty());
  ASSERT_FALSE(bars.empty());
  for (HWND list : lists) {
    WCHAR name[32] = {};
    GetClassNameW(list, name, 32);
    const UINT initStorage = std::u16string(name) == u"COMBOBOX" ? CB_INITSTORAGE : LB_INITSTORAGE;
    EXPECT_TRUE(SendBounded(list, initStorage, 0x41414141, 0x41414141)) << "the player answers";
  }
  for (HWND bar : bars) {
    EXPECT_TRUE(SendBounded(bar, TBM_SETRANGEMAX, TRUE, INT_MAX));
    EXPECT_TRUE(SendBounded(bar, TBM_SETRANGEMIN, TRUE, INT_MIN));
    EXPECT_TRUE(SendBounded(bar, TBM_GETNUMTICS, 0, 0));
  }
  // Every page drawn again with what its controls were told.
  for (int page = 0; page < pages; ++page) EXPECT_NE(ShowPage(sheet, page), nullptr);
  Shot("2-told-counts-and-ranges");
  DWORD_PTR version = 0;
  EXPECT_TRUE(SendMessageTimeoutW(window, 1428, 100, 3, SMTO_ABORTIFHUNG, 10000, &version));
  EXPECT_EQ(version, 351u) << "the player still answers";
  PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);  // as the shell's bar tells the dialog in front
  EXPECT_EQ(ReadUntil([] { return reinterpret_cast<LRESULT>(FindWindowW(nullptr, u"Zonbrel Settings")); },
                      [](LRESULT w) { return w == 0; }),
            0)
      << "the sheet closed";
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
