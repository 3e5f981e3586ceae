// The list's operations as tables: columns before items, inserts and deletes that keep the same
// item selected, state masks, find with and without wrap, text copied into small buffers, the
// jump bar's letter counts, and operations on a window that is not the current list.
#include <array>
#include <climits>

#include "uberlist_support.h"

namespace zb::testing {
namespace {

// The mask sets text and lParam; the const_cast only fills LVITEMW's non-const pointer for calls
// that read the text.
LVITEMW TextItem(int index, const char16_t* text, LPARAM data = 0) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = index;
  item.pszText = const_cast<LPWSTR>(text);
  item.lParam = data;
  return item;
}

// The buffer starts zeroed, so a call that writes nothing still gives an empty string.
std::u16string TextOf(HWND list, int index) {
  WCHAR buffer[64] = {};
  UberListGetItemText(list, index, 0, buffer, 64);
  return buffer;
}

TEST_F(UberTest, WithoutAColumnNothingCanBeInsertedAndTheCountIsZero) {
  Make(0);
  LVITEMW item = TextItem(0, u"First");
  // Before any column exists, both ways of adding an item answer -1 and the count stays 0.
  EXPECT_EQ(UberListInsertItem(list_, &item), -1);
  EXPECT_EQ(UberListAppendItem(list_, u"First", I_IMAGENONE), -1);
  EXPECT_EQ(UberListGetItemCount(list_), 0);
  Column();
  EXPECT_EQ(UberListInsertItem(list_, &item), 0);
  EXPECT_EQ(UberListGetItemCount(list_), 1);
  LVITEMW sub = TextItem(1, u"x");
  sub.iSubItem = 1;
  EXPECT_EQ(UberListInsertItem(list_, &sub), -1) << "a sub-item cannot be inserted";
  // The mask holds only LVCF_TEXT, so the 50 in cx is not taken as a width and the insert is
  // refused.
  LVCOLUMNW noWidth{LVCF_TEXT, 0, 50, nullptr, 0, 0, 0, 0};
  EXPECT_EQ(UberListInsertColumn(list_, 1, &noWidth), -1) << "a column needs its width";
  LVCOLUMNW second{LVCF_WIDTH, 0, 50, nullptr, 0, 0, 0, 0};
  // With one column, index 3 lies past the end; index 1, equal to the column count, appends.
  EXPECT_EQ(UberListInsertColumn(list_, 3, &second), -1) << "beyond the columns";
  EXPECT_EQ(UberListInsertColumn(list_, 1, &second), 1);
  EXPECT_TRUE(UberListSetItemText(list_, 0, 1, u"Second column"));
  WCHAR buffer[32] = {};
  // "Second column" has 13 characters; the answer of 14 counts the terminator as well.
  EXPECT_EQ(UberListGetItemText(list_, 0, 1, buffer, 32), 14);
  EXPECT_EQ(std::u16string(buffer), u"Second column");
  EXPECT_EQ(UberListGetItemText(list_, 0, 2, buffer, 32), 0) << "no third column";
}

// Inserts at each place around a selection: the same item stays selected.
TEST_F(UberTest, InsertsKeepTheSameItemSelected) {
  struct Case {
    int at;
    int selectedAfter;
    std::array<const char16_t*, 4> order;
  };
  // B starts at index 1: an insert at 0 or 1 moves it to 2, while an insert at 2 or 3 leaves it at
  // 1.
  const Case cases[] = {
      {0, 2, {u"New", u"A", u"B", u"C"}},
      {1, 2, {u"A", u"New", u"B", u"C"}},
      {2, 1, {u"A", u"B", u"New", u"C"}},
      {3, 1, {u"A", u"B", u"C", u"New"}},  // at the count: appended
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    Make(0);
    Column();
    Fill({u"A", u"B", u"C"});
    ASSERT_TRUE(UberListSetItemState(list_, 1, LVIS_SELECTED, LVIS_SELECTED));
    LVITEMW item = TextItem(c.at, u"New");
    EXPECT_EQ(UberListInsertItem(list_, &item), c.at);
    EXPECT_EQ(UberListGetSelection(list_), c.selectedAfter);
    EXPECT_EQ(TextOf(list_, UberListGetSelection(list_)), u"B");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(TextOf(list_, i), c.order[i]);
    LVITEMW beyond = TextItem(5, u"Far");
    // Index 5 with four items lies past the count and is refused.
    EXPECT_EQ(UberListInsertItem(list_, &beyond), -1);
    DestroyWindow(list_);
  }
}

TEST_F(UberTest, DeletesMoveOrClearTheSelection) {
  struct Case {
    int remove;
    int selectedAfter;
    int countAfter;
  };
  // C is selected at index 2 of A to D; only deleting C clears the selection, and the indices -1
  // and 4 answer TRUE without changing anything.
  const Case cases[] = {
      {2, -1, 3},  // the selected row
      {0, 1, 3},   // before it
      {3, 2, 3},   // after it
      {-1, 2, 4},  // out of range: success, nothing changes
      {4, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remove);
    Make(0);
    Column();
    Fill({u"A", u"B", u"C", u"D"});
    UberListSetItemState(list_, 2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(UberListDeleteItem(list_, c.remove));
    EXPECT_EQ(UberListGetSelection(list_), c.selectedAfter);
    EXPECT_EQ(UberListGetItemCount(list_), c.countAfter);
    if (c.selectedAfter >= 0) {
      EXPECT_EQ(TextOf(list_, c.selectedAfter), u"C");
    }
    DestroyWindow(list_);
  }
  Make(0);
  Column();
  Fill({u"A", u"B"});
  UberListSetItemState(list_, 1, LVIS_SELECTED, LVIS_SELECTED);
  // Deleting all items also resets the selection to -1.
  EXPECT_TRUE(UberListDeleteAllItems(list_));
  EXPECT_EQ(UberListGetItemCount(list_), 0);
  EXPECT_EQ(UberListGetSelection(list_), -1);
}

TEST_F(UberTest, StateMasksTouchOnlyTheirBits) {
  Make(0);
  Column();
  Fill({u"A", u"B", u"C"});
  // The first set writes 0x00F0 under mask 0x00F0; the second writes 0x0300 under 0x0F00, so the
  // combined state is 0x03F0.
  LVITEMW set{};
  set.mask = LVIF_STATE;
  set.iItem = 1;
  set.state = 0x00F0;
  set.stateMask = 0x00F0;
  ASSERT_TRUE(UberListSetItem(list_, &set));
  set.state = 0x0300;
  set.stateMask = 0x0F00;
  ASSERT_TRUE(UberListSetItem(list_, &set));
  EXPECT_EQ(UberListGetItemState(list_, 1, 0xFFFF), 0x03F0u) << "the overlay mask left the owner's bits alone";
  // Selection lives in the list, not in the item: it adds focused and selected.
  EXPECT_TRUE(UberListSetItemState(list_, 1, LVIS_FOCUSED, LVIS_FOCUSED));
  EXPECT_EQ(UberListGetSelection(list_), 1);
  // Asking for LVIS_FOCUSED (0x1) also sets LVIS_SELECTED (0x2), which turns 0x03F0 into 0x03F3.
  EXPECT_EQ(UberListGetItemState(list_, 1, 0xFFFF), 0x03F3u);
  EXPECT_EQ(UberListGetItemState(list_, 1, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
  EXPECT_EQ(UberListGetItemState(list_, 0, 0xFFFF), 0u);
  // 0x0500 under 0x0F00 replaces the earlier 0x0300 and leaves the low bits alone.
  EXPECT_TRUE(UberListSetItemState(list_, 1, 0x0500, 0x0F00));
  EXPECT_EQ(UberListGetItemState(list_, 1, 0x0F00), 0x0500u);
  EXPECT_TRUE(UberListSetItemState(list_, 0, 0, LVIS_SELECTED)) << "deselecting another row";
  EXPECT_EQ(UberListGetSelection(list_), 1);
  // Clearing LVIS_SELECTED on the selected row is what empties the selection.
  EXPECT_TRUE(UberListSetItemState(list_, 1, 0, LVIS_SELECTED));
  EXPECT_EQ(UberListGetSelection(list_), -1);
  EXPECT_FALSE(UberListSetItemState(list_, 3, LVIS_SELECTED, LVIS_SELECTED));
  LVITEMW get{};
  get.mask = LVIF_STATE | LVIF_PARAM | LVIF_IMAGE;
  get.iItem = 1;
  get.stateMask = 0xFFFF;
  ASSERT_TRUE(UberListGetItem(list_, &get));
  // 0x05F0 keeps the owner's 0x00F0 and the new 0x0500; the focused and selected bits left
  // together with the selection.
  EXPECT_EQ(get.state, 0x05F0u);
  EXPECT_EQ(get.iImage, I_IMAGENONE);
}

TEST_F(UberTest, FindWithAndWithoutWrap) {
  Make(0);
  Column();
  Fill({u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon", u"Zeta", u"Eta"});
  struct Case {
    int start;
    UINT flags;
    const char16_t* text;
    int expected;
  };
  // The search begins at the start index itself and goes forward, and it matches without regard to
  // case: from 4, "e" finds Epsilon at 4; from 5, only LVFI_WRAP reaches Gamma at 2.
  const Case cases[] = {
      {5, LVFI_STRING | LVFI_WRAP, u"gamma", 2},
      {5, LVFI_STRING, u"gamma", -1},
      {7, LVFI_STRING | LVFI_WRAP, u"gamma", -1},  // a start at the count
      {-3, LVFI_STRING, u"GAMMA", 2},              // a negative start counts as 0
      {0, LVFI_STRING, u"Gam", -1},                // whole texts only
      {0, LVFI_STRING | LVFI_PARTIAL, u"gam", 2},
      {4, LVFI_STRING | LVFI_PARTIAL, u"e", 4},
      {5, LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP, u"e", 6},
      {0, LVFI_PARAM, u"Gamma", -1},  // the string flag is needed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.flags));
    LVFINDINFOW find{};
    find.flags = c.flags;
    find.psz = c.text;
    EXPECT_EQ(UberListFindItem(list_, c.start, &find), c.expected);
  }
}

// Room asked ahead for more items than any list holds is bounded, and the list goes on as before.
TEST_F(UberTest, ReservingRoomForMoreThanAnyListHoldsIsBounded) {
  Make(0);
  Column();
  // INT_MAX and the other large count answer TRUE and -1 answers FALSE; the following steps check
  // that the list still appends.
  for (int count : {INT_MAX, 0x41414141, -1}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(UberListReserveItems(list_, count), count >= 0 ? TRUE : FALSE);
  }
  const int before = UberListGetItemCount(list_);
  // Append answers the count after adding, one more than the new item's index.
  EXPECT_EQ(UberListAppendItem(list_, u"Gamma", I_IMAGENONE), before + 1) << "the count it answers";
  EXPECT_EQ(TextOf(list_, before), u"Gamma");
}

TEST_F(UberTest, TextIsCopiedWithinTheCallersBuffer) {
  Make(0);
  Column();
  const std::u16string longText(5000, u'x');
  Fill({u"Hello", longText});
  WCHAR buffer[8];
  // The '#' fill shows which cells a call wrote.
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // A one-character buffer receives only the terminator, and the call answers 1.
  EXPECT_EQ(UberListGetItemText(list_, 0, 0, buffer, 1), 1);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], u'#') << "nothing past the one character";
  // A null buffer of size 0 answers the size needed: "Hello" plus its terminator, 6.
  EXPECT_EQ(UberListGetItemText(list_, 0, 0, nullptr, 0), 6) << "the length the text needs";
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // Size 4 holds three characters and the terminator, and cell 4 stays '#'.
  EXPECT_EQ(UberListGetItemText(list_, 1, 0, buffer, 4), 4);
  EXPECT_EQ(std::u16string(buffer), u"xxx");
  EXPECT_EQ(buffer[4], u'#');
  LVITEMW get{};
  get.mask = LVIF_TEXT;
  get.iItem = 1;
  get.pszText = buffer;
  // cchTextMax 6 yields five characters and the terminator, and cell 6 stays '#'.
  get.cchTextMax = 6;
  ASSERT_TRUE(UberListGetItem(list_, &get));
  EXPECT_EQ(std::u16string(buffer), u"xxxxx");
  EXPECT_EQ(buffer[6], u'#');
  EXPECT_EQ(UberListGetItemText(list_, 2, 0, buffer, 8), 0) << "no such item";
}

TEST_F(UberTest, JumpBarCountsEachItemUnderItsLetter) {
  Make(UBERLIST_JUMPBAR);
  Column();
  struct Case {
    const char16_t* text;
    WCHAR letter;
  };
  // Letters count without regard to case; a text starting before A, the empty text included,
  // counts under '#', and one starting after Z counts under Z.
  const Case cases[] = {
      {u"apple", u'A'}, {u"Apple", u'A'}, {u"9 Lives", u'#'}, {u"#1", u'#'}, {u"\u00C9tude", u'Z'},
      {u"zebra", u'Z'}, {u"", u'#'},      {u"(Intro)", u'#'}, {u"~tilde", u'Z'}, {u"Moby", u'M'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.letter)));
    const int before = S().letters[c.letter];
    UberListAppendItem(list_, c.text, I_IMAGENONE);
    EXPECT_EQ(S().letters[c.letter], before + 1);
  }
  // 27 keys: '#' and the 26 letters, whether or not any item counts under them.
  EXPECT_EQ(S().letters.size(), 27u);
  // Renaming moves the count; deleting takes it away.
  LVITEMW rename{};
  rename.mask = LVIF_TEXT;
  // Index 9 is "Moby", so the rename moves its count from M to N.
  rename.iItem = 9;
  rename.pszText = const_cast<LPWSTR>(u"Nile");
  ASSERT_TRUE(UberListSetItem(list_, &rename));
  EXPECT_EQ(S().letters[u'M'], 0);
  EXPECT_EQ(S().letters[u'N'], 1);
  UberListDeleteItem(list_, 9);
  EXPECT_EQ(S().letters[u'N'], 0);
  // With jump letters "AM", each count gathers under the last given letter at or below the item's
  // own letter.
  UberListSetJumpLetters(list_, u"AM");
  EXPECT_EQ(S().letters[u'A'], 6) << "below M: apple, Apple, the digit, #, the empty text, the bracket";
  EXPECT_EQ(S().letters[u'M'], 3) << "from M on: the accented capital, zebra, the tilde";
  UberListDeleteAllItems(list_);
  EXPECT_EQ(S().letters[u'A'], 0);
}

TEST_F(UberTest, AShortListDoesNotScrollAndShowsNoBar) {
  Make(UBERLIST_JUMPBAR);
  Column();
  FillNumbered(3);
  // Three rows leave no scroll range, so there is no thumb and the client keeps the full 240
  // pixels.
  EXPECT_EQ(S().minOffset, 0);
  EXPECT_EQ(S().client.right, 240) << "the client keeps the window's width";
  EXPECT_EQ(S().thumb, 0);
  EXPECT_FALSE(UberListScroll(list_, 0, 40));
  EXPECT_EQ(Offset(), 0);
  FillNumbered(60);
  // FillNumbered appends, making 63 items; minOffset is the 320-pixel view height minus all their
  // rows, and the bar takes SM_CXICON off the client width.
  EXPECT_EQ(S().minOffset, 320 - 63 * Row());
  EXPECT_EQ(S().client.right, 240 - GetSystemMetrics(SM_CXICON));
  EXPECT_TRUE(UberListScroll(list_, 0, 40));
  EXPECT_EQ(Offset(), -40);
  // An offset of -40 puts row 40 / Row() at the top.
  EXPECT_EQ(UberListGetTopIndex(list_), 40 / Row());
  EXPECT_TRUE(UberListScroll(list_, 0, 100000));
  EXPECT_EQ(Offset(), S().minOffset) << "kept within the range";
}

TEST_F(UberTest, HitTestPositionsAndVisibility) {
  Make(0);
  Column();
  FillNumbered(40);
  const int h = Row();
  ASSERT_GT(h, 0);
  LVHITTESTINFO hit{};
  // With offset 0, y = 3h + 1 falls inside row 3.
  hit.pt = POINT{30, 3 * h + 1};
  EXPECT_EQ(UberListHitTest(list_, &hit), 3);
  EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_ONITEMLABEL));
  hit.pt = POINT{30, -1};
  EXPECT_EQ(UberListHitTest(list_, &hit), -1);
  EXPECT_EQ(hit.flags, static_cast<UINT>(LVHT_NOWHERE));
  EXPECT_EQ(UberListGetCountPerPage(list_), 320 / h);
  EXPECT_FALSE(UberListIsItemVisible(list_, 30, FALSE));
  EXPECT_TRUE(UberListEnsureVisible(list_, 30, FALSE));
  RECT row{};
  ASSERT_TRUE(UberListGetItemRect(list_, 30, &row, LVIR_BOUNDS));
  // EnsureVisible brings a row below the view to the bottom edge and a row above it to the top
  // edge.
  EXPECT_EQ(row.bottom, 320) << "a row below the view comes to the bottom";
  EXPECT_TRUE(UberListEnsureVisible(list_, 2, FALSE));
  ASSERT_TRUE(UberListGetItemRect(list_, 2, &row, LVIR_BOUNDS));
  EXPECT_EQ(row.top, 0) << "a row above the view comes to the top";
  EXPECT_FALSE(UberListGetItemRect(list_, 2, &row, LVIR_ICON));
}

