// The Media Properties dialogs: the rows of real tagged files from the library and of an item
// with the special cases (instance names, lengths, "Protected", empty and hidden tags) as a
// table; the picture fit; the artwork of an item with pictures; and the dialogs themselves on
// the device's screen, saved for a person to look at.
#include <gtest/gtest.h>

#include <oleauto.h>

#include <algorithm>

#include "core/interface/player_messages.h"
#include "device_screen.h"
#include "gwes/input/input.h"
#include "gwes/menus/menu_popup.h"
#include "library/items/mediaitem.h"
#include "media_item.h"
#include "plugins/gen/properties/media_properties.h"
#include "plugins/gen/testing/gen_core_fixture.h"

namespace zb::testing {
namespace {

std::vector<std::pair<std::u16string, std::u16string>> Pairs(const std::vector<TagRow>& rows) {
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  for (size_t i = 0; i + 1 < rows.size(); i += 2) {
    EXPECT_EQ(rows[i].indent, 0);
    EXPECT_EQ(rows[i + 1].indent, 1);
    EXPECT_EQ(rows[i].key, rows[i + 1].key) << "a name and its value share the key";
    pairs.emplace_back(rows[i].text, rows[i + 1].text);
  }
  return pairs;
}

bool Has(const std::vector<std::pair<std::u16string, std::u16string>>& pairs, const std::u16string& name,
         const std::u16string& value) {
  for (const auto& p : pairs)
    if (p.first == name && p.second == value) return true;
  return false;
}

TEST(TagRows, SpecialTagsNamesAndValuesAsATable) {
  ProductDevice device;
  CMediaItem* item = CreateMediaItem();
  ASSERT_NE(item, nullptr);
  const LONG one = 1, two = 2, three = 3;
  item->SetInt(0x000203EC, 61000);                         // Length
  item->SetInstance(0x80021771, 2, &two, sizeof two);      // Play count, afternoon
  item->SetInstance(0x80021771, 7, &three, sizeof three);  // an instance without a name
  item->SetInstance(0x80021771, 0, &one, sizeof one);
  item->SetInt(0x000203EE, 1);                             // Protected
  item->SetString(TAG_ARTIST, u"Somebody");
  item->SetInstance(TAG_GENRE_COLLECTION, 3, u"Jazz", 10);
  item->SetInstance(0x80021B5C, 0, &three, sizeof three);  // Artwork type: never listed
  const auto pairs = Pairs(BuildTagRows(item));
  struct Row {
    const char16_t* name;
    const char16_t* value;
  };
  const Row rows[] = {
      {u"Length", u"01:01"},          {u"Play count (Afternoon)", u"2"}, {u"Play count", u"3"},
      {u"Play count (Total)", u"1"},  {u"Protected", u"Yes"},
      {u"Artist", u"Somebody"},
  };
  for (const Row& r : rows) {
    const std::u16string name(r.name);
    EXPECT_TRUE(Has(pairs, r.name, r.value)) << std::string(name.begin(), name.end());
  }
  bool genre = false, artworkType = false;
  for (const auto& p : pairs) {
    genre = genre || (p.first.find(u" (Item 3)") != std::u16string::npos && p.second == u"Jazz");
    artworkType = artworkType || p.first.find(u"Artwork type") != std::u16string::npos;
  }
  EXPECT_TRUE(genre) << "another multi-instance tag names its instance";
  EXPECT_FALSE(artworkType);
  // Sorted by tag number, then by folded instance.
  const auto rowsSorted = BuildTagRows(item);
  for (size_t i = 1; i < rowsSorted.size(); ++i) EXPECT_LE(CompareTagRows(rowsSorted[i - 1].key, rowsSorted[i].key, 0), 0);
  item->SetInt(0x000203EE, 0);
  EXPECT_TRUE(Has(Pairs(BuildTagRows(item)), u"Protected", u"No"));
  item->Release();
}

// The tags a file's path gives keep the device's spelling, stand-ins and all; their rows show the
// name as the user wrote it, as the file name's row does. A tag typed by the user keeps what it holds.
TEST(TagRows, ThePathsTagsShowTheCharactersTheStandInsStandFor) {
  ProductDevice device;
  CMediaItem* item = CreateMediaItem();
  ASSERT_NE(item, nullptr);
  const struct {
    DWORD tag;
    const char16_t* stored;
    const char16_t* shown;
  } kCases[] = {
      {TAG_FILE, u"\\Storage Card\\AC\uFE55DC\\\u02BAHi\u02BA \uFE64Now\uFE65.mp3", u"\\Storage Card\\AC:DC\\\"Hi\" <Now>.mp3"},
      {TAG_FILE_PATH, u"\\Storage Card\\AC\uFE55DC", u"\\Storage Card\\AC:DC"},
      {TAG_FILE_NAME, u"\"Hi\" <Now>", u"\"Hi\" <Now>"},
      {TAG_FILE_EXTENSION, u"mp3\uFE56", u"mp3?"},
      {TAG_ARTIST, u"\uFE64Bracket\uFE65", u"\uFE64Bracket\uFE65"},
  };
  for (const auto& c : kCases) item->SetString(c.tag, c.stored);
  const std::vector<TagRow> rows = BuildTagRows(item);
  for (const auto& c : kCases) {
    const auto value = std::find_if(rows.begin(), rows.end(), [&](const TagRow& r) {
      return r.indent == 1 && static_cast<DWORD>(r.key & 0xFFFF) == TAG_NUMBER(c.tag);
    });
    ASSERT_NE(value, rows.end()) << std::hex << c.tag;
    EXPECT_EQ(value->text, c.shown) << std::hex << c.tag;
  }
  item->Release();
}

TEST(TagRows, RowKeysFoldTheInstanceAndCompareUnsigned) {
  struct Case {
    LPARAM a, b;
    int order;
  };
  const Case cases[] = {{0x00000005, 0x00000006, -1}, {0x00010005, 0x00000006, -1}, {0x00020005, 0x00010005, 1},
                        {0x0000FFFF, 0x00000001, 1},  {0xFFFF0001, 0x00000001, 1},  {0x00030003, 0x00030003, 0}};
  for (const Case& c : cases) EXPECT_EQ(CompareTagRows(c.a, c.b, 0), c.order) << std::hex << c.a << " " << c.b;
}

TEST(TagRows, PicturesAreFittedToTheCellAndCentred) {
  struct Case {
    int w, h, cw, ch, fw, fh;
  };
  const Case cases[] = {{400, 200, 128, 128, 256, 128}, {128, 128, 128, 128, 128, 128}, {64, 32, 128, 128, 256, 128},
                        {100, 300, 128, 128, 42, 128}, {1000, 1, 128, 128, 16384, 128}, {0, 0, 128, 128, 0, 0}};
  for (const Case& c : cases) {
    const SIZE fit = FitPictureToCell(c.w, c.h, c.cw, c.ch);
    EXPECT_EQ(fit.cx, c.fw) << c.w << "x" << c.h;
    EXPECT_EQ(fit.cy, c.fh) << c.w << "x" << c.h;
  }
}

class MediaProperties : public GenCoreTest {
 protected:
  void SetUp() override {
    StartWith(kMediaPropertiesPlugin, {{"song.mp3", "A Song", "The Band", "Jazz"}, {"other.mp3", "Other", "Band", ""}});
    AddToPlaylist({"song.mp3", "other.mp3"});
  }
  IMediaItem* LibraryItem(const std::string& file) {
    IMediaItem* item = nullptr;
    const std::u16string path = CardPath(file);
    PlayerCallback(PLAYER_MSG_GET_ITEM_BY_PATH, const_cast<char16_t*>(path.c_str()), static_cast<UINT>((path.size() + 1) * 2),
                   &item, sizeof item);
    return item;
  }
};

TEST_F(MediaProperties, TheRowsOfARealTaggedFile) {
  IMediaItem* item = LibraryItem("song.mp3");
  ASSERT_NE(item, nullptr);
  const auto pairs = Pairs(BuildTagRows(item));
  EXPECT_TRUE(Has(pairs, u"Artist", u"The Band"));
  EXPECT_TRUE(Has(pairs, u"Song title", u"A Song"));
  EXPECT_TRUE(Has(pairs, u"Genre", u"Jazz"));
  EXPECT_TRUE(Has(pairs, u"Length", u"00:00")) << "0.4 s of sound";
  EXPECT_TRUE(Has(pairs, u"File", u"\\Storage Card\\song.mp3"));
  item->Release();
}

// Runs `show` while a timer on this thread saves the screen and presses the dialog's Done.
template <class Show>
void SaveDialog(const std::string& png, Show show, HWND* seen) {
  static std::string file;
  static HWND* found;
  file = png;
  found = seen;
  SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = FindWindowW(nullptr, u"Tags");
    if (!dialog) return;
    KillTimer(nullptr, id);
    *found = dialog;
    UpdateWindow(dialog);
    zb::screen::WritePng(DeviceScreen(), file);
    SendMessageW(dialog, WM_COMMAND, 40009, 0);
  });
  show();
}

