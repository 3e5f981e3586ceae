// The list window's hold menu as a user meets it: the stylus held on a row opens it, and each
// command does its work through the player: plays, removes, inverts, edits the entry in its
// dialog (its rows across the window on a turned screen too), copies rows into a new playlist
// file, the favourites and a saved playlist, deletes the files only after a yes (Cancel deleting
// nothing), and saves the list under a new name.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "testing/screen_turn.h"
#include "core_playlist_fixture.h"
#include "favorites.h"
#include "settingsui/filedialogs/dialog_templates.h"

namespace zb::testing {
namespace {

// These are the hold menu's command ids, passed to HoldRow as the item to choose. A 0 dismisses
// the menu without choosing. kSavedBase + n picks the nth saved playlist, counted in name order.
enum HoldCommand : UINT {
  kPlay = 1,
  kRemove = 2,
  kInvert = 3,
  kCreateNew = 6,
  kEntry = 7,
  kDeleteFiles = 8,
  kFavorites = 11,
  kNewPlaylist = 999,
  kSavedBase = 1000,
};

class HoldMenu : public CorePlaylistTest {
 protected:
  // The list window is shown before each test. The fixture's rows are \Music\a.mp3, b.mp3 and
  // c.mp3.
  void SetUp() override {
    CorePlaylistTest::SetUp();
    ShowList();
  }
};

TEST_F(HoldMenu, ARowsMenuOffersItsCommandsAndALocalContentListCannotBeSavedFromIt) {
  const wm::ShownPopupMenu shown = HoldRow(1, 0);
  // The empty strings are separators. Create New Playlist is offered here, but not for the Local
  // Content list below.
  EXPECT_EQ(shown.texts, (std::vector<std::u16string>{u"Play", u"", u"Remove from list", u"Invert selection", u"",
                                                      u"Playlist Entry", u"Add To Playlist", u"Delete file(s)",
                                                      u"Create New Playlist"}));
  EXPECT_EQ(SelectedRows(), std::vector<int>{1}) << "the held row is selected";
  EXPECT_EQ(Paths().size(), 3u) << "a dismissed menu changes nothing";

  // The Local Content list, filled from the scan of the card's songs.
  Playlist().SetFileName(u"-");
  ASSERT_TRUE(PumpUntil([&] { return Playlist().GetCount() == 3; })) << Playlist().GetCount();
  const wm::ShownPopupMenu local = HoldRow(0, 0);
  EXPECT_EQ(local.texts, (std::vector<std::u16string>{u"Play", u"", u"Remove from list", u"Invert selection", u"",
                                                      u"Playlist Entry", u"Add To Playlist", u"Delete file(s)"}));
}

TEST_F(HoldMenu, PlayRemoveAndInvertWorkOnTheHeldRow) {
  // Each command reaches the player through the list window's queue: read once it has.
  HoldRow(2, kPlay);
  // The command is applied only once the queue is pumped, so each check waits for the state it
  // expects.
  PumpUntil([&] { return Playlist().GetCurrentIndex() == 2; });
  EXPECT_EQ(Playlist().GetCurrentIndex(), 2) << "the held row plays";

  const std::vector<std::u16string> kept{u"\\Music\\a.mp3", u"\\Music\\c.mp3"};
  HoldRow(1, kRemove);
  PumpUntil([&] { return Paths() == kept; });
  EXPECT_EQ(Paths(), kept);

  // Holding row 0 selects only row 0, so inverting leaves only row 1 (c.mp3) selected.
  HoldRow(0, kInvert);
  PumpUntil([&] { return SelectedRows() == std::vector<int>{1}; });
  EXPECT_EQ(SelectedRows(), std::vector<int>{1}) << "the held row went out of the selection, the other in";
}

TEST_F(HoldMenu, TheEntryDialogShowsThePathAndOkReplacesItCancelKeepsIt) {
  std::u16string shownPath, editText;
  script_.Paced();
  script_.Run({[&] {
                 HWND d = DialogScript::Await(u"Playlist Entry");
                 if (!d) return;
                 WCHAR text[MAX_PATH] = {};
                 // Control 1077 shows the entry's path and 1078 is the field to edit. Both start
                 // with b.mp3's path.
                 GetDlgItemTextW(d, 1077, text, MAX_PATH);
                 shownPath = text;
                 GetDlgItemTextW(d, 1078, text, MAX_PATH);
                 editText = text;
                 SetDlgItemTextW(d, 1078, u"\\Music\\z.mp3");
                 DialogScript::Command(d, IDOK);
               }},
              [&] { return HoldRow(1, kEntry); });
  EXPECT_EQ(shownPath, u"\\Music\\b.mp3");
  EXPECT_EQ(editText, u"\\Music\\b.mp3");
  EXPECT_EQ(Playlist().GetItemPath(1), u"\\Music\\z.mp3");

  script_.Run({[&] {
                 HWND d = DialogScript::Await(u"Playlist Entry");
                 if (!d) return;
                 SetDlgItemTextW(d, 1078, u"\\Music\\other.mp3");
                 // The edit made before Cancel must not reach the playlist.
                 DialogScript::Command(d, IDCANCEL);
               }},
              [&] { return HoldRow(1, kEntry); });
  EXPECT_EQ(Playlist().GetItemPath(1), u"\\Music\\z.mp3") << "Cancel keeps the entry";
}

// The entry dialog open while the screen turns, both ways: its path and its field span the
// window on each screen.
TEST_F(HoldMenu, TheEntryDialogsRowsSpanTheWindowOnEachScreenItTurnsTo) {
  std::vector<std::pair<RECT, RECT>> seen;  // the window's client area and the field in it
  auto read = [&] {
    HWND d = DialogScript::Await(u"Playlist Entry");
    if (!d) return;
    RECT r{};
    GetWindowRect(d, &r);
    // The step is retried until the dialog is as wide as the screen, that is, laid out again for
    // the turn.
    if (r.right - r.left != GetSystemMetrics(SM_CXSCREEN)) return DialogScript::NotYet();
    RECT client{}, field{};
    GetClientRect(d, &client);
    GetWindowRect(GetDlgItem(d, 1078), &field);
    // This maps the field into the dialog's client coordinates, so field.left is its left margin.
    MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&field), 2);
    seen.emplace_back(client, field);
  };
  script_.Paced();
  // The steps run in order: turn the screen to 90° once the dialog is open, read, turn back
  // upright, read again, then cancel.
  script_.Run({[&] {
                 if (DialogScript::Await(u"Playlist Entry")) {
                   EXPECT_EQ(TurnScreen(DMDO_90), DISP_CHANGE_SUCCESSFUL);
                 }
               },
               read, [] { EXPECT_EQ(TurnScreen(DMDO_0), DISP_CHANGE_SUCCESSFUL); }, read,
               [&] { DialogScript::Command(DialogScript::Page(u"Playlist Entry"), IDCANCEL); }},
              [&] { return HoldRow(1, kEntry); });
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& [client, field] : seen) {
    SCOPED_TRACE(client.right);
    // The field spans the window with equal margins on both sides. For example, with a client
    // right edge of 320 and a margin of 4, the width is 312.
    EXPECT_EQ(field.right - field.left, client.right - 2 * field.left) << "the field spans the window";
  }
  // The first reading was taken on the turned screen.
  EXPECT_GT(seen[0].first.right, seen[1].first.right) << "turned, the window is wider than upright";
}

