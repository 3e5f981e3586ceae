// The Advanced page's tree: radio groups (a stored value that matches no choice, a choice made),
// checks with their special setters, parent checks, object checks, "Restore Defaults", the
// in-place editors of the number, folder and title-format items, and what an apply stores.
#include <gtest/gtest.h>

#include <commctrl.h>

#include "options_test_kit.h"
#include "settingsui/options/options_pages.h"
#include "settingsui/options/settings_tree.h"
#include "settingsui/special_folders.h"

namespace zb::testing {
namespace {

// Control id of the settings tree on the page built from template 528; every test reaches the tree
// through it.
constexpr int kTree = 1113;

// SetUp and TearDown both call DestroySettings, so a value one test writes through GetSettings(),
// such as audioBuffer or jumpAmount, is not what the next test's page loads.
class AdvancedPage : public ::testing::Test {
 protected:
  void SetUp() override { DestroySettings(); }
  void TearDown() override { DestroySettings(); }
  HWND Tree(const LonePage& page) { return page.item(kTree); }
  // FALSE acts as Enter or Space would: it flips a check, chooses a radio item or expands and
  // collapses a category. Edit passes TRUE to the same call to open the in-place editor.
  static void Toggle(HWND tree, HTREEITEM item) { ToggleTreeItem(tree, item, FALSE); }
  // An in-place edit typed and ended as the user would with Enter.
  static void Edit(HWND tree, HTREEITEM item, LPCWSTR typed) {
    ToggleTreeItem(tree, item, TRUE);
    HWND edit = TreeView_GetEditControl(tree);
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, typed);
    // FALSE keeps the typed text, as Enter does; the page then checks that text, and the number
    // cases below show bad input replaced.
    TreeView_EndEditLabelNow(tree, FALSE);
  }
  ProductDevice device_;
};

// A tap of the stylus on a check's label toggles it, as Enter does, and the next tap back;
// a tap on a choice chooses it. The tap goes down and up through the tree as the screen sends it.
TEST_F(AdvancedPage, AStylusTapTogglesAChecksLabelAndChoosesAChoice) {
  LonePage page(528, AdvancedPageProc);
  HWND tree = Tree(page);
  auto tap = [tree](HTREEITEM item) {
    // The item is scrolled into the client area first, because the hit-test scan below only covers
    // what is on screen.
    TreeView_EnsureVisible(tree, item);
    // A point on the item's label, found as the screen would: by hit-testing across the tree.
    RECT client{};
    GetClientRect(tree, &client);
    POINT on{-1, -1};
    // Rows are scanned one pixel apart and columns four apart, and both loops stop at the first
    // point on the label because on.y is then no longer negative. The tap lands 8 right and 4 down
    // from that point, so a first hit at (40, 17) taps at (48, 21).
    for (int y = 0; y < client.bottom && on.y < 0; ++y) {
      for (int x = 0; x < client.right && on.y < 0; x += 4) {
        TVHITTESTINFO hit{};
        hit.pt = POINT{x, y};
        if (TreeView_HitTest(tree, &hit) == item && (hit.flags & TVHT_ONITEMLABEL)) on = POINT{x + 8, y + 4};
      }
    }
    ASSERT_GE(on.y, 0) << "the item is on the screen";
    // Mouse messages carry client coordinates with x in the low word and y in the high word.
    const LPARAM at = MAKELPARAM(on.x, on.y);
    SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(tree, WM_LBUTTONUP, 0, at);
  };
  HTREEITEM check = TreePath(tree, {u"Playback", u"Start playing at open"});
  ASSERT_NE(check, nullptr);
  const int before = TreeItemImage(tree, check);
  ASSERT_TRUE(before == TREE_IMAGE_CHECKED || before == TREE_IMAGE_UNCHECKED);
  // Whichever state the check loaded with, the first tap must give the other one and the second
  // must bring it back.
  const int after = before == TREE_IMAGE_CHECKED ? TREE_IMAGE_UNCHECKED : TREE_IMAGE_CHECKED;
  tap(check);
  EXPECT_EQ(TreeItemImage(tree, check), after) << "the first tap";
  tap(check);
  EXPECT_EQ(TreeItemImage(tree, check), before) << "a second tap, on the item now selected";
  HTREEITEM large = TreePath(tree, {u"System Parameters", u"Audio buffer size", u"Large (5000 msec)"});
  ASSERT_NE(large, nullptr);
  tap(large);
  EXPECT_EQ(TreeItemImage(tree, large), TREE_IMAGE_RADIO_ON);
  page.Apply();
  EXPECT_EQ(GetSettings()->audioBuffer, 5000u);
}

TEST_F(AdvancedPage, AGroupValueMatchingNoChoiceShowsNoneUntilOneIsChosen) {
  // 3000 matches neither Normal (1500) nor Large (5000), so both choices load with the plain radio
  // image.
  GetSettings()->audioBuffer = 3000;
  LonePage page(528, AdvancedPageProc);
  HWND tree = Tree(page);
  HTREEITEM normal = TreePath(tree, {u"System Parameters", u"Audio buffer size", u"Normal (1500 msec)"});
  HTREEITEM large = TreePath(tree, {u"System Parameters", u"Audio buffer size", u"Large (5000 msec)"});
  ASSERT_TRUE(normal && large);
  EXPECT_EQ(TreeItemImage(tree, normal), TREE_IMAGE_RADIO);
  EXPECT_EQ(TreeItemImage(tree, large), TREE_IMAGE_RADIO);
  page.Apply();
  EXPECT_EQ(GetSettings()->audioBuffer, 3000u);  // a group with no choice stores nothing
}

TEST_F(AdvancedPage, ChoosingARadioItemClearsItsSiblingsAndIsStored) {
  LonePage page(528, AdvancedPageProc);
  HWND tree = Tree(page);
  HTREEITEM normal = TreePath(tree, {u"System Parameters", u"Audio buffer size", u"Normal (1500 msec)"});
  HTREEITEM large = TreePath(tree, {u"System Parameters", u"Audio buffer size", u"Large (5000 msec)"});
  // On fresh settings Normal loads as the chosen item, so toggling it again tests the
  // already-chosen case.
  ASSERT_EQ(TreeItemImage(tree, normal), TREE_IMAGE_RADIO_ON);
  Toggle(tree, normal);  // already chosen: nothing changes
  EXPECT_EQ(TreeItemImage(tree, normal), TREE_IMAGE_RADIO_ON);
  Toggle(tree, large);
  EXPECT_EQ(TreeItemImage(tree, large), TREE_IMAGE_RADIO_ON);
  EXPECT_EQ(TreeItemImage(tree, normal), TREE_IMAGE_RADIO);
  EXPECT_EQ(GetSettings()->audioBuffer, 1500u);  // the tree only, until apply
  page.Apply();
  EXPECT_EQ(GetSettings()->audioBuffer, 5000u);
}

TEST_F(AdvancedPage, ChecksStoreThroughTheirOwnSetters) {
  CSettings* s = GetSettings();
  // Each starting value is chosen so that its setter's effect shows after apply. useOpenFolder 1
  // loads checked, and showingElapsed 1 is flipped to 0. buttonFlags 2 has only bit 1 set, so the
  // result is 3. uiSpeed 1 lets choosing Slow be seen.
  s->useOpenFolder = 1;
  s->minimumSizeAudioFile = 100000;
  s->showingElapsed = 1;
  s->buttonFlags = 2;
  s->uiSpeed = 1;
  LonePage page(528, AdvancedPageProc);
  HWND tree = Tree(page);
  struct Case {
    std::initializer_list<LPCWSTR> path;
    // The number of toggles per item. Two toggles on the small-files check clear it and check it
    // again, which proves its earlier size of 100000 survives.
    int toggles;
  } const cases[] = {
      {{u"Playback", u"Open Folder instead of Open File"}, 1},
      {{u"Playback", u"Hide small files from Local Content"}, 2},
      {{u"Interface", u"Show remaining track time onscreen"}, 1},
      {{u"Power and Buttons", u"Use alternate wheel detection"}, 1},
      {{u"Interface", u"Interface Redraw Speed", u"Slow"}, 1},
  };
  for (const Case& c : cases) {
    HTREEITEM item = TreePath(tree, c.path);
    ASSERT_NE(item, nullptr);
    for (int i = 0; i < c.toggles; ++i) Toggle(tree, item);
  }
  page.Apply();
  EXPECT_EQ(s->useOpenFolder, 2u);             // cleared stores 2, not 0
  EXPECT_EQ(s->minimumSizeAudioFile, 100000u);  // checked again keeps the size it had
  EXPECT_EQ(s->showingElapsed, 0u);            // remaining time shown
  EXPECT_EQ(s->buttonFlags, 3u);               // bit 0 set, bit 1 kept
  EXPECT_EQ(s->uiSpeed, 10u);
}

TEST_F(AdvancedPage, SmallFilesCheckedFromZeroStoresTheDefaultSize) {
  // Zero loads the check cleared, so checking it has no earlier size to bring back and stores
  // 307200 instead.
  GetSettings()->minimumSizeAudioFile = 0;
  LonePage page(528, AdvancedPageProc);
  Toggle(Tree(page), TreePath(Tree(page), {u"Playback", u"Hide small files from Local Content"}));
  page.Apply();
  EXPECT_EQ(GetSettings()->minimumSizeAudioFile, 307200u);
}

TEST_F(AdvancedPage, AClearedParentCheckShowsCollapsedWithItsChildren) {
  GetSettings()->disableSleep = 0;
  LonePage page(528, AdvancedPageProc);
  HWND tree = Tree(page);
  HTREEITEM parent = TreePath(tree, {u"Playback", u"Disable device auto-sleep"});
  ASSERT_NE(parent, nullptr);
  // The cleared parent loads collapsed, yet its child is still in the tree, as the TreePath lookup
  // on the next line shows.
  EXPECT_FALSE(TreeView_GetItemState(tree, parent, TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_NE(TreePath(tree, {u"Playback", u"Disable device auto-sleep", u"Disable switching to home screen"}), nullptr);
  Toggle(tree, parent);  // checks it and expands it
  EXPECT_EQ(TreeItemImage(tree, parent), TREE_IMAGE_CHECKED);
  EXPECT_TRUE(TreeView_GetItemState(tree, parent, TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(AdvancedPage, SpaceOnACategoryExpandsAndASecondCollapses) {
  LonePage page(528, AdvancedPageProc);
  HWND tree = Tree(page);
  HTREEITEM playlist = TreePath(tree, {u"Playlist"});
  // The category is collapsed first so the first toggle's effect is known. That toggle returns 0
  // and expands it, and a second one collapses it.
  TreeView_Expand(tree, playlist, TVE_COLLAPSE);
  EXPECT_EQ(ToggleTreeItem(tree, playlist, FALSE), 0);
  EXPECT_TRUE(TreeView_GetItemState(tree, playlist, TVIS_EXPANDED) & TVIS_EXPANDED);
  ToggleTreeItem(tree, playlist, FALSE);
  EXPECT_FALSE(TreeView_GetItemState(tree, playlist, TVIS_EXPANDED) & TVIS_EXPANDED);
}

TEST_F(AdvancedPage, RestoreDefaultsUndoesChecksAndGivesEditorsTheirBuiltInDefault) {
  // With jumpAmount at 30 the jump child loads as "30 Seconds", which is the text the path finds.
  // After the restore, the same item shows "10 Seconds" rather than the 30 it loaded with.
  GetSettings()->jumpAmount = 30;
  LonePage page(528, AdvancedPageProc);
  HWND tree = Tree(page);
  HTREEITEM playback = TreePath(tree, {u"Playback"});
  HTREEITEM start = TreePath(tree, {u"Playback", u"Start playing at open"});
  HTREEITEM forward = TreePath(tree, {u"Playback", u"FFwd/Back Jump Amounts", u"30 Seconds"});
  ASSERT_TRUE(start && forward);
  Toggle(tree, start);
  EXPECT_EQ(TreeItemImage(tree, start), TREE_IMAGE_CHECKED);
  RestoreTreeItem(tree, playback);  // the category restores everything below it
  EXPECT_EQ(TreeItemImage(tree, start), TREE_IMAGE_UNCHECKED);
  EXPECT_EQ(TreeItemText(tree, forward), u"10 Seconds");
}

TEST_F(AdvancedPage, NumberEditorsReadTheTypedTextAndKeepToTheirRange) {
  struct Case {
    const char16_t* typed;
    const char16_t* shown;
    DWORD stored;
  } const cases[] = {{u"15", u"15 Seconds", 15}, {u"20 Seconds", u"20 Seconds", 20}, {u"letters", u"10 Seconds", 10},
                     {u"-4", u"10 Seconds", 10}, {u"100000", u"10 Seconds", 10}};
  for (const Case& c : cases) {
    // The setting and the page are rebuilt on each pass, because the previous case's apply stored
    // a new jumpAmount.
    GetSettings()->jumpAmount = 10;
    LonePage page(528, AdvancedPageProc);
    HWND tree = Tree(page);
    HTREEITEM group = TreePath(tree, {u"Playback", u"FFwd/Back Jump Amounts"});
    ASSERT_NE(group, nullptr);
    // The test uses the group's first child as the forward amount, whose text is checked before
    // editing.
    HTREEITEM forward = TreeNext(tree, group, TVGN_CHILD);
    ASSERT_NE(forward, nullptr);
    ASSERT_EQ(TreeItemText(tree, forward), u"10 Seconds");
    Edit(tree, forward, c.typed);
    EXPECT_EQ(TreeItemText(tree, forward), c.shown);
    page.Apply();
    EXPECT_EQ(GetSettings()->jumpAmount, c.stored);
  }
}

TEST_F(AdvancedPage, BalanceOutsideItsRangeIsNotStored) {
  // The balance item's text is the stored value, so 20 makes its path end in "20". The typed -300
  // lies outside the -128 to 128 range in the item's label.
  GetSettings()->panning = 20;
  LonePage page(528, AdvancedPageProc);
  HWND tree = Tree(page);
  HTREEITEM balance = TreePath(tree, {u"Playback", u"Balance (-128 left, 128 right)", u"20"});
  ASSERT_NE(balance, nullptr);
  Edit(tree, balance, u"-300");
  page.Apply();
  EXPECT_EQ(GetSettings()->panning, 0);  // the built-in default, not -300
}

TEST_F(AdvancedPage, AnEmptyTitleFormatGetsTheDefaultAndTheDefaultFolderStoresEmpty) {
  CSettings* s = GetSettings();
  // A non-empty location is set first so the empty result after apply shows the default folder
  // being stored as an empty string.
  lstrcpyW(s->playlistLocation, u"\\Storage Card\\Lists");
  LonePage page(528, AdvancedPageProc);
  HWND tree = Tree(page);
  // Each editor item is the first child of its labelled item.
  HTREEITEM format = TreeNext(tree, TreePath(tree, {u"Playlist", u"Song title format"}), TVGN_CHILD);
  HTREEITEM folder = TreeNext(tree, TreePath(tree, {u"Playlist", u"Save playlists to location"}), TVGN_CHILD);
  ASSERT_TRUE(format && folder);
  Edit(tree, format, u"");
  EXPECT_EQ(TreeItemText(tree, format), CSettings::DefaultTitleFormat());
  WCHAR documents[MAX_PATH];
  // The returned path has its last character dropped and is then written straight into the folder
  // item with TreeView_SetItem, not through the in-place editor.
  GetSpecialFolderPath(5, documents);
  documents[wcslen(documents) - 1] = 0;
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = folder;
  tv.pszText = documents;
  TreeView_SetItem(tree, &tv);
  page.Apply();
  EXPECT_EQ(std::u16string(s->songTitleFormat), CSettings::DefaultTitleFormat());
  EXPECT_EQ(s->playlistLocation[0], 0);
}

TEST_F(AdvancedPage, ApplyWithNothingChangedStoresWhatWasShown) {
  CSettings* s = GetSettings();
  // A negative font size and an all-ones DWORD are included so apply must write back exactly what
  // the tree showed, with no range or sign change.
  s->threadPriority = 3;
  s->playlistFontSize = -16;
  s->wmaEqDisabled = static_cast<DWORD>(-1);
  LonePage page(528, AdvancedPageProc);
  page.Apply();
  EXPECT_EQ(s->threadPriority, 3u);
  EXPECT_EQ(s->playlistFontSize, -16);
  EXPECT_EQ(s->wmaEqDisabled, static_cast<DWORD>(-1));
}

}  // namespace
}  // namespace zb::testing
