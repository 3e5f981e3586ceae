// The folder chooser as "Add Folder" and "New Playlist from Folders..." open it: the folder tree
// over its frame filling the path box, the tree's menu with the chooser's three commands, two
// folders chosen (one without its subfolders, its tick shown in the menu) that fill the playlist
// with exactly the first folder's tree and the second folder's own files, the records coming back
// sorted, and the network paths of the recent list added and removed. Folders whose device names
// hold stand-ins show as the user wrote them, and come back in the device's spelling.
#include <gtest/gtest.h>

#include "core_playlist_fixture.h"
#include "folder_chooser_steps.h"
#include "recent_list.h"

namespace zb::testing {
namespace {

// Ids of two recent lists: the chooser's path box offers list 2, and list 3 mirrors the chosen
// folders only while the chooser is open, as the first test checks.
constexpr DWORD kNetworkPaths = 2, kChosenFolders = 3;

// Adds a small folder tree to the core fixture's device and runs the chooser inside the playlist
// dialogs through the fixture's dialog script.
class FolderChooser : public CorePlaylistTest {
 protected:
  // The base setup runs first so the device exists before folders are made on it.
  void SetUp() override {
    CorePlaylistTest::SetUp();
    // \Extra\Deep sits below \Extra, so a folder taken with its subfolders must bring f.mp3 and
    // one taken alone must not.
    for (const char16_t* folder : {u"\\Music\\Live", u"\\Extra", u"\\Extra\\Deep"}) CreateDirectoryW(folder, nullptr);
    for (const char16_t* song : {u"\\Music\\Live\\x.mp3", u"\\Extra\\e.mp3", u"\\Extra\\Deep\\f.mp3"})
      WriteDeviceFile(song, "song");
    // A file that is not a song, which must never reach the playlist although it lies in a chosen
    // folder.
    WriteDeviceFile(u"\\Extra\\notes.txt", "not a song");
    // Emptied so that Paths() afterwards holds only what the chooser added.
    Playlist().Clear();
  }
  // Null when no window of that title turns up, which is why every step checks the result before
  // using it.
  static HWND Chooser() { return DialogScript::Await(u"Choose Folders"); }
  std::vector<std::u16string> RecentNames(DWORD id) {
    std::vector<std::u16string> names;
    WCHAR name[MAX_PATH];
    // Reads entry after entry until GetName fails; each name is copied out of a buffer of MAX_PATH
    // characters.
    for (int n = 0; core_->GetRecentList()->GetName(id, name, MAX_PATH, n); ++n) names.emplace_back(name);
    return names;
  }
  // The stylus on the chooser's "Menu" key; the menu it opens answers `command`.
  static void TapMenuKey(HWND chooser, UINT command) {
    // Fails the calling test at once when the dialog has no toolbar it owns.
    HWND bar = MenuBarOf(chooser);
    ASSERT_NE(bar, nullptr);
    RECT key{};
    // Button index 1, the second key on the bar, is the one tapped; its rectangle comes back in
    // the bar's own coordinates.
    SendMessageW(bar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&key));
    // Mapped to screen coordinates, the space in which the stylus events below are delivered.
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&key), 2);
    // Clearing the recorded menus first makes the wait below end only on the menu this tap opens.
    wm::ClearShownPopupMenus();
    wm::ScriptPopupMenu(command);
    const POINT at{(key.left + key.right) / 2, (key.top + key.bottom) / 2};
    // A down and an up at the key's centre, the same point, make a tap rather than a drag.
    zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y});
    zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y});
    // The tests pass 0 as the command when they only want to read the menu's item states.
    PumpUntil([] { return !wm::ShownPopupMenus().empty(); });
  }
  // Looks the item up by id; a missing id fails the test and reads as 0, so it never passes as
  // checked.
  static UINT StateOf(const wm::ShownPopupMenu& menu, UINT id) {
    for (size_t i = 0; i < menu.ids.size(); ++i)
      if (menu.ids[i] == id) return menu.states[i];
    ADD_FAILURE() << "no item " << id;
    return 0;
  }
};