TEST_F(HoldMenu, AddToPlaylistCopiesTheRowIntoANewFileTheFavoritesAndASavedPlaylist) {
  WriteDeviceFile(u"\\Lists\\Mix.m3u", "#EXTM3U\r\n\\Music\\old.mp3\r\n");
  // Saved playlists come from a scan of the device, so the test waits until Mix is listed.
  ASSERT_TRUE(WaitForSaved({u"Mix"})) << "the scan did not list the saved playlist";

  // New Playlist: the save dialog proposes the next free name in the playlist folder.
  std::u16string proposed;
  script_.Paced();
  script_.Run({[&] {
                 HWND save = DialogScript::Await(u"Save Playlist");
                 if (!save) return;
                 WCHAR name[MAX_PATH] = {};
                 GetDlgItemTextW(save, IDC_FD_NAME, name, MAX_PATH);
                 proposed = name;
                 DialogScript::Command(save, IDOK);
               }},
              [&] { return HoldRow(1, kNewPlaylist); });
  // The proposed name contains "Playlist", and the file lands as \Lists\Playlist.m3u.
  EXPECT_NE(proposed.find(u"Playlist"), std::u16string::npos);
  const std::string made = ReadDeviceText(u"\\Lists\\Playlist.m3u");
  EXPECT_NE(made.find("b.mp3"), std::string::npos) << made;
  EXPECT_EQ(made.find("a.mp3"), std::string::npos) << "only the held row: " << made;
  // The fixture's list has no file name, and copying rows out does not give it one.
  EXPECT_EQ(Playlist().GetFileName(), u"") << "the shown list stays what it was";

  HoldRow(2, kFavorites);
  const std::string favorites = ReadDeviceText(GetFavoritesPath().c_str());
  EXPECT_NE(favorites.find("c.mp3"), std::string::npos) << favorites;

  // Now both saved lists exist, and Mix sorts before Playlist, so it is index 0.
  ASSERT_TRUE(WaitForSaved({u"Mix", u"Playlist"}));
  HoldRow(0, kSavedBase + 0);  // "Mix", first by name
  const std::string mix = ReadDeviceText(u"\\Lists\\Mix.m3u");
  const size_t old = mix.find("old.mp3"), added = mix.find("a.mp3");
  // The held row is appended after Mix's existing entry.
  EXPECT_TRUE(old != std::string::npos && added != std::string::npos && old < added) << "appended after its own:\n" << mix;
}

