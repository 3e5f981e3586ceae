// The kit's menu bars: the template a menu's shape picks and what its soft keys then say and
// send, texts cut to what a soft key shows, the OK / Cancel bar made of a dialog's own buttons,
// and the Back key taken over for at most the kit's number of dialogs.
#include "kit_support.h"
#include "plugins/uikit/menu_bar.h"

namespace zb::testing {
namespace {

// One soft key as read back from the bar's toolbar: its command id, its text, its toolbar state
// bits, and the popup menu the kit keeps in the button's lParam (null for a key that only sends a
// command).
struct Key {
  int command;
  std::u16string text;
  BYTE state;
  HMENU popup;
};

// Reads the button at a position first, because TB_GETBUTTONINFOW without TBIF_BYINDEX finds a
// button by command id, not by position; the 64-character buffer cuts any longer text.
Key KeyAt(HWND bar, int index) {
  TBBUTTON button{};
  SendMessageW(bar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button));
  WCHAR text[64] = {};
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_TEXT | TBIF_LPARAM | TBIF_STATE;
  info.pszText = text;
  info.cchText = 64;
  SendMessageW(bar, TB_GETBUTTONINFOW, button.idCommand, reinterpret_cast<LPARAM>(&info));
  return Key{button.idCommand, text, info.fsState, reinterpret_cast<HMENU>(info.lParam)};
}

// Builds a popup of plain string items in the order given; the caller owns it unless it is
// appended to a menu as a submenu, which then destroys it with itself.
HMENU Popup(std::initializer_list<std::pair<UINT, const char16_t*>> items) {
  HMENU popup = CreatePopupMenu();
  for (auto [id, text] : items) AppendMenuW(popup, MF_STRING, id, text);
  return popup;
}

// Reads an item's text by position, at most 63 characters plus the terminator.
std::u16string ItemText(HMENU menu, int index) {
  WCHAR text[64] = {};
  GetMenuStringW(menu, static_cast<UINT>(index), text, 64, MF_BYPOSITION);
  return text;
}

class MenuBarTest : public KitTest {
 protected:
  // Passes the menu handle itself in nToolBarId where a resource id would go, which the kit reads
  // as a menu when KIT_MB_FROM_MENU is set; on failure the EXPECT records it and the returned
  // window is left null.
  HWND FromMenu(HMENU menu, DWORD flags = KIT_MB_FROM_MENU) {
    SHMENUBARINFO record{};
    record.cbSize = sizeof record;
    record.hwndParent = parent_;
    record.dwFlags = flags;
    record.nToolBarId = static_cast<UINT>(reinterpret_cast<UINT_PTR>(menu));
    record.hInstRes = GetModuleHandleW(nullptr);
    EXPECT_TRUE(CreateMenuBar(&record));
    return record.hwndMB;
  }
};

// Each case pairs a menu shape (which of its two top items is a popup) with the template id the
// kit should choose: no popup gives OK/Cancel, only the first gives Menu/Cancel, both give
// Menu/Menu, only the second gives OK/Menu.
TEST_F(MenuBarTest, TheMenusShapePicksTheTemplate) {
  struct Case {
    const char* name;
    bool firstPopup, secondPopup;
    UINT bar;
  };
  for (const Case c : {Case{"plain", false, false, KIT_BAR_OK_CANCEL}, Case{"first", true, false, KIT_BAR_MENU_CANCEL},
                       Case{"both", true, true, KIT_BAR_MENU_MENU}, Case{"second", false, true, KIT_BAR_OK_MENU}}) {
    HMENU menu = CreateMenu();
    if (c.firstPopup)
      AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(Popup({{40001, u"Sort"}, {40002, u"Delete"}})), u"Tools");
    else
      AppendMenuW(menu, MF_STRING, 40010, u"Done");
    if (c.secondPopup)
      AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(Popup({{40003, u"Rename"}})), u"More");
    else
      AppendMenuW(menu, MF_STRING, 40011, u"Back");
    HWND bar = FromMenu(menu);
    ASSERT_NE(bar, nullptr) << c.name;
    EXPECT_TRUE(IsWindowVisible(bar)) << c.name;
    HMENU barMenu = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETMENU, 0, 0));
    // The bar was made from the template of that id: its own menu is the template's.
    HMENU expected = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(c.bar));
    // Only the item count and which positions hold submenus are compared, so the template's texts
    // may differ from the menu's.
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(GetMenuItemCount(barMenu), GetMenuItemCount(expected)) << c.name;
    EXPECT_EQ(GetSubMenu(barMenu, 0) != nullptr, GetSubMenu(expected, 0) != nullptr) << c.name;
    EXPECT_EQ(GetSubMenu(barMenu, 1) != nullptr, GetSubMenu(expected, 1) != nullptr) << c.name;
    DestroyMenu(expected);
    // The keys take their texts from the menu given, not from the template.
    const Key left = KeyAt(bar, 0), right = KeyAt(bar, 1);
    EXPECT_EQ(left.text, c.firstPopup ? u"Tools" : u"Done") << c.name;
    EXPECT_EQ(right.text, c.secondPopup ? u"More" : u"Back") << c.name;
    if (c.firstPopup) {
      ASSERT_NE(left.popup, nullptr) << c.name;
      // The key's popup holds the submenu's two items with their texts and command ids, so picking
      // Delete still sends 40002.
      EXPECT_EQ(GetMenuItemCount(left.popup), 2) << "a copy of the submenu";
      EXPECT_EQ(ItemText(left.popup, 1), u"Delete");
      EXPECT_EQ(GetMenuItemID(left.popup, 1), 40002u);
    } else {
      EXPECT_EQ(left.command, 40010) << "the item's command";
    }
    if (!c.secondPopup) {
      EXPECT_EQ(right.command, 40011) << c.name;
    }
    // The bar goes before the menu it was built from, which the kit does not destroy.
    DestroyWindow(bar);
    DestroyMenu(menu);
  }
}

