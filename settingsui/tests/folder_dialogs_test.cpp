// The folder dialog and the folder tree view over a test device: "New Folder (3)" beside the two
// that exist, renames in place (never elsewhere, never right below the root), lazy levels that
// show folders made while a branch was closed, the 32-pixel cells of a 192-dpi screen and an
// initial folder that does not exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/tests/support/product_device.h"
#include "dialog_script.h"
#include "settingsui/dirview/dir_view.h"
#include "settingsui/filedialogs/browse_dialog.h"
#include "settingsui/filedialogs/dialog_templates.h"
#include "settingsui/filedialogs/file_dialog_host.h"
#include "settingsui/filedialogs/file_dialogs.h"
#include "settingsui/filedialogs/file_names.h"
#include "gwes/dialogs/message_box.h"
#include "settingsui/tree_items.h"
#include "path_helpers.h"

namespace zb::testing {
namespace {

// Walks the first child and then each next sibling, so the names come in the tree's own order. An
// item with no child items loaded gives an empty list, which the check on a closed level relies
// on.
std::vector<std::u16string> Children(HWND tree, HTREEITEM item) {
  std::vector<std::u16string> names;
  for (HTREEITEM child = TreeNext(tree, item, TVGN_CHILD); child; child = TreeNext(tree, child, TVGN_NEXT))
    names.push_back(TreeItemText(tree, child));
  return names;
}

// The item's children flag: 1 shows an expand button.
int ItemChildren(HWND tree, HTREEITEM item) {
  // Only the children flag is asked for. The zeroed struct leaves cChildren at 0 if the message
  // fills nothing.
  TVITEMW info{};
  info.mask = TVIF_CHILDREN;
  info.hItem = item;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info));
  return info.cChildren;
}

// Ends a label edit on `item` with `text` as the user's typing.
void Rename(HWND tree, HTREEITEM item, const char16_t* text) {
  // TVM_EDITLABELW returns the edit control it opened. When it returns null, an edit that is
  // already open is used instead.
  HWND edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item)));
  if (!edit) edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, nullptr);
  SetWindowTextW(edit, text);
  // FALSE keeps the typed text, so the tree's own end-of-edit handling decides whether the rename
  // is taken. TRUE, as the New Folder test sends, cancels the typing instead.
  SendMessageW(tree, TVM_ENDEDITLABELNOW, FALSE, 0);
}

// SetUp gives every test the same device tree: Music holding Rock\Live and the two New Folder
// names, and Empty holding one file and no folder.
class FolderDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parents come before their children because CreateDirectoryW makes only the last folder of a
    // path.
    for (const char16_t* folder : {u"\\Music", u"\\Music\\Rock", u"\\Music\\Rock\\Live", u"\\Music\\New Folder",
                                   u"\\Music\\New Folder (2)", u"\\Empty"})
      CreateDirectoryW(folder, nullptr);
    // Written through the host path, this file gives Empty content but no subfolder, so its
    // expand-button flag shows that files alone do not count.
    std::ofstream(device_.Host("Empty/file.txt")) << "x";
  }
  ProductDevice device_;
  DialogScript script_;
};

// With "New Folder" and "New Folder (2)" already there, the next free number is 3.
TEST_F(FolderDialogs, NewFolderTakesTheFirstFreeNumberAndOpensItsNameForEditing) {
  WCHAR folder[MAX_PATH] = u"\\Music\\";
  HWND edit = nullptr;
  // The step runs while the dialog is modal. The edit handle is taken while the label edit is
  // open. Ending the edit with TRUE cancels any typing, so the default name stays, and OK returns
  // that folder with a trailing backslash.
  const BOOL ok = script_.Run({[&] {
                                 HWND page = DialogScript::Page(u"Browse");
                                 DialogScript::Command(page, IDC_BROWSE_NEWFOLDER);
                                 edit = reinterpret_cast<HWND>(SendDlgItemMessageW(page, IDC_BROWSE_TREE, TVM_GETEDITCONTROL, 0, 0));
                                 SendDlgItemMessageW(page, IDC_BROWSE_TREE, TVM_ENDEDITLABELNOW, TRUE, 0);
                                 DialogScript::Command(page, IDOK);
                               }},
                              [&] { return BrowseFolderDialog(script_.owner(), folder, nullptr); });
  EXPECT_TRUE(ok);
  EXPECT_NE(edit, nullptr);
  EXPECT_TRUE(IsDirectory(u"\\Music\\New Folder (3)"));
  EXPECT_EQ(std::u16string(folder), u"\\Music\\New Folder (3)\\");
}