TEST_F(HoldMenu, DeleteFilesAsksAndCancelDeletesNothingYesDeletesTheFileAndItsRow) {
  // Clearing the shown boxes first lets the count below cover only this test's question.
  wm::ClearShownMessageBoxes();
  // The next box with this title is answered with the given button.
  wm::ScriptMessageBox(u"Confirm File Delete", IDCANCEL);
  HoldRow(0, kDeleteFiles);
  EXPECT_TRUE(Exists(u"\\Music\\a.mp3")) << "Cancel deletes nothing";
  EXPECT_EQ(Paths().size(), 3u);
  ASSERT_EQ(wm::ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(wm::ShownMessageBoxes()[0].text, u"Are you sure you want to delete '\\Music\\a.mp3'?");

  wm::ScriptMessageBox(u"Confirm File Delete", IDNO);
  HoldRow(0, kDeleteFiles);
  EXPECT_TRUE(Exists(u"\\Music\\a.mp3")) << "No keeps it";

  wm::ScriptMessageBox(u"Confirm File Delete", IDYES);
  HoldRow(0, kDeleteFiles);
  EXPECT_FALSE(Exists(u"\\Music\\a.mp3"));
  // Yes removes both the file and its row, and leaves the other files alone.
  EXPECT_EQ(Paths(), (std::vector<std::u16string>{u"\\Music\\b.mp3", u"\\Music\\c.mp3"}));
  EXPECT_TRUE(Exists(u"\\Music\\b.mp3"));
}

TEST_F(HoldMenu, CreateNewPlaylistSavesTheListUnderTheNameChosenAndTheListTakesIt) {
  script_.Paced();
  script_.Run({[&] {
                 HWND save = DialogScript::Await(u"Save Playlist");
                 if (!save) return;
                 // The name is typed without an ending; the list is saved as \Lists\Evening.m3u.
                 SetDlgItemTextW(save, IDC_FD_NAME, u"Evening");
                 DialogScript::Command(save, IDOK);
               }},
              [&] { return HoldRow(0, kCreateNew); });
  const std::string saved = ReadDeviceText(u"\\Lists\\Evening.m3u");
  const size_t a = saved.find("a.mp3"), b = saved.find("b.mp3"), c = saved.find("c.mp3");
  EXPECT_TRUE(a != std::string::npos && a < b && b < c && c != std::string::npos) << "every row, in order:\n" << saved;
  EXPECT_EQ(Playlist().GetFileName(), u"\\Lists\\Evening.m3u");

  // Cancelled: no file, and the list keeps its name.
  script_.Run({[&] {
                 HWND save = DialogScript::Await(u"Save Playlist");
                 if (!save) return;
                 SetDlgItemTextW(save, IDC_FD_NAME, u"Never");
                 DialogScript::Command(save, IDCANCEL);
               }},
              [&] { return HoldRow(0, kCreateNew); });
  // Cancel writes nothing, even with a name typed.
  EXPECT_FALSE(Exists(u"\\Lists\\Never.m3u"));
  EXPECT_EQ(Playlist().GetFileName(), u"\\Lists\\Evening.m3u");
}

}  // namespace
}  // namespace zb::testing