TEST_F(MenuBarTest, ASoftKeyShowsAtMost31Characters) {
  // Forty characters, more than a key shows, so the cut is seen both on a key's own text and on an
  // item copied into a key's popup.
  const std::u16string forty = u"0123456789012345678901234567890123456789";
  HMENU menu = CreateMenu();
  AppendMenuW(menu, MF_STRING, 40020, forty.c_str());
  HMENU sub = Popup({{40021, forty.c_str()}});
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Menu");
  HWND bar = FromMenu(menu);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(KeyAt(bar, 0).text, forty.substr(0, KIT_MENU_TEXT_CHARS));
  EXPECT_EQ(ItemText(KeyAt(bar, 1).popup, 0), forty.substr(0, KIT_MENU_TEXT_CHARS)) << "copied items too";
  DestroyWindow(bar);
  DestroyMenu(menu);
}

// The target starts with one item of its own and must end with exactly three, so the copy replaces
// what was there instead of adding to it.
TEST_F(MenuBarTest, CopyMenuItemsKeepsSeparatorsChecksAndSubmenus) {
  HMENU source = CreatePopupMenu();
  AppendMenuW(source, MF_STRING | MF_CHECKED, 1, u"One");
  AppendMenuW(source, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(source, MF_POPUP, reinterpret_cast<UINT_PTR>(Popup({{3, u"Three"}})), u"Two");
  HMENU target = Popup({{9, u"Old"}});
  CopyMenuItems(target, source);
  ASSERT_EQ(GetMenuItemCount(target), 3);
  EXPECT_TRUE(GetMenuState(target, 0, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(target, 1, MF_BYPOSITION) & MF_SEPARATOR);
  HMENU copied = GetSubMenu(target, 2);
  ASSERT_NE(copied, nullptr);
  // A submenu is copied into a new popup, so destroying the source leaves the copy whole.
  EXPECT_NE(copied, GetSubMenu(source, 2)) << "a new popup";
  EXPECT_EQ(ItemText(copied, 0), u"Three");
  DestroyMenu(source);
  DestroyMenu(target);
}

// Returns TRUE only for WM_INITDIALOG, so the dialog manager sets the default focus; every other
// message gets the default handling.
INT_PTR CALLBACK PlainDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

struct DialogBytes {
  std::vector<WORD> words;
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words.data()); }
};

// A dialog with the buttons asked for, made from a template in memory.
HWND MakeDialog(HWND owner, bool ok, bool cancel) {
  // Builds a DLGTEMPLATE as 16-bit words: style, extended style, item count, then x, y, cx, cy, a
  // zero menu and a zero class, then the title.
  std::vector<WORD> t;
  auto dword = [&t](DWORD v) { t.push_back(LOWORD(v)), t.push_back(HIWORD(v)); };
  auto text = [&t](std::u16string_view s) {
    for (char16_t c : s) t.push_back(c);
    t.push_back(0);
  };
  dword(WS_POPUP | WS_VISIBLE);
  dword(0);
  // The item count is 0, 1 or 2 and must match the buttons appended below.
  t.push_back(static_cast<WORD>((ok ? 1 : 0) + (cancel ? 1 : 0)));
  for (WORD w : {0, 0, 100, 80, 0, 0}) t.push_back(w);
  text(u"Dialog");
  auto button = [&](WORD id, std::u16string_view title) {
    // Each item template must start on a 4-byte boundary, so an odd number of words so far takes
    // one word of padding.
    if (t.size() % 2) t.push_back(0);
    dword(WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON);
    dword(0);
    // Every button sits at the same place (4, 60, 40 by 14 dialog units), which is harmless since
    // the bar hides them.
    for (WORD w : {4, 60, 40, 14}) t.push_back(w);
    t.push_back(id);
    // 0xFFFF followed by the atom 0x0080 names the predefined button class instead of a class-name
    // string.
    t.push_back(0xFFFF);
    t.push_back(0x80);
    text(title);
    // A zero count of creation data ends the item.
    t.push_back(0);
  };
  if (ok) button(IDOK, u"Save");
  if (cancel) button(IDCANCEL, u"Discard");
  // Modeless, owned by owner; the caller destroys it.
  return CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(t.data()), owner, PlainDialog, 0);
}

