// The library's folder changed on the Library page of the real player, as a user changes it: the
// folder chosen in the folder tree ("Browse"), its names shown as the user wrote them (a device
// keeps the characters its names refuse as look-alike stand-ins), lands in the location box as
// written and the library moves into the real folder; a card that is full keeps the library where
// it was, and the box that says so says why. At 240x320 and 480x640; the
// screens are kept for a person to look at.
#include <filesystem>
#include <string>

#include "core/common/name_as_title.h"
#include "device/text.h"
#include "gwes/dialogs/message_box.h"
#include "options_in_player.h"
#include "settingsui/filedialogs/dialog_templates.h"
#include "testing/small_store.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kLibraryTab = 1, kLocationBox = 1124, kBrowseButton = 1122;
constexpr char16_t kNotRelocated[] =
    u"Zonbrel could not relocate the library. Please try moving the file manually via File Explorer.";

std::u16string BoxText(HWND control) {
  WCHAR text[1024] = {};
  GetWindowTextW(control, text, 1024);
  return text;
}

class LibraryFolderInPlayer : public OptionsInPlayer, public ::testing::WithParamInterface<NamedScreen> {
 protected:
  // The Library page of the sheet the Options menu opened.
  HWND LibraryPage() {
    HWND sheet = OpenSheet();
    EXPECT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
    sheet_ = sheet;
    return sheet ? ShowPage(sheet, kLibraryTab) : nullptr;
  }
  // The folder dialog "Browse" opened, and its tree once it holds the focus.
  HWND BrowseTree(HWND page) {
    TapWindow(GetDlgItem(page, kBrowseButton));
    HWND tree = nullptr;
    ReadUntil(
        [&] {
          tree = nullptr;
          if (HWND dialog = FindWindowW(nullptr, u"Browse"))
            for (HWND c = GetWindow(dialog, GW_CHILD); c && !tree; c = GetWindow(c, GW_HWNDNEXT)) tree = GetDlgItem(c, IDC_BROWSE_TREE);
          return reinterpret_cast<LRESULT>(tree && SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) ? tree : nullptr);
        },
        [](LRESULT w) { return w != 0; });
    return tree;
  }
  // The folder dialog's OK: the left key of its soft-key bar.
  void TapBrowseOk() {
    HWND dialog = FindWindowW(nullptr, u"Browse");
    HWND bar = nullptr;
    ReadUntil(
        [&] {
          for (HWND b : Shown("ToolbarWindow32"))
            if (GetWindow(b, GW_OWNER) == dialog) bar = b;
          return reinterpret_cast<LRESULT>(bar);
        },
        [](LRESULT b) { return b != 0; });
    ASSERT_NE(bar, nullptr) << "the folder dialog's soft keys";
    TapWindow(bar, 25);
    ASSERT_EQ(ReadUntil([] { return reinterpret_cast<LRESULT>(FindWindowW(nullptr, u"Browse")); }, [](LRESULT w) { return w == 0; }),
              0)
        << "the folder dialog closed";
  }
  // The folder the tree shows right above the one it opened on (the library's), chosen with the
  // keys and OK; the tree kept as `shot` when named.
  void ChooseTheFolderAbove(HWND page, const std::string& shot = {}) {
    HWND tree = BrowseTree(page);
    ASSERT_NE(tree, nullptr) << "the folder dialog opened on the library's folder";
    const LRESULT opened = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    Key("Up");
    ASSERT_NE(ReadUntil([&] { return SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0); }, [&](LRESULT at) { return at != opened; }),
              opened)
        << "Up chose another folder";
    if (!shot.empty()) {
      RealSleep(500);  // the tree repainted
      Shot(shot);
    }
    ASSERT_NO_FATAL_FAILURE(TapBrowseOk());
  }
  // The box that says the library was not moved, kept as `shot` once painted and answered with
  // OK from the keys: what it said, as the device tells the test once it is answered.
  void AnswerTheErrorBox(const std::string& shot, std::u16string* said) {
    HWND box = nullptr;
    ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>((box = FindWindowW(u"ZbMessageBox", u"Error")) != nullptr); },
                        [](LRESULT v) { return v != 0; }),
              1)
        << "a box says the library was not moved";
    RealSleep(500);  // the box painted
    Shot(shot);
    Key("Return");
    ASSERT_EQ(ReadUntil([box] { return static_cast<LRESULT>(IsWindow(box)); }, [](LRESULT shown) { return !shown; }), 0)
        << "the box closed";
    for (const zb::wm::ShownMessageBox& shown : zb::wm::ShownMessageBoxes())
      if (shown.caption == u"Error") *said = shown.text;
  }
  HWND sheet_ = nullptr;
};