TEST_F(FolderDialogs, RenamesStayInTheirFolderAndNeverRightBelowTheRoot) {
  // Opening on Rock is what puts Music and its children in the tree for the lookups below.
  WCHAR folder[MAX_PATH] = u"\\Music\\Rock\\";
  std::vector<std::u16string> afterRenames;
  // Each refused name is told why, in the Save dialog's words.
  for (int refused = 0; refused < 2; ++refused) zb::wm::ScriptMessageBox(u"File Information", IDOK);
  zb::wm::ClearShownMessageBoxes();
  script_.Run({[&] {
                 HWND tree = GetDlgItem(DialogScript::Page(u"Browse"), IDC_BROWSE_TREE);
                 HTREEITEM root = TreeNext(tree, nullptr, TVGN_ROOT);
                 HTREEITEM music = TreeChildNamed(tree, root, u"Music");
                 // Rock is looked up afresh for each rename, since a refused rename leaves the
                 // item still named "Rock".
                 Rename(tree, TreeChildNamed(tree, music, u"Rock"), u"..\\Escaped");  // refused: another folder
                 Rename(tree, TreeChildNamed(tree, music, u"Rock"), u"C:Rock");       // refused: a drive
                 Rename(tree, music, u"Songs");                              // refused: right below the root
                 Rename(tree, TreeChildNamed(tree, music, u"Rock"), u"Blues");        // a plain rename
                 // Read before the cancel step, so the list shows the tree after the renames,
                 // sorted with Blues first.
                 afterRenames = Children(tree, music);
               },
               [&] { DialogScript::Command(DialogScript::Page(u"Browse"), IDCANCEL); }},
              [&] { return BrowseFolderDialog(script_.owner(), folder, nullptr); });
  // Live still under the new name shows that the folder itself was renamed. Cancelling the dialog
  // afterwards does not undo it.
  EXPECT_TRUE(IsDirectory(u"\\Music\\Blues\\Live"));
  EXPECT_FALSE(IsDirectory(u"\\Music\\Rock"));
  EXPECT_FALSE(IsDirectory(u"\\Escaped"));
  EXPECT_FALSE(IsDirectory(u"\\Songs"));
  EXPECT_TRUE(IsDirectory(u"\\Music"));
  EXPECT_EQ(afterRenames, (std::vector<std::u16string>{u"Blues", u"New Folder", u"New Folder (2)"}));
  const std::vector<zb::wm::ShownMessageBox> told = zb::wm::ShownMessageBoxes();
  ASSERT_EQ(told.size(), 2u);
  for (const zb::wm::ShownMessageBox& box : told) EXPECT_EQ(box.text, kBadFileName);
  zb::wm::ClearMessageBoxScript();
}