// The script steps run in order inside the playlist dialog's loop: open the chooser, choose two
// folders, close the chooser, close the playlist dialog.
TEST_F(FolderChooser, TwoFoldersOneWithoutItsSubfoldersFillTheListWithTheFirstsTreeAndTheSecondAlone) {
  std::u16string boxAfterSelection;
  bool treeOverFrame = false;
  wm::ShownPopupMenu treeMenu, ticked, unticked;
  std::vector<std::pair<std::u16string, bool>> rows;
  std::vector<std::u16string> chosenWhileOpen;
  script_.Paced();
  const INT_PTR result = script_.Run(
      {[&] {
         // Posted rather than sent, so the step returns and the chooser can open in the dialog's
         // own loop.
         if (HWND d = DialogScript::Await(u"Playlist")) PostMessageW(d, WM_COMMAND, IDM_ADD_FOLDER, 0);
       },
       [&] {
         HWND chooser = Chooser();
         if (!chooser) return;
         // Inside the frame's border, and under no control (a sibling above would hide it).
         HWND treeView = GetDlgItem(chooser, IDC_CHOOSER_TREE);
         RECT frame{}, tree{}, covered{};
         GetWindowRect(GetDlgItem(chooser, IDC_CHOOSER_FRAME), &frame);
         GetWindowRect(treeView, &tree);
         // Shrinking the frame by one pixel on each side means the tree must fill exactly the
         // inside of its border: a frame spanning 10 to 110 must hold a tree spanning 11 to 109.
         InflateRect(&frame, -1, -1);
         treeOverFrame = EqualRect(&frame, &tree) && IsWindowVisible(treeView);
         // Walks every sibling above the tree in z-order; any visible one overlapping it counts as
         // hiding the tree.
         for (HWND above = GetWindow(treeView, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
           RECT r{};
           GetWindowRect(above, &r);
           if (IsWindowVisible(above) && IntersectRect(&covered, &r, &tree)) treeOverFrame = false;
         }
         // The first folder through the tree's own menu: held (F8 holds the selected item).
         ASSERT_NE(SelectInChooser(chooser, u"\\Extra"), nullptr);
         boxAfterSelection = PathBoxText(chooser);
         wm::ClearShownPopupMenus();
         // The scripted answer picks "Add To Results" from the menu F8 opens, and the menu's texts
         // are kept for the check after the run.
         wm::ScriptPopupMenu(IDM_ADD_TO_RESULTS);
         SendMessageW(ChooserTree(chooser), WM_KEYDOWN, VK_F8, 0);
         if (!wm::ShownPopupMenus().empty()) treeMenu = wm::ShownPopupMenus().front();
         // The second through the menu bar, without its subfolders.
         ChooseFolder(chooser, u"\\Music", false);
         // With \Music just added without its subfolders, the menu shows that row's tick taken
         // off.
         TapMenuKey(chooser, 0);
         if (!wm::ShownPopupMenus().empty()) unticked = wm::ShownPopupMenus().front();
         // Row 0 is \Extra, since the rows list \Extra before \Music; selecting it makes the menu
         // show its tick.
         ListView_SetItemState(GetDlgItem(chooser, IDC_CHOOSER_RESULTS), 0, LVIS_SELECTED, LVIS_SELECTED);
         TapMenuKey(chooser, 0);
         if (!wm::ShownPopupMenus().empty()) ticked = wm::ShownPopupMenus().front();
         rows = ChosenRows(chooser);
         // Read while the chooser is still open, because list 3 is emptied when it closes.
         chosenWhileOpen = RecentNames(kChosenFolders);
       },
       [&] {
         if (HWND chooser = Chooser()) DialogScript::Command(chooser, IDOK);
       },
       [&] {
         if (HWND d = DialogScript::Await(u"Playlist")) DialogScript::Command(d, IDOK);
       }},
      [&] { return ShowPlaylistDialog(script_.owner(), &Playlist()); });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(treeOverFrame) << "the folder tree lies in its frame, shown whole";
  EXPECT_EQ(boxAfterSelection, u"\\Extra\\") << "the tree's folder shows in the path box";
  EXPECT_EQ(treeMenu.texts, (std::vector<std::u16string>{u"Add To Results", u"", u"Add Network Path", u"Remove Network Path"}));
  // The list shows the folders in path order, each with the tick given when it was added.
  EXPECT_EQ(rows, (std::vector<std::pair<std::u16string, bool>>{{u"\\Extra", true}, {u"\\Music", false}}));
  EXPECT_EQ(chosenWhileOpen, (std::vector<std::u16string>{u"\\Extra", u"\\Music"})) << "kept as list 3 while open";
  EXPECT_FALSE(StateOf(unticked, IDM_INCLUDE_SUBFOLDERS) & MF_CHECKED) << "the selected \\Music goes alone";
  EXPECT_TRUE(StateOf(ticked, IDM_INCLUDE_SUBFOLDERS) & MF_CHECKED) << "the selected \\Extra takes its subfolders";
  EXPECT_TRUE(RecentNames(kChosenFolders).empty()) << "forgotten once the chooser closed";
  // Exactly the songs of \Extra's tree and of \Music itself, not \Music\Live's.
  EXPECT_EQ(Paths(), (std::vector<std::u16string>{u"\\Extra\\Deep\\f.mp3", u"\\Extra\\e.mp3", u"\\Music\\a.mp3",
                                                   u"\\Music\\b.mp3", u"\\Music\\c.mp3"}));
}

// flags is 1 for a folder taken with its subfolders and 0 for one taken alone; extra stays 0
// throughout.
TEST_F(FolderChooser, TheChoicesComeBackSortedByPathEachWithItsFlag) {
  std::vector<PlaylistChoice> choices;
  const BOOL chosen = script_.Run({[&] {
                                     HWND chooser = Chooser();
                                     if (!chooser) return;
                                     ChooseFolder(chooser, u"\\Music\\Live", true);
                                     ChooseFolder(chooser, u"\\Extra\\Deep", false);
                                     ChooseFolder(chooser, u"\\Music", true);
                                     // Typed in another case: the folder already chosen.
                                     SetDlgItemTextW(chooser, IDC_CHOOSER_PATH, u"\\music\\live\\");
                                     SendMessageW(chooser, WM_COMMAND, IDM_ADD_TO_RESULTS, 0);
                                     DialogScript::Command(chooser, IDOK);
                                   }},
                                  [&] { return ChoosePlaylistDialog(script_.owner(), 0, choices); });
  EXPECT_TRUE(chosen);
  ASSERT_EQ(choices.size(), 3u);
  const struct {
    const char16_t* path;
    DWORD flags;
  } kExpected[] = {{u"\\Extra\\Deep", 0}, {u"\\Music", 1}, {u"\\Music\\Live", 1}};
  for (size_t i = 0; i < choices.size(); ++i) {
    EXPECT_EQ(std::u16string(choices[i].path), kExpected[i].path) << i;
    EXPECT_EQ(choices[i].flags, kExpected[i].flags) << i;
    EXPECT_EQ(choices[i].extra, 0u) << i;
  }
  // Done with nothing chosen, and Cancel, choose nothing.
  for (int button : {IDOK, IDCANCEL}) {
    // Filled with one entry first, so an emptied vector proves the dialog cleared it.
    choices.assign(1, PlaylistChoice{});
    EXPECT_FALSE(script_.Run({[&] {
                                if (HWND chooser = Chooser()) DialogScript::Command(chooser, button);
                              }},
                             [&] { return ChoosePlaylistDialog(script_.owner(), 0, choices); }));
    // On both Done with nothing chosen and Cancel the dialog returns false and leaves no choices.
    EXPECT_TRUE(choices.empty()) << button;
  }
}

// The device names hold look-alike characters where the shown names have * : | ? < " >, which the
// device's file names cannot hold.
TEST_F(FolderChooser, NamesShowAsTheUserWroteThemAndComeBackAsTheDevicesOwn) {
  const struct {
    const char16_t *device, *shown;
  } kFolders[] = {
      {u"\\Extra\\Riff\uFE61Raff", u"\\Extra\\Riff*Raff"},
      {u"\\Extra\\Live\uFE55 A\u2223B\uFE56", u"\\Extra\\Live: A|B?"},
      {u"\\Extra\\\u591C\u306E\u6B4C \uFE64\u02BAx\u02BA\uFE65", u"\\Extra\\\u591C\u306E\u6B4C <\"x\">"},
  };
  // Made here and not in SetUp, since only this test needs them.
  for (const auto& folder : kFolders) ASSERT_TRUE(CreateDirectoryW(folder.device, nullptr));
  std::vector<std::u16string> labels, boxes;
  std::vector<std::pair<std::u16string, bool>> rows;
  std::vector<PlaylistChoice> choices;
  script_.Run({[&] {
                HWND chooser = Chooser();
                if (!chooser) return;
                for (const auto& folder : kFolders) {
                  // The tree is searched by the shown spelling, so a null item means the tree
                  // shows the device's spelling instead.
                  const HTREEITEM item = SelectInChooser(chooser, folder.shown);
                  labels.push_back(item ? TreeItemText(ChooserTree(chooser), item) : u"(none)");
                  boxes.push_back(PathBoxText(chooser));
                  SendMessageW(chooser, WM_COMMAND, IDM_ADD_TO_RESULTS, 0);
                }
                rows = ChosenRows(chooser);
                DialogScript::Command(chooser, IDOK);
              }},
              [&] { return ChoosePlaylistDialog(script_.owner(), 0, choices); });
  ASSERT_EQ(labels.size(), std::size(kFolders));
  ASSERT_EQ(rows.size(), std::size(kFolders));
  ASSERT_EQ(choices.size(), std::size(kFolders));
  for (size_t i = 0; i < std::size(kFolders); ++i) {
    const std::u16string shown = kFolders[i].shown;
    // The tree item's label is the last part of the path, after its final backslash.
    EXPECT_EQ(labels[i], shown.substr(shown.rfind(u'\\') + 1)) << i << ": the tree shows the name as written";
    EXPECT_EQ(boxes[i], shown + u"\\") << i << ": so does the path box";
    EXPECT_EQ(rows[i].first, shown) << i << ": and the chosen ones";
  }
  // Handed back sorted, each the device's own folder.
  std::vector<std::u16string> handed, expected;
  for (const PlaylistChoice& choice : choices) handed.emplace_back(choice.path);
  for (const auto& folder : kFolders) expected.emplace_back(folder.device);
  // Sorted without regard to case, as the chooser orders the choices it hands back.
  std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });
  EXPECT_EQ(handed, expected);
}

