// The player's build of the kit: bars from menus on the player's own templates (171 to 174) with
// the player's soft-key texts, CreateMenuBar knowing only the own-menu flag, the popup-menu font
// from the device's registry, and the menu-row measure made with it.
#include <gtest/gtest.h>
#include <windows.h>
#include <aygshell.h>

#include <string>

#include "plugins/uikit/menu_bar.h"
#include "plugins/uikit/player/popup_menu_font.h"
#include "testing/test_device.h"

namespace zb::testing {
namespace {

// Each test gets a visible 240 by 320 popup window that parents the bars it builds, and a
// TestDevice held for the test's life.
class PlayerKit : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = CreateWindowExW(0, u"STATIC", u"Player", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override { DestroyWindow(owner_); }
  // Writes the given DWORD values and, when given, the face name "Nm" under the key
  // GetPopupMenuFont reads; the byte count includes the terminating zero.
  void PopupFont(std::initializer_list<std::pair<const WCHAR*, DWORD>> numbers, const WCHAR* face) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"System\\GWE\\Menu\\PopFnt", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    for (auto [name, value] : numbers) RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    if (face)
      RegSetValueExW(key, u"Nm", 0, REG_SZ, reinterpret_cast<const BYTE*>(face), static_cast<DWORD>((wcslen(face) + 1) * 2));
    RegCloseKey(key);
  }
  TestDevice device_;
  HWND owner_ = nullptr;
};

// Reads the text of the bar's key at `index`. TB_GETBUTTON finds its command, and
// TB_GETBUTTONINFOW, which is given a command here rather than an index, reads at most 40
// characters. `command` optionally receives that command.
std::u16string KeyText(HWND bar, int index, int* command = nullptr) {
  TBBUTTON button{};
  SendMessageW(bar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button));
  if (command) *command = button.idCommand;
  WCHAR text[40] = {};
  TBBUTTONINFOW info{sizeof info, TBIF_TEXT, 0, 0, 0, 0, 0, 0, nullptr, 0};
  info.pszText = text;
  info.cchText = 40;
  SendMessageW(bar, TB_GETBUTTONINFOW, button.idCommand, reinterpret_cast<LPARAM>(&info));
  return text;
}

// Each case builds a two-item menu and expects the template ChooseBar picks. Neither item a popup
// gives 171, only the first gives 174, both give 173, and only the second gives 172.
TEST_F(PlayerKit, TheMenusShapePicksThePlayersTemplates) {
  struct Case {
    bool first, second;
    UINT bar;
  };
  for (const Case c : {Case{false, false, PLAYER_BAR_OK_CANCEL}, Case{true, false, PLAYER_BAR_MENU_CANCEL},
                       Case{true, true, PLAYER_BAR_MENU_MENU}, Case{false, true, PLAYER_BAR_OK_MENU}}) {
    HMENU menu = CreateMenu();
    auto add = [menu](bool popup, UINT id, const WCHAR* text) {
      if (popup) {
        HMENU sub = CreatePopupMenu();
        AppendMenuW(sub, MF_STRING, id + 100, u"Inside");
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text);
      } else {
        AppendMenuW(menu, MF_STRING, id, text);
      }
    };
    add(c.first, 40001, u"Left");
    add(c.second, 40002, u"Right");
    HWND bar = CreateMenuBarFromMenu(owner_, GetModuleHandleW(nullptr), menu, 0);
    ASSERT_NE(bar, nullptr) << c.bar;
    // The template is judged by shape: the bar's own menu must have submenus at the same two
    // positions as the template loaded from the program's resources.
    HMENU own = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETMENU, 0, 0));
    HMENU expected = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(c.bar));
    ASSERT_NE(expected, nullptr) << "the program carries template " << c.bar;
    EXPECT_EQ(GetSubMenu(own, 0) != nullptr, GetSubMenu(expected, 0) != nullptr) << c.bar;
    EXPECT_EQ(GetSubMenu(own, 1) != nullptr, GetSubMenu(expected, 1) != nullptr) << c.bar;
    // Both keys carry the menu items' own texts, whether or not the item opens a submenu.
    EXPECT_EQ(KeyText(bar, 0), u"Left");
    EXPECT_EQ(KeyText(bar, 1), u"Right");
    DestroyMenu(expected);
    DestroyWindow(bar);
    DestroyMenu(menu);
  }
  // No items: the OK | Cancel template with the player's own texts.
  HMENU empty = CreateMenu();
  // With no items, BuildMenuBarFromMenu rewrites no key, so the template's texts and its IDOK and
  // IDCANCEL commands remain.
  HWND bar = CreateMenuBarFromMenu(owner_, GetModuleHandleW(nullptr), empty, 0);
  ASSERT_NE(bar, nullptr);
  int command = 0;
  EXPECT_EQ(KeyText(bar, 0, &command), u"OK");
  EXPECT_EQ(command, IDOK);
  EXPECT_EQ(KeyText(bar, 1, &command), u"Cancel");
  EXPECT_EQ(command, IDCANCEL);
  DestroyWindow(bar);
  DestroyMenu(empty);
}