// Folders named with the characters a device's names refuse and in Japanese: the tree shows them
// as written (kept for a person to look at), the folder chosen shows so in the location box, and
// the library moves into that very folder on the card.
TEST_P(LibraryFolderInPlayer, TheFolderTreeShowsNamesAsWrittenAndTheLibraryMovesIntoTheFolderChosen) {
  const NamedScreen& s = GetParam();
  UseScreen(s.width, s.height, s.dpi);
  // On the host, in UTF-8: the card's folders as the user named them.
  const std::string riff = "Riff*Raff", night = "\xE5\xA4\x9C\xE3\x81\xAE\xE6\xAD\x8C";  // 夜の歌
  fs::create_directories(device.card() / riff);
  fs::create_directories(device.card() / night);
  WriteSettingText(u"metadataLocation", u"\\Storage Card\\" + zb::FromUtf8(night));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>(fs::exists(device.card() / night / "metadata.db")); },
                      [](LRESULT v) { return v != 0; }),
            1)
      << "the library opened in its folder";

  HWND page = LibraryPage();
  ASSERT_NE(page, nullptr);
  // The folder before the library's own, sorted as the names show.
  ASSERT_NO_FATAL_FAILURE(ChooseTheFolderAbove(page, std::string("browse-names-") + s.name));
  EXPECT_EQ(BoxText(GetDlgItem(page, kLocationBox)), u"\\Storage Card\\Riff*Raff") << "the location box shows the name as written";
  ASSERT_NO_FATAL_FAILURE(TapSheetOk(sheet_));

  EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(fs::exists(device.card() / riff / "metadata.db")); },
                      [](LRESULT v) { return v != 0; }),
            1)
      << "the library moved into the folder chosen, on the card";
  EXPECT_EQ(player->Stop(), 0);
  EXPECT_FALSE(fs::exists(device.card() / night / "metadata.db")) << "and left the one it was in";
  EXPECT_EQ(SettingText(u"metadataLocation"), u"\\Storage Card\\Riff\uFE61Raff") << "the setting names the device's folder";
  EXPECT_EQ(RunTool({"sqlite3", (device.card() / riff / "metadata.db").string(), "PRAGMA integrity_check;"}).out, "ok\n");
}

// A library on one card moved onto another that has no room for it: the sheet's box says, after its
// own words, that the store is full and where the library stays; the library stays there, whole,
// and the setting names it again.
TEST_P(LibraryFolderInPlayer, AMoveOntoAFullCardSaysWhyAndTheLibraryStaysWhereItWas) {
  SmallStore store(8 << 20);
  if (!store.unavailable().empty()) GTEST_SKIP() << store.unavailable();
  // The full card on the small store; the library's own card beside the device, apart from it.
  const fs::path card = store.root() / "card";
  const struct Removed {
    fs::path folder;
    ~Removed() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } own{device.root().parent_path() / (device.root().filename().string() + "-card2")};
  fs::create_directories(card);
  fs::create_directories(own.folder);
  const NamedScreen& s = GetParam();
  device.WriteProfile(ScreenProfile(s.width, s.height, s.dpi) + "\n[storage cards]\nStorage Card = " + card.string() +
                      "\nStorage Card2 = " + own.folder.string() + "\n");
  WriteSettingText(u"metadataLocation", u"\\Storage Card2");
  ASSERT_NO_FATAL_FAILURE(Start());
  const fs::path database = own.folder / "metadata.db";
  ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>(fs::exists(database)); }, [](LRESULT v) { return v != 0; }), 1)
      << "the library opened on its card";

  // "Storage Card" sorts right before "Storage Card2", where the folder dialog opens.
  HWND page = LibraryPage();
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(ChooseTheFolderAbove(page));
  ASSERT_EQ(BoxText(GetDlgItem(page, kLocationBox)), u"\\Storage Card");
  store.Fill(16 << 10);  // room for a little, not for the library
  zb::wm::ClearShownMessageBoxes();
  ASSERT_NO_FATAL_FAILURE(TapSheetOk(sheet_));

  std::u16string said;
  ASSERT_NO_FATAL_FAILURE(AnswerTheErrorBox(std::string("full-card-move-") + s.name, &said));
  EXPECT_EQ(said.rfind(kNotRelocated, 0), 0u) << "the box's own words first: " << zb::ToUtf8(said);
  EXPECT_NE(said.find(u"\\Storage Card\\metadata.db: there is no room left on the storage; it stays at "
                      u"\\Storage Card2\\metadata.db."),
            std::u16string::npos)
      << "and why, and where the library stays: " << zb::ToUtf8(said);
  EXPECT_EQ(player->Stop(), 0);
  store.Free();
  EXPECT_EQ(SettingText(u"metadataLocation"), u"\\Storage Card2") << "the setting names the library's card again";
  EXPECT_FALSE(fs::exists(card / "metadata.db"));
  EXPECT_EQ(RunTool({"sqlite3", database.string(), "PRAGMA integrity_check;"}).out, "ok\n") << "the library stays whole";
}