TEST_F(FolderChooser, NetworkPathsComeFromTheRecentListAndAreAddedAndRemovedThere) {
  // Added in this order, so \\nas\talks is the newer entry.
  core_->GetRecentList()->Add(kNetworkPaths, u"\\\\nas\\music");
  core_->GetRecentList()->Add(kNetworkPaths, u"\\\\nas\\talks");
  std::vector<std::u16string> offered, afterAdd, afterRemove;
  script_.Run({[&] {
                 HWND chooser = Chooser();
                 if (!chooser) return;
                 HWND box = GetDlgItem(chooser, IDC_CHOOSER_PATH);
                 auto listed = [box] {
                   std::vector<std::u16string> names;
                   for (int i = 0; i < SendMessageW(box, CB_GETCOUNT, 0, 0); ++i) {
                     WCHAR text[MAX_PATH] = {};
                     SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
                     names.emplace_back(text);
                   }
                   return names;
                 };
                 offered = listed();
                 // Typed into the path box, then added as a network path from the menu.
                 SetWindowTextW(box, u"\\\\server\\share");
                 TapMenuKey(chooser, IDM_ADD_NETWORK_PATH);
                 afterAdd = listed();
                 // After the addition the box reads \\server\share, \\nas\talks, \\nas\music, so
                 // index 1 is the one removed.
                 SendMessageW(box, CB_SETCURSEL, 1, 0);  // "\\nas\talks"
                 TapMenuKey(chooser, IDM_REMOVE_NETWORK_PATH);
                 afterRemove = listed();
                 DialogScript::Command(chooser, IDCANCEL);
               }},
              [&] {
                std::vector<PlaylistChoice> choices;
                return ChoosePlaylistDialog(script_.owner(), 0, choices);
              });
  EXPECT_EQ(offered, (std::vector<std::u16string>{u"\\\\nas\\talks", u"\\\\nas\\music"})) << "newest first";
  EXPECT_EQ(afterAdd, (std::vector<std::u16string>{u"\\\\server\\share", u"\\\\nas\\talks", u"\\\\nas\\music"}));
  EXPECT_EQ(afterRemove, (std::vector<std::u16string>{u"\\\\server\\share", u"\\\\nas\\music"}));
  // The recent list's own order runs oldest first, the reverse of the path box's newest-first
  // order.
  EXPECT_EQ(RecentNames(kNetworkPaths), (std::vector<std::u16string>{u"\\\\nas\\music", u"\\\\server\\share"}))
      << "the recent list keeps them for the next start";
}

}  // namespace
}  // namespace zb::testing