// Folders whose names hold the characters a device's names refuse (kept on the device as
// look-alike stand-ins) and Japanese: the tree shows each as the user wrote it, opens on one named
// in the device's spelling, and the folder chosen is the device's own folder.
TEST_F(FolderDialogs, NamesShowAsTheUserWroteThemAndTheFolderChosenIsTheDevicesOwn) {
  // device is the name on disk; shown is what the tree must show.
  struct Name {
    std::u16string device, shown;
  };
  const Name names[] = {
      {u"Riff\uFE61Raff", u"Riff*Raff"},
      {u"Live\uFE55 A\u2223B", u"Live: A|B"},
      {u"\u02BAHi\u02BA \uFE64Now\uFE65 Why\uFE56", u"\"Hi\" <Now> Why?"},
      {u"\u591C\u306E\u6B4C", u"\u591C\u306E\u6B4C"},  // Japanese: as it is
  };
  for (const Name& n : names) ASSERT_TRUE(CreateDirectoryW((u"\\Music\\" + n.device).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(u"\\Music\\Live\uFE55 A\u2223B\\Encore", nullptr));
  // Each pass opens on names[0] in its device spelling and chooses a different folder. lstrcpynW
  // copies the path into the fixed buffer and cuts it at MAX_PATH.
  for (const Name& chosen : names) {
    SCOPED_TRACE(std::string(chosen.shown.begin(), chosen.shown.end()));
    WCHAR folder[MAX_PATH] = {};
    lstrcpynW(folder, (u"\\Music\\" + names[0].device + u"\\").c_str(), MAX_PATH);
    std::u16string opened;
    std::vector<std::u16string> shown;
    const BOOL ok = script_.Run({[&] {
                                   HWND tree = GetDlgItem(DialogScript::Page(u"Browse"), IDC_BROWSE_TREE);
                                   opened = TreeItemText(tree, TreeNext(tree, nullptr, TVGN_CARET));
                                   // Music is reached as the parent of the item the tree opened
                                   // on, not by its name.
                                   HTREEITEM music = TreeNext(tree, TreeNext(tree, nullptr, TVGN_CARET), TVGN_PARENT);
                                   shown = Children(tree, music);
                                   HTREEITEM item = TreeChildNamed(tree, music, chosen.shown.c_str());
                                   // When the shown name is not found, the selection stays on
                                   // names[0], and the check on the chosen folder then fails for
                                   // that name.
                                   if (item) SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
                                   DialogScript::Command(DialogScript::Page(u"Browse"), IDOK);
                                 }},
                                [&] { return BrowseFolderDialog(script_.owner(), folder, nullptr); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(opened, names[0].shown) << "opened on the folder named in the device's spelling";
    for (const Name& n : names)
      EXPECT_NE(std::find(shown.begin(), shown.end(), n.shown), shown.end()) << "shown as written: " << std::string(n.shown.begin(), n.shown.end());
    EXPECT_EQ(std::u16string(folder), u"\\Music\\" + chosen.device + u"\\") << "the device's own folder";
  }
  // A folder below one shown with its stand-ins is reached through the real folder.
  WCHAR folder[MAX_PATH] = u"\\Music\\Live\uFE55 A\u2223B\\Encore\\";
  std::u16string opened;
  script_.Run({[&] {
                 HWND tree = GetDlgItem(DialogScript::Page(u"Browse"), IDC_BROWSE_TREE);
                 opened = TreeItemText(tree, TreeNext(tree, nullptr, TVGN_CARET));
                 DialogScript::Command(DialogScript::Page(u"Browse"), IDOK);
               }},
              [&] { return BrowseFolderDialog(script_.owner(), folder, nullptr); });
  EXPECT_EQ(opened, u"Encore");
  EXPECT_EQ(std::u16string(folder), u"\\Music\\Live\uFE55 A\u2223B\\Encore\\");
}

TEST_F(FolderDialogs, OpenedFromTheOpenDialogHasNoNewFolder) {
  WCHAR folder[MAX_PATH] = u"\\";
  // kBrowseFromOpenDialog is what hides New Folder. The command is still sent below to show that
  // the hidden button makes no folder.
  BrowseRequest request{script_.owner(), 0, folder, nullptr, kBrowseFromOpenDialog};
  bool hidden = false;
  script_.Run({[&] {
                 HWND page = DialogScript::Page(u"Browse");
                 hidden = !IsWindowVisible(GetDlgItem(page, IDC_BROWSE_NEWFOLDER));
                 DialogScript::Command(page, IDC_BROWSE_NEWFOLDER);  // does nothing
                 DialogScript::Command(page, IDCANCEL);
               }},
              [&] { return ShowBrowseDialog(&request); });
  EXPECT_TRUE(hidden);
  EXPECT_FALSE(IsDirectory(u"\\New Folder"));
}

// The view is hosted directly in a popup parent whose window procedure records each
// DVN_FOLDERSELECTED path. The fixture's folders are reused.
class DirViewTest : public FolderDialogs {
 protected:
  // RegisterClassW runs on each Make. A repeat registration of the same name fails and leaves the
  // first class, which has the same procedure.
  HWND Make(LPCWSTR initial) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = u"DirViewParent";
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, u"DirViewParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 300, nullptr, nullptr, nullptr, nullptr);
    RECT r{0, 0, 240, 300};
    view_ = CreateDirView(GetModuleHandleW(nullptr), parent_, &r, initial);
    // Null when the view was not created, so callers assert on it.
    return view_ ? GetDlgItem(view_, IDC_DIRVIEW_TREE) : nullptr;
  }
  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
  }
  static LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // The path is copied into a u16string while the message is handled, so the record does not
    // depend on lp staying valid.
    if (m == DVN_FOLDERSELECTED) Reported().push_back(reinterpret_cast<LPCWSTR>(lp));
    return DefWindowProcW(w, m, wp, lp);
  }
  // A function-local static, because the static ParentProc has no fixture to write to. It outlives
  // each test, so a test clears it before making the view.
  static std::vector<std::u16string>& Reported() {
    static std::vector<std::u16string> reported;
    return reported;
  }
  HWND parent_ = nullptr, view_ = nullptr;
};

