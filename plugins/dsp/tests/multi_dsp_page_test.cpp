// Multi-DSP's page, opened from its record as the player's DSP page opens it and driven by
// messages: the check-box list of the chain and its stored checks, the boxes ticked by stylus,
// key and message (acting on the next block and saved by Quit in chain order), the limit of the
// stored string, the arrow keys that leave the list at its ends, and the page's own handling.
#include <commctrl.h>

#include <string>
#include <utility>

#include "multi_dsp_fixture.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kList = 1004;

// The record's page procedure, wrapped so the test sees what WM_INITDIALOG answers.
DSPDialogProc g_pageProc = nullptr;
INT_PTR g_initAnswer = -1;
INT_PTR CALLBACK Recording(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR answer = g_pageProc(page, message, wParam, lParam);
  if (message == WM_INITDIALOG) g_initAnswer = answer;
  return answer;
}

struct Row {
  std::u16string text;
  UINT check;  // 1 ticked, 0 clear
  bool operator==(const Row&) const = default;
};

class MultiDspPage : public MultiDspFixture {
 protected:
  void TearDown() override {
    if (page_) DestroyWindow(page_);
    MultiDspFixture::TearDown();
  }
  HWND Open() {
    if (page_) DestroyWindow(page_);
    g_pageProc = multi_->configDialogProc;
    g_initAnswer = -1;
    page_ = CreateDialogParamW(library_, MAKEINTRESOURCEW(multi_->configDialogId), nullptr, Recording, 0);
    if (page_) ShowWindow(page_, SW_SHOW), UpdateWindow(page_);
    return page_;
  }
  void Close() {
    DestroyWindow(page_);
    page_ = nullptr;
  }
  HWND List() { return GetDlgItem(page_, kList); }
  std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (int i = 0; i < ListView_GetItemCount(List()); ++i) {
      WCHAR text[300] = {};
      LVITEMW item{};
      item.iSubItem = 0;
      item.pszText = text;
      item.cchTextMax = 300;
      SendMessageW(List(), LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
      rows.push_back({text, ListView_GetCheckState(List(), i)});
    }
    return rows;
  }
  int RowOf(const std::u16string& text) {
    const std::vector<Row> rows = Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].text == text) return static_cast<int>(i);
    ADD_FAILURE() << "no row " << std::string(text.begin(), text.end());
    return -1;
  }
  // A stylus tap on the row's check box, scrolled into view first as the user would.
  void TapBox(int row) {
    ListView_EnsureVisible(List(), row, FALSE);
    RECT label{LVIR_LABEL, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(List(), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label)));
    for (int x = 0; x < label.left; ++x) {
      LVHITTESTINFO hit{{x, (label.top + label.bottom) / 2}, 0, -1, 0};
      if (SendMessageW(List(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) == row && hit.flags == LVHT_ONITEMSTATEICON) {
        SendMessageW(List(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hit.pt.x, hit.pt.y));
        SendMessageW(List(), WM_LBUTTONUP, 0, MAKELPARAM(hit.pt.x, hit.pt.y));
        return;
      }
    }
    FAIL() << "no check box on row " << row;
  }
  void Focus(int row) { ListView_SetItemState(List(), row, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED); }
  // Quit saves the checks; Init builds the chain again from what it saved.
  std::u16string SaveAndReload() {
    Close();
    multi_->Quit();
    const std::u16string stored = StoredEnable();
    multi_->Init();
    return stored;
  }
  Samples Block() {
    Samples block{10, 20, 30, 40};
    multi_->ModifySamples(block.data(), 2, 2, 16, 44100);
    return block;
  }

  HWND page_ = nullptr;
};

// dsp_omnia's rows with the index each module's key holds (Multi-DSP, 6, has none).
const std::pair<const char16_t*, int> kOmniaRows[] = {
    {u"Bass Boost (dsp_omnia.dll)", 0},     {u"Variable Filters (dsp_omnia.dll)", 1}, {u"Echo Effect (dsp_omnia.dll)", 2},
    {u"Pitch Adjust (dsp_omnia.dll)", 3},   {u"Stereo Balance (dsp_omnia.dll)", 4},   {u"Chorus Effect (dsp_omnia.dll)", 5},
    {u"Surround (dsp_omnia.dll)", 7}};

