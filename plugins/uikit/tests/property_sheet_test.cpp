// The kit's property sheet without tabs: its soft keys (OK and a Page menu of the page titles,
// or OK and Cancel), the order of the page notifications as pages are chosen, left, applied and
// cancelled, refusals that keep a page or the sheet, and the page records' own checks.
#include "kit_support.h"
#include "plugins/uikit/menu_bar.h"
#include "plugins/uikit/property_sheet.h"

namespace zb::testing {
namespace {

// One notification as a page received it: the page's index and the notification code.
struct Heard {
  int page;
  UINT code;
};
// Every page's notifications in the order they came, so tests can check order across pages.
std::vector<Heard> g_heard;
// Gives the result for each notification; when unset every notification gets 0, which lets pages
// be left and applied.
std::function<LRESULT(int page, UINT code)> g_answer;
// Runs once, on the first PSN_SETACTIVE any page receives, with the sheet window.
std::function<void(HWND sheet)> g_onFirstActive;

// WM_INITDIALOG brings the page's PROPSHEETPAGEW, whose lParam holds the page index; storing it in
// DWL_USER lets every later notification be logged against its page.
INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongW(page, DWL_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  const int index = static_cast<int>(GetWindowLongW(page, DWL_USER));
  const UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
  g_heard.push_back({index, code});
  // A dialog procedure hands a notification result back through DWL_MSGRESULT, with TRUE as its
  // return value.
  SetWindowLongW(page, DWL_MSGRESULT, g_answer ? g_answer(index, code) : 0);
  if (code == PSN_SETACTIVE && g_onFirstActive) {
    // Moved out and cleared before running, so a PSN_SETACTIVE that the act itself causes by
    // choosing another page does not run it again.
    auto run = std::move(g_onFirstActive);
    g_onFirstActive = nullptr;
    run(GetParent(page));
  }
  return TRUE;
}

class SheetTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    g_heard.clear();
    g_answer = nullptr;
    g_onFirstActive = nullptr;
  }
  // Page i uses dialog template 300 + i and carries i as its lParam; the Page menu's titles come
  // from these templates.
  std::vector<HPROPSHEETPAGE> Pages(int count) {
    std::vector<HPROPSHEETPAGE> pages;
    for (int i = 0; i < count; ++i) {
      PROPSHEETPAGEW page{};
      page.dwSize = sizeof page;
      page.hInstance = GetModuleHandleW(nullptr);
      page.pszTemplate = MAKEINTRESOURCEW(300 + i);
      page.pfnDlgProc = PageProc;
      page.lParam = i;
      pages.push_back(KitCreatePropertySheetPage(&page));
    }
    return pages;
  }
  // Runs a sheet; `act` runs once its first page is active.
  INT_PTR Run(std::vector<HPROPSHEETPAGE>& pages, DWORD flags, std::function<void(HWND)> act) {
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = flags;
    header.hwndParent = parent_;
    header.nPages = static_cast<UINT>(pages.size());
    header.phpage = pages.data();
    // The act runs inside the first page's notification; KitPropertySheet returns only once a
    // posted or sent OK or Cancel ends the sheet, with that result.
    g_onFirstActive = [act](HWND sheet) { PostMessageW(sheet, WM_APP, 0, 0), act(sheet); };
    return KitPropertySheet(&header);
  }
  std::vector<UINT> CodesOf(int page) {
    std::vector<UINT> out;
    for (const Heard& h : g_heard)
      if (h.page == page) out.push_back(h.code);
    return out;
  }
  // Reads a key's text like KeyAt in the menu bar tests, cut to 31 characters.
  static std::u16string KeyText(HWND bar, int index) {
    TBBUTTON button{};
    SendMessageW(bar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button));
    WCHAR text[32] = {};
    TBBUTTONINFOW info{sizeof info, TBIF_TEXT, 0, 0, 0, 0, 0, 0, nullptr, 0};
    info.pszText = text;
    info.cchText = 32;
    SendMessageW(bar, TB_GETBUTTONINFOW, button.idCommand, reinterpret_cast<LPARAM>(&info));
    return text;
  }
};