TEST_F(PlayerKit, CreateMenuBarKnowsOnlyTheOwnMenuFlag) {
  HMENU menu = CreateMenu();
  AppendMenuW(menu, MF_STRING, 40001, u"Play");
  AppendMenuW(menu, MF_STRING, 40002, u"Stop");
  // The menu handle travels in nToolBarId, narrowed to a UINT, and CreateMenuBar turns it back
  // into an HMENU.
  SHMENUBARINFO record{sizeof record, owner_, KIT_MB_FROM_MENU, static_cast<UINT>(reinterpret_cast<UINT_PTR>(menu)),
                      GetModuleHandleW(nullptr), 0, 0, nullptr, 0};
  EXPECT_EQ(CreateMenuBar(&record), 1);
  ASSERT_NE(record.hwndMB, nullptr);
  EXPECT_EQ(record.dwFlags & KIT_MB_FROM_MENU, 0u) << "the flag is taken off";
  EXPECT_EQ(KeyText(record.hwndMB, 0), u"Play");
  DestroyWindow(record.hwndMB);
  // The OK / Cancel flag means nothing here: the record reaches the shell as it is, and the shell
  // builds the bar the resource names.
  SHMENUBARINFO plain{sizeof plain, owner_, KIT_MB_OK_CANCEL, PLAYER_BAR_OK_MENU, GetModuleHandleW(nullptr), 0, 0, nullptr, 0};
  EXPECT_TRUE(CreateMenuBar(&plain));
  EXPECT_EQ(plain.dwFlags, static_cast<DWORD>(KIT_MB_OK_CANCEL));
  ASSERT_NE(plain.hwndMB, nullptr);
  EXPECT_EQ(KeyText(plain.hwndMB, 0), u"OK");
  EXPECT_EQ(KeyText(plain.hwndMB, 1), u"Menu");
  DestroyWindow(plain.hwndMB);
  DestroyMenu(menu);
}

TEST_F(PlayerKit, ThePopupFontsHeightMayBeInPoints) {
  // This expects the popup-font key to be absent when the test starts.
  EXPECT_EQ(GetPopupMenuFont(), nullptr) << "no key, no font";
  SIZE size{7, 20};
  EXPECT_FALSE(MeasureTextFit(&size, FALSE, nullptr));
  EXPECT_EQ(size.cx, 7);
  EXPECT_EQ(size.cy, 20) << "left as it was";
  struct Case {
    DWORD inPoints;
    LONG height;
  };
  // With HtInPts set, 864 scales to -12 on a 96-dpi screen; without it, the stored 864 is used
  // unchanged.
  for (const Case c : {Case{1, -12}, Case{0, 864}}) {
    // It and CS carry bits above their low byte, which shows the truncation to BYTE.
    PopupFont({{u"Ht", 864}, {u"HtInPts", c.inPoints}, {u"Wt", 700}, {u"It", 0x101}, {u"CS", 0x200}}, u"Tahoma");
    HFONT font = GetPopupMenuFont();
    ASSERT_NE(font, nullptr);
    LOGFONTW described{};
    GetObjectW(font, sizeof described, &described);
    EXPECT_EQ(described.lfHeight, c.height) << c.inPoints;
    EXPECT_EQ(described.lfWeight, 700);
    EXPECT_EQ(described.lfItalic, 1) << "the low byte";
    EXPECT_EQ(described.lfCharSet, 0) << "the low byte of 0x200";
    EXPECT_EQ(std::u16string(described.lfFaceName), u"Tahoma");
    DeleteObject(font);
  }
}

TEST_F(PlayerKit, AMenuRowIsMeasuredWithThePopupFont) {
  PopupFont({{u"Ht", 864}, {u"HtInPts", 1}}, u"Tahoma");
  // The expected metrics are measured separately, with a second font made from the same registry
  // values.
  HFONT font = GetPopupMenuFont();
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW m{};
  GetTextMetricsW(dc, &m);
  SIZE extent{};
  GetTextExtentPoint32W(dc, u"Playlist", 8, &extent);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  const LONG height = 2 + 2 * m.tmDescent + m.tmAscent - 2;  // 96 dpi: d * 2 / 96 is 2
  SIZE size{};
  ASSERT_TRUE(MeasureTextFit(&size, FALSE, nullptr));
  // At 96 dpi the width is 10 with no text and the extent plus 4 with text. The arrow adds 20 more
  // and raises the height to at least 20.
  EXPECT_EQ(size.cx, 10);
  EXPECT_EQ(size.cy, height);
  ASSERT_TRUE(MeasureTextFit(&size, FALSE, u"Playlist"));
  EXPECT_EQ(size.cx, extent.cx + 4);
  ASSERT_TRUE(MeasureTextFit(&size, TRUE, u"Playlist"));
  EXPECT_EQ(size.cx, extent.cx + 4 + 20);
  EXPECT_EQ(size.cy, std::max<LONG>(height, 20));
}

}  // namespace
}  // namespace zb::testing