TEST_F(MultiDspPage, TheRecordOpensACheckListOfTheChainWithTheStoredChecks) {
  Load(u"\\dsp_omnia.dll,4\\\\dsp_omnia.dll,6\\\\dsp_omnia.dll,0\\");
  EXPECT_EQ(multi_->flags, ZB_DSP_FLAG_CONFIG_PAGE);
  EXPECT_EQ(multi_->Config, nullptr) << "the page is the module's only configuration";
  EXPECT_EQ(multi_->configDialogId, 104);
  ASSERT_NE(multi_->configDialogProc, nullptr);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(g_initAnswer, TRUE);
  EXPECT_EQ(GetWindowLongW(page_, GWL_EXSTYLE), 0x08000000);
  EXPECT_TRUE(SendMessageW(List(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES);

  // The list fills the page; its one column leaves room for the scroll bar.
  RECT page{}, list{}, listClient{};
  GetClientRect(page_, &page);
  GetWindowRect(List(), &list);
  MapWindowPoints(nullptr, page_, reinterpret_cast<POINT*>(&list), 2);
  EXPECT_EQ(std::make_pair(list.left, list.top), std::make_pair(0, 0));
  EXPECT_EQ(std::make_pair(list.right, list.bottom), std::make_pair(page.right, page.bottom));
  GetClientRect(List(), &listClient);
  WCHAR heading[32] = {};
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = heading;
  column.cchTextMax = 32;
  ASSERT_TRUE(SendMessageW(List(), LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(std::u16string(heading), u"Plugins");
  EXPECT_EQ(column.cx, listClient.right - GetSystemMetrics(SM_CXVSCROLL));

  // dsp_omnia's rows in index order, Multi-DSP left out though its key was stored, and the one
  // record dsp_refusing hands the player before its refused one.
  std::vector<Row> omnia, others;
  for (const Row& row : Rows()) (row.text.ends_with(u"(dsp_omnia.dll)") ? omnia : others).push_back(row);
  std::vector<Row> expected;
  for (auto [text, index] : kOmniaRows) expected.push_back({text, 0});
  expected[0].check = expected[4].check = 1;
  EXPECT_EQ(omnia, expected);
  EXPECT_EQ(others, (std::vector<Row>{{u"Counted (dsp_refusing.dll)", 0}}));

  // Saved in chain order, whatever order the stored string had; Multi-DSP's own key is gone.
  EXPECT_EQ(SaveAndReload(), u"\\dsp_omnia.dll,0\\\\dsp_omnia.dll,4\\");
}

enum class Act { kTap, kSpace, kTick, kClear, kNoBox };

struct PageStep {
  const char16_t* row;
  Act act;
  UINT check;                // the row's box afterwards
  const char16_t* stored;    // the "enable" string Quit writes afterwards
};

// Each step opens the page on what the last one saved, acts, and saves again: the string holds
// the ticked rows in chain order, not in the order they were ticked.
TEST_F(MultiDspPage, EveryWayOfTickingABoxIsSavedInChainOrder) {
  fs::remove(folder_ / "dsp_refusing.dll");
  Load(u"");
  const PageStep steps[] = {
      {u"Stereo Balance (dsp_omnia.dll)", Act::kTap, 1, u"\\dsp_omnia.dll,4\\"},
      {u"Bass Boost (dsp_omnia.dll)", Act::kSpace, 1, u"\\dsp_omnia.dll,0\\\\dsp_omnia.dll,4\\"},
      {u"Surround (dsp_omnia.dll)", Act::kTick, 1, u"\\dsp_omnia.dll,0\\\\dsp_omnia.dll,4\\\\dsp_omnia.dll,7\\"},
      {u"Stereo Balance (dsp_omnia.dll)", Act::kClear, 0, u"\\dsp_omnia.dll,0\\\\dsp_omnia.dll,7\\"},
      {u"Bass Boost (dsp_omnia.dll)", Act::kTap, 0, u"\\dsp_omnia.dll,7\\"},
      // A row whose box is taken away leaves its module off (not "-1", which reads as on).
      {u"Surround (dsp_omnia.dll)", Act::kNoBox, static_cast<UINT>(-1), u""},
  };
  std::u16string before;
  for (const PageStep& step : steps) {
    SCOPED_TRACE(std::string(step.row, step.row + std::char_traits<char16_t>::length(step.row)));
    ASSERT_NE(Open(), nullptr);
    // The page opens on what the last step saved.
    for (auto [text, index] : kOmniaRows) {
      const std::u16string key = u"\\dsp_omnia.dll," + std::u16string(1, static_cast<char16_t>(u'0' + index)) + u"\\";
      EXPECT_EQ(ListView_GetCheckState(List(), RowOf(text)), before.find(key) != std::u16string::npos ? 1u : 0u);
    }
    const int row = RowOf(step.row);
    switch (step.act) {
      case Act::kTap: TapBox(row); break;
      case Act::kSpace:
        Focus(row);
        SendMessageW(List(), WM_KEYDOWN, VK_SPACE, 0);
        break;
      case Act::kTick: ListView_SetCheckState(List(), row, TRUE); break;
      case Act::kClear: ListView_SetCheckState(List(), row, FALSE); break;
      case Act::kNoBox: ListView_SetItemState(List(), row, 0, LVIS_STATEIMAGEMASK); break;
    }
    EXPECT_EQ(ListView_GetCheckState(List(), row), step.check);
    EXPECT_EQ(SaveAndReload(), step.stored);
    before = step.stored;
  }
}

TEST_F(MultiDspPage, ATickedBoxActsOnTheNextBlock) {
  Load(u"");
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Block(), (Samples{10, 20, 30, 40})) << "nothing enabled: the block passes untouched";
  const int counted = RowOf(u"Counted (dsp_refusing.dll)");
  TapBox(counted);
  EXPECT_EQ(Block(), (Samples{11, 21, 31, 41})) << "ticked: the module runs at once, before any save";
  TapBox(counted);
  EXPECT_EQ(Block(), (Samples{10, 20, 30, 40}));
}

// With no chain (Multi-DSP not registered with its library) the page is an empty list that
// stores nothing; notifications naming rows the chain doesn't have change nothing.
TEST_F(MultiDspPage, AnEmptyChainShowsAnEmptyListAndStrayNotificationsAreIgnored) {
  Load(u"\\dsp_omnia.dll,0\\");
  multi_->Quit();
  multi_->hDllInstance = nullptr;
  multi_->Init();
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(ListView_GetItemCount(List()), 0);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  EXPECT_TRUE(SendMessageW(List(), LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column))) << "the column is there";
  SetFocus(List());
  SendMessageW(List(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(GetFocus(), List());
  for (int item : {-1, 0, 5, 1000}) {
    NMLISTVIEW n{};
    n.hdr = {List(), static_cast<UINT_PTR>(kList), LVN_ITEMCHANGED};
    n.iItem = item;
    n.uChanged = LVIF_STATE;
    n.uOldState = INDEXTOSTATEIMAGEMASK(1);
    n.uNewState = INDEXTOSTATEIMAGEMASK(2);
    SendMessageW(page_, WM_NOTIFY, kList, reinterpret_cast<LPARAM>(&n));
  }
  EXPECT_EQ(Block(), (Samples{10, 20, 30, 40}));
  Close();
  multi_->Quit();
  EXPECT_EQ(StoredEnable(), u"");
  multi_->hDllInstance = library_;
  multi_->Init();
}

// Libraries with long file names: their keys outgrow the 1023 characters the string may hold.
// Quit keeps the ticked rows' keys in chain order as far as they fit and drops the rest; the
// page then opens with exactly the saved rows ticked.
TEST_F(MultiDspPage, TheSavedStringStopsAtItsLimit) {
  std::vector<std::u16string> names;
  for (char c : {'a', 'b', 'c', 'd', 'e'}) {
    const std::string name = "dsp_" + std::string(200, c) + ".dll";
    fs::copy_file(DSP_REFUSING_PATH, folder_ / name);
    names.emplace_back(name.begin(), name.end());
  }
  Load(u"");
  ASSERT_NE(Open(), nullptr);
  std::vector<std::u16string> keys;  // the ticked rows' keys, in the list's (the chain's) order
  const std::vector<Row> rows = Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].text.starts_with(u"Counted (")) continue;
    TapBox(static_cast<int>(i));
    keys.push_back(u"\\" + rows[i].text.substr(9, rows[i].text.size() - 10) + u",0\\");
  }
  ASSERT_EQ(keys.size(), 6u);
  Samples six{10, 20, 30, 40};
  multi_->ModifySamples(six.data(), 2, 2, 16, 44100);
  EXPECT_EQ(six, (Samples{16, 26, 36, 46})) << "every ticked library runs";

  std::u16string fits;
  size_t kept = 0;
  while (kept < keys.size() && fits.size() + keys[kept].size() <= 1023) fits += keys[kept++];
  ASSERT_LT(kept, keys.size()) << "the fixture must outgrow the limit";
  const std::u16string stored = SaveAndReload();
  EXPECT_EQ(stored, fits);
  EXPECT_LE(stored.size(), 1023u);

  ASSERT_NE(Open(), nullptr);
  int ticked = 0;
  for (const Row& row : Rows()) ticked += row.check == 1;
  EXPECT_EQ(ticked, static_cast<int>(kept));
}

struct ArrowCase {
  int focused;  // the list's focused row before the key; -1 none
  UINT key;
  int control;  // where the focus goes: 0 the list, 1 the control after it, 2 the one before
  int row;      // the list's focused row afterwards
};

// At the list's first or last row the arrow keys move on to the page's previous or next control;
// anywhere else they move through the list.
TEST_F(MultiDspPage, ArrowKeysLeaveTheListAtItsEnds) {
  Load(u"");
  ASSERT_NE(Open(), nullptr);
  const int last = ListView_GetItemCount(List()) - 1;
  ASSERT_GT(last, 2);
  // Two controls beside the list, as the player's page holds more than the module's list.
  HWND after = CreateWindowExW(0, u"BUTTON", u"After", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10, page_,
                               reinterpret_cast<HMENU>(2001), nullptr, nullptr);
  HWND before = CreateWindowExW(0, u"BUTTON", u"Before", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10, page_,
                                reinterpret_cast<HMENU>(2002), nullptr, nullptr);
  const HWND controls[] = {List(), after, before};
  const ArrowCase cases[] = {{0, VK_UP, 2, 0},        {last, VK_DOWN, 1, last}, {1, VK_DOWN, 0, 2},
                             {1, VK_UP, 0, 0},        {last, VK_UP, 0, last - 1}, {-1, VK_DOWN, 0, 0},
                             {-1, VK_UP, 0, 0}};
  for (const ArrowCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.focused << " key " << c.key);
    ListView_SetItemState(List(), -1, 0, LVIS_FOCUSED | LVIS_SELECTED);
    if (c.focused >= 0) Focus(c.focused);
    SetFocus(List());
    SendMessageW(List(), WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(GetFocus(), controls[c.control]);
    EXPECT_EQ(ListView_GetNextItem(List(), -1, LVNI_FOCUSED), c.row);
  }
}

TEST_F(MultiDspPage, ThePageFitsItsListHidesTheCaretAndStaysWhereItIs) {
  Load(u"");
  ASSERT_NE(Open(), nullptr);
  SetWindowPos(page_, nullptr, 0, 0, 300, 220, SWP_NOMOVE | SWP_NOZORDER);
  RECT page{}, list{};
  GetClientRect(page_, &page);
  GetClientRect(List(), &list);
  EXPECT_EQ(std::make_pair(list.right, list.bottom), std::make_pair(page.right, page.bottom)) << "WM_SIZE refits the list";
  EXPECT_EQ(SendMessageW(List(), LVM_GETCOLUMNWIDTH, 0, 0), page.right - GetSystemMetrics(SM_CXVSCROLL));

  // Painting the list hides a caret it was given: showing it again then succeeds.
  ASSERT_TRUE(CreateCaret(List(), nullptr, 2, 10));
  ASSERT_TRUE(ShowCaret(List()));
  InvalidateRect(List(), nullptr, TRUE);
  UpdateWindow(List());
  EXPECT_TRUE(ShowCaret(List())) << "the list hid the caret while painting";
  DestroyCaret();

  // Only the other modules' pages move to the screen's edge; Cancel hides this one.
  RECT where{}, now{};
  GetWindowRect(page_, &where);
  SendMessageW(page_, WM_COMMAND, 1003, 0);
  GetWindowRect(page_, &now);
  EXPECT_EQ(std::make_pair(now.left, now.top), std::make_pair(where.left, where.top));
  SendMessageW(page_, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(IsWindowVisible(page_));
  EXPECT_TRUE(IsWindow(page_));
}

}  // namespace
}  // namespace zb::testing
