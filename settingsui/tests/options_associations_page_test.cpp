// The Associations page: the extension list (skin files, playlist types and every decoder's,
// each once), an extension unchecked and applied losing the player's association, one checked
// gaining it, and Cancel leaving the registry alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings/associations.h"
#include "options_test_kit.h"
#include "settingsui/options/options_pages.h"
#include "settingsui/options/settings_tree.h"

// This is declared at global scope, outside zb::testing, so the call below binds to the global
// function that builds the page's extension list.
std::vector<std::u16string> AssociationExtensions();

namespace zb::testing {
namespace {

// kTree is the page's file-type tree and kEnforce is the check box whose state apply stores as
// fileAssociationsEnforced.
constexpr int kTree = 1113, kEnforce = 1029;

class AssociationsPage : public ::testing::Test {
 protected:
  void SetUp() override { DestroySettings(); }
  void TearDown() override { DestroySettings(); }
  ProductDevice device_;
};

TEST_F(AssociationsPage, ListsEachExtensionOnceSorted) {
  const std::vector<std::u16string> list = AssociationExtensions();
  for (const char16_t* ext : {u"ZSZ", u"WSZ", u"SKN", u"M3U", u"M3U8", u"PLS", u"ASX", u"PLT", u"PSPL"})
    EXPECT_EQ(std::count(list.begin(), list.end(), std::u16string(ext)), 1) << std::string(ext, ext + 4);
  // Sorted order together with no equal neighbours proves that no extension appears twice anywhere
  // in the list, not just the ones named above.
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
  for (size_t i = 1; i < list.size(); ++i) EXPECT_NE(list[i - 1], list[i]);
}

TEST_F(AssociationsPage, UncheckingRemovesAndCheckingAddsTheAssociation) {
  // SetExtension takes the extension with its leading dot, while IsAssociated takes it without
  // one.
  SetExtension(GetSettings(), u".m3u", TRUE);
  ASSERT_TRUE(IsAssociated(u"m3u"));
  ASSERT_FALSE(IsAssociated(u"pls"));
  {
    LonePage page(512, AssociationsPageProc);
    HWND tree = page.item(kTree);
    HTREEITEM m3u = TreePath(tree, {u"File Types", u"M3U"});
    HTREEITEM pls = TreePath(tree, {u"File Types", u"PLS"});
    ASSERT_TRUE(m3u && pls);
    EXPECT_EQ(TreeItemImage(tree, m3u), TREE_IMAGE_CHECKED);
    EXPECT_EQ(TreeItemImage(tree, pls), TREE_IMAGE_UNCHECKED);
    ToggleTreeItem(tree, m3u, FALSE);
    ToggleTreeItem(tree, pls, FALSE);
    CheckDlgButton(page.page(), kEnforce, BST_CHECKED);
    page.Apply();
  }
  EXPECT_FALSE(IsAssociated(u"m3u"));
  EXPECT_TRUE(IsAssociated(u"pls"));
  EXPECT_EQ(GetSettings()->fileAssociationsEnforced, 1u);
}

TEST_F(AssociationsPage, CancelLeavesTheAssociationsAlone) {
  SetExtension(GetSettings(), u".m3u", TRUE);
  // A text dump of the registry taken before the page opens; the same dump after Cancel must match
  // it exactly.
  const std::string before = RunZbreg({"dump"});
  {
    LonePage page(512, AssociationsPageProc);
    ToggleTreeItem(page.item(kTree), TreePath(page.item(kTree), {u"File Types", u"M3U"}), FALSE);
    // PSN_RESET is the notification a property sheet sends on Cancel, so the unchecked M3U must
    // not reach the registry.
    page.Notify(PSN_RESET);
  }
  EXPECT_TRUE(IsAssociated(u"m3u"));
  EXPECT_EQ(RunZbreg({"dump"}), before);
}

}  // namespace
}  // namespace zb::testing