TEST_F(SheetTest, OnePageShowsOkAndCancelUnlessTheFlagTakesCancelAway) {
  // Each run starts from fresh pages, since Run hands them to the sheet.
  for (DWORD flags : {0u, static_cast<DWORD>(KIT_PSH_NO_CANCEL)}) {
    auto pages = Pages(1);
    std::u16string left, right;
    const INT_PTR result = Run(pages, flags, [&](HWND sheet) {
      EXPECT_TRUE(IsKitPropertySheet(sheet));
      HWND bar = SHFindMenuBar(sheet);
      ASSERT_NE(bar, nullptr);
      left = KeyText(bar, 0);
      right = KeyText(bar, 1);
      PostMessageW(sheet, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(left, u"OK");
    // With KIT_PSH_NO_CANCEL the right key stays but is empty.
    EXPECT_EQ(right, flags ? u"" : u"Cancel") << flags;
  }
}

TEST_F(SheetTest, ThreePagesOfferThePageMenuAndCheckTheCurrentOne) {
  auto pages = Pages(3);
  std::vector<std::u16string> titles;
  // firstChecked starts true, so the test fails if the act never runs.
  bool secondChecked = false, firstChecked = true;
  Run(pages, 0, [&](HWND sheet) {
    HWND bar = SHFindMenuBar(sheet);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(KeyText(bar, 1), u"Page");
    TBBUTTON button{};
    SendMessageW(bar, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&button));
    TBBUTTONINFOW info{sizeof info, TBIF_LPARAM, 0, 0, 0, 0, 0, 0, nullptr, 0};
    SendMessageW(bar, TB_GETBUTTONINFOW, button.idCommand, reinterpret_cast<LPARAM>(&info));
    HMENU menu = reinterpret_cast<HMENU>(info.lParam);
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      WCHAR text[32] = {};
      GetMenuStringW(menu, static_cast<UINT>(i), text, 32, MF_BYPOSITION);
      titles.push_back(text);
    }
    // Command KIT_PAGE_COMMAND_ID + i chooses page i; here the second page.
    SendMessageW(sheet, WM_COMMAND, KIT_PAGE_COMMAND_ID + 1, 0);
    // Opening the popup makes the sheet check the current page's item, found below by command id.
    SendMessageW(sheet, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 1);
    secondChecked = GetMenuState(menu, KIT_PAGE_COMMAND_ID + 1, MF_BYCOMMAND) & MF_CHECKED;
    firstChecked = GetMenuState(menu, KIT_PAGE_COMMAND_ID, MF_BYCOMMAND) & MF_CHECKED;
    PostMessageW(sheet, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"General", u"Sound", u"Display"}));
  EXPECT_TRUE(secondChecked);
  EXPECT_FALSE(firstChecked);
}

TEST_F(SheetTest, OkLeavesAndAppliesTheShownPagesOnlyCurrentFirst) {
  auto pages = Pages(3);
  const INT_PTR result = Run(pages, 0, [&](HWND sheet) {
    SendMessageW(sheet, WM_COMMAND, KIT_PAGE_COMMAND_ID + 2, 0);
    PostMessageW(sheet, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(result, IDOK);
  // Page 0 hears a leave when page 2 is chosen and another when OK is pressed, then applies; page
  // 2 hears a leave once, as the current page, before applying.
  EXPECT_EQ(CodesOf(0), (std::vector<UINT>{PSN_SETACTIVE, PSN_KILLACTIVE, PSN_KILLACTIVE, PSN_APPLY}));
  EXPECT_EQ(CodesOf(2), (std::vector<UINT>{PSN_SETACTIVE, PSN_KILLACTIVE, PSN_APPLY}));
  EXPECT_TRUE(CodesOf(1).empty()) << "a page never shown has no window and hears nothing";
  // The current page applies before the others.
  size_t applyOf2 = 0, applyOf0 = 0;
  for (size_t i = 0; i < g_heard.size(); ++i) {
    // Keeps the position of each page's apply in the log, to compare their order.
    if (g_heard[i].code != PSN_APPLY) continue;
    (g_heard[i].page == 2 ? applyOf2 : applyOf0) = i;
  }
  EXPECT_LT(applyOf2, applyOf0);
}

TEST_F(SheetTest, RefusalsKeepThePageAndTheSheet) {
  auto pages = Pages(2);
  int attempts = 0;
  // attempts grows only on page 0's leave requests, because the && skips the ++ otherwise, and
  // once more at the test's own ++attempts: page 0 refuses only its first leave, and page 1
  // refuses to apply while attempts is below 3.
  g_answer = [&](int page, UINT code) -> LRESULT {
    if (page == 0 && code == PSN_KILLACTIVE && attempts++ == 0) return TRUE;  // the first leave is refused
    if (page == 1 && code == PSN_APPLY && attempts < 3) return PSNRET_INVALID_NOCHANGEPAGE;
    return 0;
  };
  bool stayedOnFirst = false;
  const INT_PTR result = Run(pages, 0, [&](HWND sheet) {
    SendMessageW(sheet, WM_COMMAND, KIT_PAGE_COMMAND_ID + 1, 0);
    // A page's window has child id KIT_PAGE_WINDOW_ID + its index and exists only once it was
    // shown, so no window for page 1 means the refused leave kept page 0.
    stayedOnFirst = GetDlgItem(sheet, KIT_PAGE_WINDOW_ID + 1) == nullptr;
    SendMessageW(sheet, WM_COMMAND, KIT_PAGE_COMMAND_ID + 1, 0);
    SendMessageW(sheet, WM_COMMAND, IDOK, 0);  // page 1 refuses to apply: the sheet stays
    ++attempts;
    // Posted after the count passes the refusal, so this OK closes the sheet.
    PostMessageW(sheet, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(stayedOnFirst);
  EXPECT_EQ(result, IDOK);
}

TEST_F(SheetTest, CancelAsksEveryShownPageThenResetsThem) {
  auto pages = Pages(1);
  // Pressing Cancel through PSM_PRESSBUTTON first asks the page with PSN_QUERYCANCEL, then resets
  // it, and the sheet returns IDCANCEL.
  const INT_PTR result = Run(pages, 0, [](HWND sheet) { PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(CodesOf(0), (std::vector<UINT>{PSN_SETACTIVE, PSN_QUERYCANCEL, PSN_RESET}));
}

TEST_F(SheetTest, PageRecordsAreCheckedBeforeTheyAreTouched) {
  PROPSHEETPAGEW page{};
  // A dwSize that differs from the record's size is refused before any other field is read.
  page.dwSize = sizeof page - 4;
  EXPECT_EQ(KitCreatePropertySheetPage(&page), nullptr) << "a record of another size";
  page.dwSize = sizeof page;
  HPROPSHEETPAGE made = KitCreatePropertySheetPage(&page);
  ASSERT_NE(made, nullptr);
  // A pointer one byte inside a made page, or a record the kit never made, is refused and left
  // untouched; null is refused too.
  EXPECT_FALSE(KitDestroyPropertySheetPage(reinterpret_cast<HPROPSHEETPAGE>(reinterpret_cast<char*>(made) + 1)));
  PROPSHEETPAGEW other{};
  other.dwSize = 12;
  EXPECT_FALSE(KitDestroyPropertySheetPage(reinterpret_cast<HPROPSHEETPAGE>(&other)));
  EXPECT_EQ(other.dwSize, 12u) << "nothing freed or cleared";
  EXPECT_TRUE(KitDestroyPropertySheetPage(made));
  EXPECT_FALSE(KitDestroyPropertySheetPage(nullptr));
}

}  // namespace
}  // namespace zb::testing
