// The playlist dialog's menu bar on each kind of device: on a touch screen a menu key and six
// picture keys cut from the bitmap of the screen's density, on a Smartphone "Done" and a menu
// key; either way every command of the dialog's menu is offered, and a picture key acts on the
// list.
#include <gtest/gtest.h>
#include <aygshell.h>

#include <functional>
#include <set>

#include "core_playlist_fixture.h"
#include "folder_chooser_steps.h"
#include "playlist_dialog_ids.h"
#include "plugins/uikit/platform_probe.h"

namespace zb::testing {
namespace {

// One device to run the dialog on. profile is the text given to CorePlaylistTest, and phone
// selects the Smartphone expectations.
struct Device {
  const char* name;
  const char* profile;
  bool phone;
  int cell;  // the picture keys' size, 0 for none
};

// One button of the menu bar, as read back through TB_GETBUTTON.
struct Key {
  int command;
  int image;
  std::u16string text;
};

// The commands of the dialog's menu, each row met by any one of its ids ("Done" is the navigation
// bar's OK on a touch screen, a key of its own on a Smartphone).
const std::vector<std::vector<UINT>> kMenuTable = {
    {IDM_ADD_FILE}, {IDM_ADD_FOLDER}, {IDM_ADD_URL}, {IDM_REMOVE}, {IDM_REMOVE_ALL}, {IDM_INVERT},
    {IDM_DELETE_FILES}, {IDM_MOVE_UP, IDM_MOVE_UP_KEY, IDM_MOVE_UP_PHONE},
    {IDM_MOVE_DOWN, IDM_MOVE_DOWN_KEY, IDM_MOVE_DOWN_PHONE}, {IDM_PLAY_PAUSE, IDM_PLAY_PAUSE_PHONE},
    {IDM_PREVIOUS}, {IDM_STOP}, {IDM_NEXT}, {IDM_PAUSE}, {IDM_MULTIPLE}, {IDM_SORT_TITLE}, {IDM_SORT_FILENAME},
    {IDM_SORT_PATH}, {IDM_SORT_TRACK}, {IDM_SORT_REVERSE}, {IDM_SORT_RANDOM}};

// Each parameter builds the fixture from its device's profile before the base set-up runs.
class PlaylistMenuBar : public CorePlaylistTest, public ::testing::WithParamInterface<Device> {
 protected:
  PlaylistMenuBar() : CorePlaylistTest(GetParam().profile) {}
  void SetUp() override {
    // Called before the base set-up and again after tear-down, around each device's run.
    ForgetSmartphonePlatform();
    CorePlaylistTest::SetUp();
  }
  void TearDown() override {
    CorePlaylistTest::TearDown();
    ForgetSmartphonePlatform();
  }
  // Reads the buttons in bar order. iString is taken as a pointer to the button's text.
  static std::vector<Key> Keys(HWND bar) {
    std::vector<Key> keys;
    for (int i = 0; i < SendMessageW(bar, TB_BUTTONCOUNT, 0, 0); ++i) {
      TBBUTTON b{};
      SendMessageW(bar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
      keys.push_back({b.idCommand, b.iBitmap, reinterpret_cast<LPCWSTR>(b.iString)});
    }
    return keys;
  }
  // Walks submenus recursively. An item that opens a submenu adds that submenu's ids rather than
  // its own; every other item adds its command id.
  static void Collect(HMENU menu, std::set<UINT>& ids) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      if (HMENU sub = GetSubMenu(menu, i)) Collect(sub, ids);
      else ids.insert(GetMenuItemID(menu, i));
    }
  }
};

TEST_P(PlaylistMenuBar, OffersEveryCommandOfTheMenuAndItsPictureKeysAct) {
  const Device& d = GetParam();
  std::vector<Key> keys;
  std::set<UINT> offered;
  int cellWidth = 0, cellHeight = 0;
  bool hasPictures = false;
  std::vector<std::u16string> before, after;
  // The step drives the dialog that the second callable opens, and ends it with IDOK so that
  // ShowPlaylistDialog can return.
  script_.Run({[&] {
                 HWND dialog = DialogScript::Await(u"Playlist");
                 // If the dialog never appears, nothing is gathered, and the checks below fail.
                 if (!dialog) return;
                 HWND bar = MenuBarOf(dialog);
                 ASSERT_NE(bar, nullptr);
                 keys = Keys(bar);
                 for (const Key& k : keys) offered.insert(static_cast<UINT>(k.command));
                 // The commands behind the menu key count as offered, alongside the buttons' own
                 // ids.
                 Collect(reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETMENU, 0, 0)), offered);
                 auto pictures = reinterpret_cast<HIMAGELIST>(SendMessageW(bar, TB_GETIMAGELIST, 0, 0));
                 // Pictures count only when the image list holds exactly PLAYLIST_TOOLBAR_CELLS
                 // images.
                 hasPictures = pictures && ImageList_GetImageCount(pictures) == PLAYLIST_TOOLBAR_CELLS;
                 if (pictures) ImageList_GetIconSize(pictures, &cellWidth, &cellHeight);
                 if (!d.phone) {
                   // The first row selected, "Move Down" tapped on the bar.
                   HWND rows = GetDlgItem(GetDlgItem(dialog, PLAYLIST_LIST_ID), PLAYLIST_LISTVIEW_ID);
                   // Selecting and focusing the first row gives "Move Down" a row to act on.
                   ListView_SetItemState(rows, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                   before = Paths();
                   RECT key{};
                   SendMessageW(bar, TB_GETRECT, IDM_MOVE_DOWN_KEY, reinterpret_cast<LPARAM>(&key));
                   // TB_GETRECT gives bar-relative coordinates. Mapping both corners to the screen
                   // lets the stylus events land on the centre of the key.
                   MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&key), 2);
                   const POINT at{(key.left + key.right) / 2, (key.top + key.bottom) / 2};
                   zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y});
                   zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y});
                   // Waits until the key's effect shows in the paths.
                   PumpUntil([&] { return Paths() != before; });
                   after = Paths();
                 }
                 DialogScript::Command(dialog, IDOK);
               }},
              [&] { return ShowPlaylistDialog(script_.owner(), &Playlist()); });

  // A command counts as offered if any one id in its row is offered.
  for (const std::vector<UINT>& row : kMenuTable) {
    bool met = false;
    for (UINT id : row) met = met || offered.count(id);
    EXPECT_TRUE(met) << d.name << ": command " << row.front() << " is not offered";
  }
  if (d.phone) {
    // On a Smartphone, only "Done" and "Menu" are present, and there is no image list of the
    // expected size.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].command, IDOK);
    EXPECT_EQ(keys[0].text, u"Done");
    EXPECT_EQ(keys[1].text, u"Menu");
    EXPECT_FALSE(hasPictures);
    return;
  }
  // The order of the picture keys after "Menu". Key i must use image i, so the keys take the
  // bitmap's cells in order.
  const std::vector<int> pictureKeys = {IDM_PREVIOUS, IDM_STOP, IDM_PAUSE, IDM_NEXT, IDM_MOVE_UP_KEY, IDM_MOVE_DOWN_KEY};
  ASSERT_EQ(keys.size(), pictureKeys.size() + 1);
  EXPECT_EQ(keys[0].text, u"Menu");
  for (size_t i = 0; i < pictureKeys.size(); ++i) {
    EXPECT_EQ(keys[i + 1].command, pictureKeys[i]) << d.name;
    EXPECT_EQ(keys[i + 1].image, static_cast<int>(i)) << d.name;
  }
  EXPECT_TRUE(hasPictures) << d.name;
  // The cell is 16 by default and 32 on the 192-dpi profile, which matches each device's cell
  // value.
  EXPECT_EQ(cellWidth, d.cell) << d.name;
  EXPECT_EQ(cellHeight, d.cell) << d.name;
  // Moving the first row down swaps a and b: a, b, c becomes b, a, c.
  EXPECT_EQ(after, (std::vector<std::u16string>{u"\\Music\\b.mp3", u"\\Music\\a.mp3", u"\\Music\\c.mp3"})) << d.name;
}

// Each device's name becomes the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Devices, PlaylistMenuBar,
                         ::testing::Values(Device{"touch", "", false, 16},
                                           Device{"touch_dense", "[screen]\nwidth = 480\nheight = 640\ndpi = 192\n", false, 32},
                                           Device{"smartphone", "[os]\nplatform = SmartPhone\n", true, 0}),
                         [](const ::testing::TestParamInfo<Device>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zb::testing
