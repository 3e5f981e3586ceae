// A name with "/" in it typed into the Save dialog as a user types it, in the real player's Save
// Playlist and in zbdialog save: "Best/Of" and "AC/DC: x" are refused whole (the dialog says so
// and stays on the folder it shows), and the good name typed next is saved in that folder. The
// player writes the list there; zbdialog prints that path and exits 0, and exits 1 without a
// path when the dialog is cancelled after a refused name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/tests/support/playlist_dialog_in_player.h"
#include "device/text.h"
#include "gwes/dialogs/message_box.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kName = 1000, kFolder = 1006;
constexpr WCHAR kRefusal[] = u"Enter a unique name that";

class SaveNameInPlayer : public PlaylistDialogInPlayer {
 protected:
  void SetUp() override {
    PlaylistDialogInPlayer::SetUp();
    UseScreen(PlayerScreen{"save-240x320", 240, 320, 96, false});
    wm::ClearMessageBoxScript();
    wm::ClearShownMessageBoxes();
  }
  void TearDown() override { wm::ClearMessageBoxScript(); }

  // The Save dialog's page, once the dialog of that title shows it.
  static HWND SavePage(LPCWSTR title) {
    HWND page = nullptr;
    ReadUntil(
        [&] {
          HWND dialog = FindWindowW(nullptr, title);
          page = dialog ? ShownPage(dialog) : nullptr;
          return reinterpret_cast<LRESULT>(page && GetDlgItem(page, kName) ? page : nullptr);
        },
        [](LRESULT p) { return p != 0; });
    return page;
  }
  static std::u16string Text(HWND control) {
    WCHAR text[MAX_PATH] = {};
    GetWindowTextW(control, text, MAX_PATH);
    return text;
  }
  static int Refusals() {
    int n = 0;
    for (const wm::ShownMessageBox& box : wm::ShownMessageBoxes())
      n += box.caption == u"File Information" && box.text.rfind(kRefusal, 0) == 0;
    return n;
  }

  // `name` typed over what the name box holds, then the dialog's OK tapped.
  void TypeAndOk(HWND page, const std::string& name) {
    HWND box = GetDlgItem(page, kName);
    TapWindow(box, 90);
    Key("End");
    Key("BackSpace", static_cast<int>(Text(box).size()));
    ASSERT_EQ(Text(box), u"") << "the name box emptied";
    Type(name);
    ASSERT_EQ(zb::ToUtf8(Text(box)), name) << "typed into the name box";
    TapWindow(GetDlgItem(page, IDOK));
  }
  // The two names with "/" typed and refused: the dialog stays up on the folder it showed.
  void TwoNamesRefused(HWND page) {
    const std::u16string folder = Text(GetDlgItem(page, kFolder));
    int refused = 0;
    for (const char* name : {"Best/Of", "AC/DC: x"}) {
      wm::ScriptMessageBox(u"File Information", IDOK);
      ASSERT_NO_FATAL_FAILURE(TypeAndOk(page, name));
      ++refused;
      EXPECT_EQ(ReadUntil([] { return static_cast<LRESULT>(Refusals()); }, [&](LRESULT n) { return n == refused; }), refused)
          << name << " is refused with the message";
      EXPECT_TRUE(IsWindow(page)) << name << ": the dialog stays";
      EXPECT_EQ(Text(GetDlgItem(page, kFolder)), folder) << name << ": on the folder it showed";
    }
  }
};

TEST_F(SaveNameInPlayer, SavePlaylistRefusesANameWithASlashAndSavesTheNextNameWhereItShows) {
  MakeCardSong("Alpha.mp3", 20);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(ReadUntil([this] { return Ask(125); }, [](LRESULT n) { return n == 1; }), 1) << "the scan found the song";
  HWND dialog = OpenPlaylistDialog();
  ASSERT_NE(dialog, nullptr) << "the playlist dialog opened";
  Shot("dialog");
  // "Select Playlist", then "Save Playlist As..." (above "New Playlist from Folders..." and
  // "Organize Playlists").
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu([&] { TapWindow(GetDlgItem(dialog, 1070), 25); }, 0, 3));
  HWND page = SavePage(u"Save Playlist");
  ASSERT_NE(page, nullptr) << "Save Playlist As opened the save dialog";
  EXPECT_EQ(Text(GetDlgItem(page, kFolder)), u"\\My Documents");
  ASSERT_NO_FATAL_FAILURE(TwoNamesRefused(page));
  Shot("refused");
  ASSERT_NO_FATAL_FAILURE(TypeAndOk(page, "Clean Name"));

  const fs::path saved = device.Host("My Documents/Clean Name.m3u");
  const LRESULT written = ReadUntil(
      [&] {
        std::ifstream in(saved, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return static_cast<LRESULT>(text.find("\\Storage Card\\Music\\Alpha.mp3") != std::string::npos);
      },
      [](LRESULT v) { return v != 0; });
  EXPECT_EQ(written, 1) << "the list is saved in the folder the dialog showed, under the name typed";
  for (const char* made : {"My Documents/Best", "My Documents/Best.m3u", "My Documents/AC", "My Documents/Of.m3u"})
    EXPECT_FALSE(fs::exists(device.Host(made))) << made;
  for (const wm::ShownMessageBox& box : wm::ShownMessageBoxes())
    EXPECT_EQ(box.caption, u"File Information") << "no other box, such as a save that failed: " << zb::ToUtf8(box.text);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  Stop();
}

TEST_F(SaveNameInPlayer, ZbdialogSavePrintsOnlyThePathChosenInTheFolderShown) {
  CreateDirectoryW(u"\\My Documents", nullptr);
  struct Run {
    const char* what;
    bool cancel;  // after the refused names, instead of a good one
    int status;
    std::string printed;
  };
  const Run runs[] = {{"a good name after two refused", false, 0, "\\My Documents\\Clean Name\n"},
                      {"cancelled after two refused", true, 1, ""}};
  for (const Run& r : runs) {
    SCOPED_TRACE(r.what);
    wm::ClearShownMessageBoxes();
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ChildProcess zbdialog(ZBDIALOG_PATH, {"save", "\\My Documents"}, out);
    const std::optional<std::string> presenter = PresenterWindow();
    ASSERT_TRUE(presenter.has_value());
    shownOn = *presenter;
    HWND page = SavePage(u"Save As");
    ASSERT_NE(page, nullptr) << "zbdialog shows the save dialog";
    ASSERT_NO_FATAL_FAILURE(TwoNamesRefused(page));
    if (r.cancel) {
      Key("Escape");
    } else {
      ASSERT_NO_FATAL_FAILURE(TypeAndOk(page, "Clean Name"));
    }
    EXPECT_EQ(zbdialog.Wait(kLoadedMachineMs), r.status);
    std::string printed(4096, '\0');
    std::rewind(out);
    printed.resize(std::fread(printed.data(), 1, printed.size(), out));
    std::fclose(out);
    EXPECT_EQ(printed, r.printed) << "what zbdialog printed";
  }
  EXPECT_FALSE(fs::exists(device.Host("My Documents/Best"))) << "nothing made in a folder the name made up";
}

}  // namespace
}  // namespace zb::testing
