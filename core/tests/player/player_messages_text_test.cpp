// Player callback messages that copy text out: whole when the out size holds it, cut and still
// terminated within the size where the id copies what fits, nothing where it copies only whole
// texts, and nothing at all for an out size of 0; those that open a dialog answer after the user
// did, either way.
#include <optional>

#include "core/settings/settings.h"
#include "core/window/main_window_state.h"
#include "dialog_script.h"
#include "local_content.h"
#include "player_message_cases.h"
#include "product_device.h"
#include "settingsui/filedialogs/dialog_templates.h"
#include "playlists/tests/folder_chooser_steps.h"
#include "testing/test_clock.h"

namespace zb::testing {
namespace {

// Adds nothing to MessageTest; the text cases share its set-up, and DialogMessages below derives
// from it.
class TextMessages : public MessageTest {};

// With in word 1, the 4099 cases and the 4140 peeks from index 0 expect to read this entry.
constexpr char16_t kTwo[] = u"\\Music\\two.fake";  // 15 characters: 32 bytes with its terminator

// Each case gives a name, the message id, a lambda that sets the in word and out size, the return
// expected from the callback and a lambda that checks the out buffer and word after the call. The
// 4099 cases copy only whole paths and otherwise write the needed byte count back into the word.
// The 4140 cases return 0 even when nothing fits, and with 10 bytes, room for 4 characters, they
// write only a terminator.
TEST_F(TextMessages, PlaylistPathsCopyWholeOrTellTheSizeTheyNeed) {
  RunMessageCases({
      {"4099 fits", PLAYER_MSG_GET_PLAYLIST_FILE, [](MessageArgs& a) { a.Word(1); a.Out(64); }, 0,
       [](MessageArgs& a) { EXPECT_EQ(a.out->Wide(), kTwo); }},
      {"4099 exactly fits", PLAYER_MSG_GET_PLAYLIST_FILE, [](MessageArgs& a) { a.Word(1); a.Out(32); }, 0,
       [](MessageArgs& a) { EXPECT_EQ(a.out->Wide(), kTwo); }},
      {"4099 one byte short", PLAYER_MSG_GET_PLAYLIST_FILE, [](MessageArgs& a) { a.Word(1); a.Out(31); }, -1,
       [](MessageArgs& a) {
         // 31 bytes hold 15 UTF-16 units and one stray byte, one short of the 32 that the path and
         // terminator need, so no byte of the buffer is written.
         EXPECT_TRUE(a.out->Untouched());
         EXPECT_EQ(a.word, 32u);  // the bytes it needs
       }},
      {"4099 out size 0", PLAYER_MSG_GET_PLAYLIST_FILE, [](MessageArgs& a) { a.Word(0); a.Out(0); }, -1,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      {"4099 no such entry", PLAYER_MSG_GET_PLAYLIST_FILE, [](MessageArgs& a) { a.Word(2); a.Out(64); }, -1,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); EXPECT_EQ(a.word, 2u); }},
      {"4099 no in word", PLAYER_MSG_GET_PLAYLIST_FILE, [](MessageArgs& a) { a.Out(64); }, -1,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      {"4140 next entry", PLAYER_MSG_PEEK_AHEAD, [](MessageArgs& a) { a.Word(1); a.Out(64); }, 0,
       [](MessageArgs& a) { EXPECT_EQ(a.out->Wide(), kTwo); }},
      {"4140 default step", PLAYER_MSG_PEEK_AHEAD, [](MessageArgs& a) { a.Out(64); }, 0,
       [](MessageArgs& a) { EXPECT_EQ(a.out->Wide(), kTwo); }},
      {"4140 short buffer", PLAYER_MSG_PEEK_AHEAD, [](MessageArgs& a) { a.Word(1); a.Out(10); }, 0,
       [](MessageArgs& a) { EXPECT_EQ(a.out->Wide(), u""); }},
      {"4140 out size 0", PLAYER_MSG_PEEK_AHEAD, [](MessageArgs& a) { a.Word(1); a.Out(0); }, 0,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      {"4140 no out", PLAYER_MSG_PEEK_AHEAD, [](MessageArgs& a) { a.Word(1); }, 0, nullptr},
  });
  // This runs after every case above, so it also holds for the short-buffer and out-size-0 peeks.
  EXPECT_EQ(Playlist().GetCurrentIndex(), 0);  // peeking moved nothing
}

// Out sizes are in bytes and each character takes two. Out(8) leaves room for 3 characters and a
// terminator, so the name is cut to its 3-character prefix, and Out(10) leaves 4 characters of the
// favorites path.
TEST_F(TextMessages, NamesAndFoldersCopyAtMostTheOutSize) {
  // This is the text the 4153 cases copy.
  core_->SetPlaylistFileName(u"\\My Documents\\mix.m3u");
  // The title the 4360 cases copy is 4 characters, so it takes 10 bytes with the terminator; that
  // is why Out(10) succeeds and Out(9) does not.
  wcscpy(MainWindow().title, u"Song");
  // Built from the program file folder so the 4358 expectations follow wherever the device keeps
  // it.
  const std::u16string favorites = ProgramFilePath(u"Favorites.dat");
  // The return values differ by id. 4153 answers -1 even when it copies, and 4358 answers 0 with
  // an out buffer and -1 without. 4360 answers 1 only when the whole title fits and 0 otherwise,
  // and 4359 answers 1 for a folder copied whole.
  RunMessageCases({
      {"4153 whole", PLAYER_MSG_GET_PLAYLIST_NAME, [](MessageArgs& a) { a.Out(128); }, -1,
       [](MessageArgs& a) { EXPECT_EQ(a.out->Wide(), u"\\My Documents\\mix.m3u"); }},
      {"4153 cut", PLAYER_MSG_GET_PLAYLIST_NAME, [](MessageArgs& a) { a.Out(8); }, -1,
       [](MessageArgs& a) { EXPECT_EQ(a.out->Wide(), u"\\My"); }},
      {"4153 out size 0", PLAYER_MSG_GET_PLAYLIST_NAME, [](MessageArgs& a) { a.Out(0); }, -1,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      {"4153 odd size", PLAYER_MSG_GET_PLAYLIST_NAME, [](MessageArgs& a) { a.Out(1); }, -1,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      {"4358 whole", PLAYER_MSG_GET_FAVORITES_PATH, [](MessageArgs& a) { a.Out(520); }, 0,
       [&](MessageArgs& a) { EXPECT_EQ(a.out->Wide(), favorites); }},
      {"4358 cut", PLAYER_MSG_GET_FAVORITES_PATH, [](MessageArgs& a) { a.Out(10); }, 0,
       [&](MessageArgs& a) { EXPECT_EQ(a.out->Wide(), favorites.substr(0, 4)); }},
      {"4358 no out", PLAYER_MSG_GET_FAVORITES_PATH, nullptr, -1, nullptr},
      {"4360 fits", PLAYER_MSG_GET_CURRENT_TITLE, [](MessageArgs& a) { a.Out(10); }, 1,
       [](MessageArgs& a) { EXPECT_EQ(a.out->Wide(), u"Song"); }},
      {"4360 short", PLAYER_MSG_GET_CURRENT_TITLE, [](MessageArgs& a) { a.Out(9); }, 0,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      {"4360 no out", PLAYER_MSG_GET_CURRENT_TITLE, nullptr, -1, nullptr},
      {"4359 the folder scanned now", PLAYER_MSG_GET_SCAN_FOLDER, [](MessageArgs& a) { a.Out(520); }, 1,
       [](MessageArgs& a) { EXPECT_EQ(a.out->Wide(), GetListScanFolder(GetPlaylistFilesList())); }},
      {"4359 too short for a folder", PLAYER_MSG_GET_SCAN_FOLDER, [](MessageArgs& a) { a.Out(2); },
       GetListScanFolder(GetPlaylistFilesList()).empty() ? 1 : 0,
       [](MessageArgs& a) {
         // The case's expected return is worked out from the same test when the list is built.
         // With no folder being scanned, the empty text fits in 2 bytes as a lone terminator and
         // the call answers 1; otherwise 2 bytes hold no folder and nothing is written.
         if (GetListScanFolder(GetPlaylistFilesList()).empty())
           EXPECT_EQ(a.out->Wide(), u"");
         else
           EXPECT_TRUE(a.out->Untouched());
       }},
      {"4359 out size 0", PLAYER_MSG_GET_SCAN_FOLDER, [](MessageArgs& a) { a.Out(0); }, 0,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      {"4359 no out", PLAYER_MSG_GET_SCAN_FOLDER, nullptr, -1, nullptr},
  });
}

// A message that opens a dialog, answered by `steps` from inside the dialog's loop.
struct DialogCase {
  // Label added to every failure message of the case.
  const char* name;
  // Message id passed to PlayerCallback.
  UINT id;
  // When set, Run passes the address and size of the script's owner window as the in buffer;
  // otherwise it passes null and 0.
  bool owner;   // the in word names the owner window
  size_t out;   // out size in bytes
  // Played by the DialogScript, in order, while the callback sits inside the dialog's loop.
  std::vector<DialogStep> steps;
  // Return value the callback must give once the steps have answered.
  int result;
  // A value is compared with the whole text read back from the buffer after the call.
  std::optional<std::u16string> expected;  // none: the out buffer is untouched
};

// Drives the modal dialogs that some messages open: each case's steps are played by one
// DialogScript while PlayerCallback waits in the dialog.
class DialogMessages : public TextMessages {
 protected:
  // The base set-up runs first, then the clock is handed over and the folder the playlist cases
  // save into is made.
  void SetUp() override {
    TextMessages::SetUp();
    // The dialogs and the playlist files' updaters run on the device's own clock.
    ReleaseClock();
    // The save-as and rename cases write their playlists into this folder, so it must exist before
    // the first case runs.
    CreateDirectoryW(u"\\My Documents", nullptr);
  }
  // Cases run in order against the same core, so a playlist saved or renamed by one case is what
  // the next case sees.
  void Run(const std::vector<DialogCase>& cases) {
    for (const DialogCase& c : cases) {
      // A fresh guarded buffer of exactly c.out bytes for each case, so Untouched and GuardsIntact
      // speak only of this call.
      GuardedOut out(c.out);
      // Copied into a local so its address can serve as the in buffer for the whole call.
      HWND owner = script_.owner();
      // The steps run while the lambda's call is inside the dialog's loop; the value Run returns
      // is what gets compared with c.result.
      const int result = script_.Run(c.steps, [&] {
        return PlayerCallback(c.id, c.owner ? &owner : nullptr, c.owner ? sizeof owner : 0, out.get(), out.size());
      });
      EXPECT_EQ(result, c.result) << c.name;
      // Checked for every case, including those whose buffer must stay untouched, so no write can
      // go past c.out bytes unnoticed.
      EXPECT_TRUE(out.GuardsIntact()) << c.name << ": written past the out size";
      if (c.expected)
        EXPECT_EQ(out.Wide(), *c.expected) << c.name;
      else
        EXPECT_TRUE(out.Untouched()) << c.name;
    }
  }
  // Steps: the dialog of that title comes up, is filled in and answered.
  static DialogStep Answer(LPCWSTR title, int button, std::function<void(HWND)> fill = nullptr) {
    // The arguments are captured by value because the step runs later, from inside the dialog's
    // loop.
    return [title, button, fill] {
      // If no window comes back, the step ends without pressing anything, and the case's own
      // checks then fail.
      HWND page = DialogScript::Await(title);
      if (!page) return;
      // Filling comes before the button so the dialog reads the typed text when it handles the
      // command.
      if (fill) fill(page);
      DialogScript::Command(page, button);
    };
  }
  // The rename dialog is the file dialog's Rename/Move sheet, whose page carries the caller's title.
  static DialogStep AnswerRename(int button, std::function<void(HWND)> fill = nullptr) {
    // Checks the page's caption before any fill, so a rename answered on a sheet with another
    // title fails.
    return Answer(u"Rename/Move", button, [fill](HWND page) {
      // GetWindowTextW fills at most 64 characters here, terminator included.
      WCHAR caption[64] = {};
      GetWindowTextW(page, caption, 64);
      EXPECT_EQ(std::u16string(caption), u"Rename Playlist");
      if (fill) fill(page);
    });
  }
  // Sets only the bare name; the expected paths show the folder and .m3u added to it.
  static void TypeName(HWND page, LPCWSTR name) { SetDlgItemTextW(page, IDC_FD_NAME, name); }
  // One script serves every case of a test, and its owner window is the one passed as the in word.
  DialogScript script_;
};

// 4150-4152 run the playlist's own dialogs; the out buffer says what the list is bound to after
// the user's answer, either way.
TEST_F(DialogMessages, PlaylistDialogsAnswerWithTheNameTheListIsLeftWith) {
  // Saving first writes the list, one.fake included, to mix.m3u; the last check reads that file
  // after save-as has bound the list elsewhere.
  ASSERT_EQ(core_->SavePlaylist(u"\\My Documents\\mix.m3u"), 1);
  core_->SetPlaylistFileName(u"\\My Documents\\mix.m3u");
  // Order matters: the save-as to kept binds the list to \My Documents\kept.m3u. The organise
  // case, cut to 16 bytes, therefore reads that name's first 7 characters, \My Doc, and the
  // cancelled rename still reports kept.m3u before the last rename moves it.
  Run({
      {"4150 save as, cancelled", PLAYER_MSG_SAVE_PLAYLIST_AS, false, 64, {Answer(u"Save Playlist", IDCANCEL)}, -1, u""},
      {"4150 save as", PLAYER_MSG_SAVE_PLAYLIST_AS, true, 128,
       {Answer(u"Save Playlist", IDOK, [](HWND page) { TypeName(page, u"kept"); })}, -1, u"\\My Documents\\kept.m3u"},
      {"4151 organise, cancelled", PLAYER_MSG_ADD_PLAYLIST, false, 16, {Answer(u"Organize Playlists", IDCANCEL)}, -1,
       u"\\My Doc"},
      {"4152 rename, cancelled", PLAYER_MSG_RENAME_PLAYLIST, false, 128, {AnswerRename(IDCANCEL)}, -1,
       u"\\My Documents\\kept.m3u"},
      {"4152 rename", PLAYER_MSG_RENAME_PLAYLIST, false, 128,
       {AnswerRename(IDOK, [](HWND page) { TypeName(page, u"renamed"); })}, -1,
       u"\\My Documents\\renamed.m3u"},
      {"4152 out size 0", PLAYER_MSG_RENAME_PLAYLIST, false, 0, {AnswerRename(IDCANCEL)}, -1, std::nullopt},
  });
  // Checked once all cases have run, so these read the files the whole sequence left behind.
  EXPECT_NE(ReadDeviceText(u"\\My Documents\\renamed.m3u").find("two.fake"), std::string::npos) << "saved, then moved";
  EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\kept.m3u"), INVALID_FILE_ATTRIBUTES) << "the old name is gone";
  EXPECT_NE(ReadDeviceText(u"\\My Documents\\mix.m3u").find("one.fake"), std::string::npos) << "save as left it";
}

// The address and folder kinds: a chosen path comes back with 1 when it fits; a cancel, or a path
// too long for the buffer, empties it with 0; without an owner word nothing opens.
TEST_F(DialogMessages, OpenDialogsAnswerWhetherTheyCopiedAPath) {
  // The address is 27 characters, 56 bytes with its terminator, so it fits the 128-byte cases and
  // not the 16-byte one.
  auto typeUrl = [](HWND page) { SetDlgItemTextW(page, 1033, u"http://127.0.0.1:9/live.mp3"); };
  // The folder kind answers with the chosen folder behind a two-character prefix, ** or *?, set by
  // ChooseFolder's third argument.
  Run({
      {"4353 address", PLAYER_MSG_OPEN_DIALOG_KIND3, true, 128, {Answer(u"Add URL", IDOK, typeUrl)}, 1,
       u"http://127.0.0.1:9/live.mp3"},
      {"4353 cancelled", PLAYER_MSG_OPEN_DIALOG_KIND3, true, 128, {Answer(u"Add URL", IDCANCEL, typeUrl)}, 0, u""},
      {"4353 too long for the out size", PLAYER_MSG_OPEN_DIALOG_KIND3, true, 16, {Answer(u"Add URL", IDOK, typeUrl)}, 0,
       u""},
      {"4353 out size 0", PLAYER_MSG_OPEN_DIALOG_KIND3, true, 0, {Answer(u"Add URL", IDCANCEL)}, 0, std::nullopt},
      {"4355 folder", PLAYER_MSG_OPEN_DIALOG_KIND2, true, 128,
       {Answer(u"Choose Folders", IDOK, [](HWND page) { ChooseFolder(page, u"\\Music", true); })}, 1, u"**\\Music"},
      {"4355 folder alone", PLAYER_MSG_OPEN_DIALOG_KIND2, true, 128,
       {Answer(u"Choose Folders", IDOK, [](HWND page) { ChooseFolder(page, u"\\Music", false); })}, 1, u"*?\\Music"},
      {"4355 cancelled", PLAYER_MSG_OPEN_DIALOG_KIND2, true, 128, {Answer(u"Choose Folders", IDCANCEL)}, 0, u""},
  });
  // RunMessageCases sends no in word, so the owner is missing; each kind answers -1, leaves the
  // buffer untouched, and needs no dialog steps.
  for (UINT id : {PLAYER_MSG_OPEN_DIALOG_KIND3, PLAYER_MSG_OPEN_DIALOG_KIND2, PLAYER_MSG_OPEN_DIALOG_KIND1}) {
    RunMessageCases({
        {"no owner word", id, [](MessageArgs& a) { a.Out(64); }, -1,
         [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
    });
  }
}

TEST_F(TextMessages, CodePageConversionsStayWithinTheOutSize) {
  const std::string utf8 = "h\xC3\xA9llo";
  RunMessageCases({
      {"4110 no out", PLAYER_MSG_UTF8_TO_WIDE, [&](MessageArgs& a) { a.bytes = utf8; a.Pointer(a.bytes.data(), 6); }, -1,
       nullptr},
      {"4119 whole through the terminator", PLAYER_MSG_WIDE_TO_UTF8,
       [](MessageArgs& a) { a.text = u"h\u00E9llo"; a.Pointer(a.text.data(), static_cast<UINT>(-1)); a.Out(16); }, -1,
       [&](MessageArgs& a) { EXPECT_EQ(a.out->Bytes(), utf8); }},
      {"4119 short out", PLAYER_MSG_WIDE_TO_UTF8,
       [](MessageArgs& a) { a.text = u"h\u00E9llo"; a.Pointer(a.text.data(), static_cast<UINT>(-1)); a.Out(4); }, -1,
       nullptr},
      {"4119 out size 0", PLAYER_MSG_WIDE_TO_UTF8,
       [](MessageArgs& a) { a.text = u"h\u00E9llo"; a.Pointer(a.text.data(), static_cast<UINT>(-1)); a.Out(0); }, -1,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      {"4119 no in", PLAYER_MSG_WIDE_TO_UTF8, [](MessageArgs& a) { a.Out(16); }, -1,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
  });

  // 4110 takes its out size in characters: the guards lie behind out size x 2 bytes.
  for (UINT chars : {16u, 3u, 1u, 0u}) {
    GuardedOut out(chars * sizeof(char16_t));
    std::string in = utf8;
    EXPECT_EQ(PlayerCallback(PLAYER_MSG_UTF8_TO_WIDE, in.data(), 6, out.get(), chars), -1);
    EXPECT_TRUE(out.GuardsIntact()) << chars << " characters";
    const std::u16string expected = chars == 16 ? u"h\u00E9llo" : chars == 3 ? u"h\u00E9" : u"";
    if (chars == 0)
      EXPECT_TRUE(out.Untouched());
    else
      EXPECT_EQ(out.Wide(), expected) << chars << " characters";
  }
}

TEST_F(TextMessages, MimeTypesOfTheDecodersCopyCutAndEmptyPastTheEnd) {
  RunMessageCases({
      {"4124 first type", PLAYER_MSG_GET_MIME_TYPE, [](MessageArgs& a) { a.Word(0); a.Out(64); }, -1,
       [](MessageArgs& a) {
         EXPECT_NE(a.out->Wide(), u"");
         EXPECT_NE(a.out->Wide().find(u'/'), std::u16string::npos);
       }},
      {"4124 cut to one character", PLAYER_MSG_GET_MIME_TYPE, [](MessageArgs& a) { a.Word(0); a.Out(4); }, -1,
       [](MessageArgs& a) { EXPECT_EQ(a.out->Wide().size(), 1u); }},
      {"4124 past the last", PLAYER_MSG_GET_MIME_TYPE, [](MessageArgs& a) { a.Word(100000); a.Out(64); }, -1,
       [](MessageArgs& a) { EXPECT_EQ(a.out->Wide(), u""); }},
      {"4124 out size 0", PLAYER_MSG_GET_MIME_TYPE, [](MessageArgs& a) { a.Word(0); a.Out(0); }, -1,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      {"4124 no index", PLAYER_MSG_GET_MIME_TYPE, [](MessageArgs& a) { a.Out(64); }, -1,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
  });
}

}  // namespace
}  // namespace zb::testing