TEST_F(DirViewTest, ReadsALevelWhenItOpensAndAgainAfterItClosed) {
  Reported().clear();
  HWND tree = Make(u"\\Music");
  ASSERT_NE(tree, nullptr);
  HTREEITEM root = TreeNext(tree, nullptr, TVGN_ROOT);
  EXPECT_EQ(TreeItemText(tree, root), u"My Device");
  ASSERT_FALSE(Reported().empty());
  // The initial folder given without a trailing backslash is reported with one.
  EXPECT_EQ(Reported().back(), u"\\Music\\");
  HTREEITEM music = TreeChildNamed(tree, root, u"Music");
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(Children(tree, music), (std::vector<std::u16string>{u"New Folder", u"New Folder (2)", u"Rock"}));
  // Jazz is made after Music's level was read, so only a fresh read can show it.
  CreateDirectoryW(u"\\Music\\Jazz", nullptr);
  // The user closes and opens it again with the keys.
  SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(music));
  // Left on the selected, open Music closes it, and the view drops its children. Right opens it
  // again and reads the level anew, which is how Jazz appears.
  SendMessageW(tree, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_TRUE(Children(tree, music).empty());  // forgotten while closed
  SendMessageW(tree, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(Children(tree, music), (std::vector<std::u16string>{u"Jazz", u"New Folder", u"New Folder (2)", u"Rock"}));
  // Only a folder with subfolders shows an expand button, before it is ever opened: files alone
  // give it none, and neither does opening it.
  const struct {
    const char16_t* folder;
    int children;
  } kButtons[] = {{u"Empty", 0}, {u"Music", 1}};
  for (const auto& c : kButtons) {
    HTREEITEM item = TreeChildNamed(tree, root, c.folder);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ItemChildren(tree, item), c.children) << "unopened";
  }
  HTREEITEM rock = TreeChildNamed(tree, music, u"Rock");
  ASSERT_NE(rock, nullptr);
  // Opening Rock loads Live. Rock keeps flag 1 once open, while Live, holding nothing, gets 0.
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(rock));
  HTREEITEM live = TreeChildNamed(tree, rock, u"Live");
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(ItemChildren(tree, rock), 1);
  EXPECT_EQ(ItemChildren(tree, live), 0) << "a folder holding nothing";
  HTREEITEM empty = TreeChildNamed(tree, root, u"Empty");
  // Opening Empty reads its level and finds only the file, so its flag stays 0.
  SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(empty));
  EXPECT_EQ(ItemChildren(tree, empty), 0) << "opened";
}

TEST_F(DirViewTest, AMissingInitialFolderLeavesTheDeepestExistingOneSelected) {
  // Gone and Deeper do not exist, so the selection stops at Rock, the deepest part of the path
  // that does.
  HWND tree = Make(u"\\Music\\Rock\\Gone\\Deeper");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(TreeItemText(tree, TreeNext(tree, nullptr, TVGN_CARET)), u"Rock");
}

TEST_F(DirViewTest, DenseScreensGetThirtyTwoPixelCells) {
  // Each pass writes a profile with that dpi and builds a fresh view. It checks the normal image
  // list: 96 dpi gives 16-pixel cells, 192 gives 32, and both hold six images.
  for (const auto& [dpi, cell] : {std::pair{96, 16}, std::pair{192, 32}}) {
    device_.WriteProfile("[program]\nhost = /nonexistent/zonbrel-test-program\n[screen]\ndpi = " + std::to_string(dpi) + "\n");
    HWND tree = Make(nullptr);
    ASSERT_NE(tree, nullptr) << dpi;
    auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(images, &cx, &cy));
    EXPECT_EQ(cx, cell) << dpi;
    EXPECT_EQ(cy, cell) << dpi;
    EXPECT_EQ(ImageList_GetImageCount(images), 6);
    // The parent is destroyed and cleared so the next pass's Make starts anew and TearDown does
    // not destroy it a second time.
    DestroyWindow(parent_);
    parent_ = nullptr;
  }
}

}  // namespace
}  // namespace zb::testing