// A move into a folder named with the characters a device's names refuse that has gone meanwhile:
// the box says why with both folders as the user wrote them, as the tree and the location box
// showed them, not with the device's stand-ins; the library stays in its own folder. The box is
// kept for a person to look at: its long text wraps whole inside the screen.
TEST_P(LibraryFolderInPlayer, AFailedMoveNamesTheFoldersAsTheUserWroteThem) {
  const NamedScreen& s = GetParam();
  UseScreen(s.width, s.height, s.dpi);
  const std::string riff = "Riff*Raff", night = "\xE5\xA4\x9C\xE3\x81\xAE\xE6\xAD\x8C: Riff?";  // 夜の歌: Riff?
  fs::create_directories(device.card() / riff);
  fs::create_directories(device.card() / night);
  WriteSettingText(u"metadataLocation", u"\\Storage Card\\" + PathFromTitle(zb::FromUtf8(night)));
  ASSERT_NO_FATAL_FAILURE(Start());
  const fs::path database = device.card() / night / "metadata.db";
  ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>(fs::exists(database)); }, [](LRESULT v) { return v != 0; }), 1)
      << "the library opened in its folder";

  HWND page = LibraryPage();
  ASSERT_NE(page, nullptr);
  ASSERT_NO_FATAL_FAILURE(ChooseTheFolderAbove(page));
  ASSERT_EQ(BoxText(GetDlgItem(page, kLocationBox)), u"\\Storage Card\\Riff*Raff");
  fs::remove_all(device.card() / riff);  // gone before OK
  zb::wm::ClearShownMessageBoxes();
  ASSERT_NO_FATAL_FAILURE(TapSheetOk(sheet_));

  std::u16string said;
  ASSERT_NO_FATAL_FAILURE(AnswerTheErrorBox(std::string("failed-move-names-") + s.name, &said));
  EXPECT_NE(said.find(u"The library could not be moved to \\Storage Card\\Riff*Raff\\metadata.db: its folder does not exist; "
                      u"it stays at \\Storage Card\\" +
                      zb::FromUtf8(night) + u"\\metadata.db."),
            std::u16string::npos)
      << "the folders as written: " << zb::ToUtf8(said);
  EXPECT_EQ(player->Stop(), 0);
  EXPECT_EQ(SettingText(u"metadataLocation"), u"\\Storage Card\\" + PathFromTitle(zb::FromUtf8(night)))
      << "the setting names the library's own folder again";
  EXPECT_EQ(RunTool({"sqlite3", database.string(), "PRAGMA integrity_check;"}).out, "ok\n") << "the library stays whole";
}

INSTANTIATE_TEST_SUITE_P(Screens, LibraryFolderInPlayer, ::testing::Values(kSmallScreen, kLargeScreen), ScreenTestName<NamedScreen>);

}  // namespace
}  // namespace zb::testing