TEST_F(MenuBarTest, AnOkCancelBarTakesTheDialogsButtons) {
  struct Case {
    bool ok, cancel;
  };
  for (const Case c : {Case{true, true}, Case{true, false}}) {
    HWND dialog = MakeDialog(parent_, c.ok, c.cancel);
    ASSERT_NE(dialog, nullptr);
    SHMENUBARINFO record{};
    record.cbSize = sizeof record;
    record.hwndParent = dialog;
    // SHCMBF_EMPTYBAR with the kit's OK/Cancel flag: the keys' texts and commands must come from
    // the dialog's IDOK and IDCANCEL buttons, which are then hidden.
    record.dwFlags = KIT_MB_OK_CANCEL | SHCMBF_EMPTYBAR;
    record.hInstRes = GetModuleHandleW(nullptr);
    ASSERT_TRUE(CreateMenuBar(&record));
    const Key left = KeyAt(record.hwndMB, 0), right = KeyAt(record.hwndMB, 1);
    EXPECT_EQ(left.text, u"Save");
    // The key sends IDOK, so pressing it reaches the dialog as its own OK button would.
    EXPECT_EQ(left.command, IDOK);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDOK))) << "the dialog's own button is hidden";
    if (c.cancel) {
      EXPECT_EQ(right.text, u"Discard");
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDCANCEL)));
    } else {
      EXPECT_EQ(right.text, u"") << "no Cancel: an empty key";
      // With no IDCANCEL button, the right key is still there but empty and shown disabled.
      EXPECT_TRUE(right.state & TBSTATE_INDETERMINATE) << "and greyed";
    }
    DestroyWindow(dialog);
  }
}

// The dialogs have no buttons of their own: a hundred and one with theirs would pass the windows a
// program may hold on the device.
TEST_F(MenuBarTest, TheBackKeyGoesToAtMostAHundredDialogs) {
  // The dialogs have no buttons, so each bar has no key texts to copy and only the Back-key
  // handling differs.
  std::vector<HWND> dialogs;
  // Runs KIT_BACK_KEY_DIALOGS + 1 times, so the last dialog is one past the number the kit can
  // hold.
  for (int i = 0; i <= KIT_BACK_KEY_DIALOGS; ++i) {
    HWND dialog = MakeDialog(parent_, false, false);
    ASSERT_NE(dialog, nullptr);
    SHMENUBARINFO record{};
    record.cbSize = sizeof record;
    record.hwndParent = dialog;
    record.dwFlags = KIT_MB_OK_CANCEL | KIT_MB_BACK_KEY;
    record.hInstRes = GetModuleHandleW(nullptr);
    ASSERT_TRUE(CreateMenuBar(&record)) << i;
    // The kit takes the Back key over by swapping the dialog's procedure, so reading DWL_DLGPROC
    // shows which dialogs got a place.
    const auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongW(dialog, DWL_DLGPROC));
    if (i < KIT_BACK_KEY_DIALOGS)
      EXPECT_EQ(procedure, BackKeyDialogProc) << "dialog " << i;
    else
      EXPECT_EQ(procedure, PlainDialog) << "the 101st keeps its own procedure";
    dialogs.push_back(dialog);
  }
  // A place comes free when its dialog goes.
  DestroyWindow(dialogs.front());
  // Made after the first dialog went, so it should get the place that dialog left.
  HWND again = MakeDialog(parent_, false, false);
  // Filled in SHMENUBARINFO's field order: size, parent, flags, no menu id, instance, no bitmap
  // id, no bitmap images, no bar yet, no background colour.
  SHMENUBARINFO record{sizeof record, again, KIT_MB_OK_CANCEL | KIT_MB_BACK_KEY, 0, GetModuleHandleW(nullptr), 0, 0, nullptr, 0};
  ASSERT_TRUE(CreateMenuBar(&record));
  EXPECT_EQ(reinterpret_cast<DLGPROC>(GetWindowLongW(again, DWL_DLGPROC)), BackKeyDialogProc);
  dialogs.push_back(again);
  // The first dialog is already destroyed, so IsWindow keeps it from being destroyed twice.
  for (HWND d : dialogs)
    if (IsWindow(d)) DestroyWindow(d);
}

}  // namespace
}  // namespace zb::testing