// An image of -1 is asked of the parent each time, unless the parent says to keep its answer.
TEST_F(UberTest, ImagesAreAskedOfTheParent) {
  Make(0);
  Column();
  UberListAppendItem(list_, u"A", I_IMAGECALLBACK);
  int asked = 0;
  UINT keep = 0;
  // The parent answers LVN_GETDISPINFOW with image 7 and, once keep is LVIF_DI_SETITEM, also tells
  // the list to store that answer.
  HookParent([&](UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
    if (m != WM_NOTIFY || reinterpret_cast<NMHDR*>(lp)->code != static_cast<UINT>(LVN_GETDISPINFOW)) return std::nullopt;
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(lp);
    ++asked;
    EXPECT_EQ(info->item.iItem, 0);
    EXPECT_EQ(info->item.iImage, I_IMAGECALLBACK);
    info->item.iImage = 7;
    info->item.mask |= keep;
    return 0;
  });
  LVITEMW get{};
  get.mask = LVIF_IMAGE;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(UberListGetItem(list_, &get));
    EXPECT_EQ(get.iImage, 7);
  }
  EXPECT_EQ(asked, 2);
  keep = LVIF_DI_SETITEM;
  for (int i = 0; i < 2; ++i) UberListGetItem(list_, &get);
  // The first of the last two reads still asks and stores 7; the second uses the stored image, so
  // three questions in all.
  EXPECT_EQ(asked, 3) << "kept after the parent set LVIF_DI_SETITEM";
}

TEST_F(UberTest, AnOlderWindowIsNoLongerTheList) {
  Make(0);
  Column();
  HWND first = list_;
  // A second Make replaces the current list: the first window still exists but is answered as no
  // list, and the parent window is too.
  Make(0);
  EXPECT_EQ(UberListAppendItem(first, u"A", I_IMAGENONE), -1);
  EXPECT_EQ(UberListGetSelection(first), -1);
  EXPECT_FALSE(UberListDeleteItem(first, 0));
  EXPECT_EQ(UberListGetItemCount(parent_), 0);
  DestroyWindow(first);
  UberListSetOwnerData(list_, 77);
  EXPECT_EQ(UberListGetOwnerData(list_), 77u);
  DestroyWindow(list_);
  // Once the window is destroyed, its handle reads owner data 0.
  EXPECT_EQ(UberListGetOwnerData(list_), 0u) << "a destroyed list";
  list_ = nullptr;
}

}  // namespace
}  // namespace zb::testing
