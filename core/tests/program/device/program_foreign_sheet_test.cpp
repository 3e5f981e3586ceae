// The player's settings sheet as another program reaches it: the sheet's own messages, an address
// of that program in its title message among them, are refused; the sheet keeps its title, and the
// player its life, until the cancel the shell's bar would send closes it.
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

}  // namespace
}  // namespace zb::testing