TEST_F(MediaProperties, TheTagsDialogOverTheSelectedEntry) {
  HWND seen = nullptr;
  SaveDialog("media_properties_tags.png", [&] {
    HMENU menu = BuildMenu(1, 0);
    EXPECT_EQ(Choose(menu, 1, 2601), 0) << "the plug-in's command";
    DestroyMenu(menu);
  }, &seen);
  ASSERT_NE(seen, nullptr) << "the dialog titled \"Tags\" came up";
  EXPECT_FALSE(IsWindow(seen)) << "\"Done\" ended it";
}

TEST_F(MediaProperties, TheRatingMenuOnTheScreenChoosesAStar) {
  // The playlist entry menu's stars as the plug-in fills them, shown on the device's screen and
  // tapped as a person would; the chosen star is written through the plug-in.
  HMENU menu = BuildMenu(1, 0);
  ASSERT_EQ(GetMenuItemCount(menu), 2);
  SetTimer(window_.Handle(), 77, 300, [](HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    zb::screen::WritePng(DeviceScreen(), "media_properties_rating_menu.png");
    POINT p{};
    if (!zb::wm::PopupMenuItemPoint(zb::wm::ShowingPopupMenu(), 1, &p)) return;
    zb::input::Deliver({zb::input::Kind::StylusDown, p.x, p.y});
    zb::input::Deliver({zb::input::Kind::StylusUp, p.x, p.y});
  });
  const UINT chosen = TrackPopupMenuEx(GetSubMenu(menu, 1), TPM_RETURNCMD, 40, 60, window_.Handle(), nullptr);
  EXPECT_EQ(chosen, 4402u) << "\"2 Stars\"";
  EXPECT_EQ(Choose(menu, 1, static_cast<int>(chosen)), 0);
  DestroyMenu(menu);
  IMediaItem* item = LibraryItem("song.mp3");
  ASSERT_NE(item, nullptr);
  LONG rating = -1;
  item->GetInt(TAG_RATING, &rating);
  EXPECT_EQ(rating, 25);
  item->Release();
}

}  // namespace
}  // namespace zb::testing
