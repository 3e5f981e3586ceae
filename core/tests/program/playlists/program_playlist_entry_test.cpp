// The Playlist Entry dialog (an entry's hold menu) of a song whose file name holds the characters
// a device's names refuse (* ? : " < > |, which the device keeps as look-alike stand-ins) and
// Japanese, in the running player at 240x320 and 480x640, upright and turned: its text and its
// field show the path as the user wrote it, the text wrapped whole above the field; the path taken
// back as it was, or typed anew in the user's characters, is the entry's own in the device's
// spelling, and plays. The screens are kept for a person to look at.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "device/names.h"
#include "device/text.h"
#include "playlist_dialog_in_player.h"
#include "product_device.h"
#include "screen_turn.h"

namespace zb::testing {
namespace {

constexpr int kEntryText = 1077, kEntryField = 1078;
// The song's name on the host, in UTF-8: 夜の歌 is Japanese.
constexpr char kSongName[] = "Riff*Raff \"Hi\" <Now> A|B? \xE5\xA4\x9C\xE3\x81\xAE\xE6\xAD\x8C 1:2 (Live at the Arena).mp3";

class PlaylistEntryInPlayer : public PlaylistDialogInPlayer, public ::testing::WithParamInterface<TurnedScreen> {
 protected:
  void SetUp() override {
    PlaylistDialogInPlayer::SetUp();
    const NamedScreen& s = GetParam().screen;
    UseScreen(PlayerScreen{GetParam().name, s.width, s.height, s.dpi, false});
    MakeCardSong(kSongName, 20);
  }
  static std::u16string TextOf(HWND w) {
    WCHAR text[MAX_PATH] = {};
    GetWindowTextW(w, text, MAX_PATH);
    return text;
  }
  static RECT RectOf(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }
  // How tall the text is, wrapped to `width` (on one line when 0) in the font a control draws
  // without one of its own.
  static int WrappedHeight(const std::u16string& text, int width) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    RECT r{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | (width > 0 ? DT_WORDBREAK | DT_EXPANDTABS : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return r.bottom - r.top;
  }
  // The row's hold menu, then its item `downs` down from the top, chosen with the keys: Play,
  // Remove from list, Invert selection, Playlist Entry.
  void FromRowMenu(HWND rows, int downs) {
    ASSERT_NO_FATAL_FAILURE(HoldRow(rows, 0));
    Key("Down", downs);
    Key("Return");
    ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 0; }), 0);
  }
  // The Playlist Entry dialog of the list's one row, once it shows its field.
  HWND OpenEntry(HWND rows) {
    FromRowMenu(rows, 4);
    return Await(u"Playlist Entry", kEntryField);
  }
};

TEST_P(PlaylistEntryInPlayer, ShowsTheUsersCharactersWholeAndTakesThemBack) {
  // The song opened on the command line is the playlist, which the player keeps between runs.
  const std::u16string song = u"\\Storage Card\\Music\\" + zb::device::DeviceNameOf(zb::FromUtf8(kSongName));
  Start({zb::ToUtf8(song)});
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "the song plays";
  Press(4);  // stop
  ASSERT_EQ(AskUntil(window, 121, 0), 0);
  const NamedScreen& s = GetParam().screen;
  if (GetParam().orientation != DMDO_0) {
    ASSERT_NO_FATAL_FAILURE(TurnScreenUnder(window, GetParam().orientation, s.height));
  }
  HWND rows = OpenPlaylistRows(window);
  ASSERT_NE(rows, nullptr);
  const std::u16string shown = u"\\Storage Card\\Music\\" + zb::FromUtf8(kSongName);

  const struct {
    const char* shot;
    bool typed;  // the path typed anew in the user's characters, or taken back as it shows
  } rounds[] = {{"entry-as-shown", false}, {"entry-typed", true}};
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.shot);
    HWND entry = OpenEntry(rows);
    ASSERT_NE(entry, nullptr) << "the Playlist Entry dialog";
    HWND text = GetDlgItem(entry, kEntryText), field = GetDlgItem(entry, kEntryField);
    EXPECT_EQ(zb::ToUtf8(TextOf(text)), zb::ToUtf8(shown)) << "the text shows the user's characters";
    EXPECT_EQ(zb::ToUtf8(TextOf(field)), zb::ToUtf8(shown)) << "the field shows the user's characters";
    // The text wrapped whole above the field, within the screen.
    const RECT t = RectOf(text), f = RectOf(field);
    const int wrapped = WrappedHeight(shown, t.right - t.left);
    EXPECT_GT(wrapped, WrappedHeight(u"M", t.right - t.left)) << "the path is longer than a line";
    EXPECT_GE(t.bottom - t.top, wrapped) << "the text's last line is cut";
    EXPECT_GE(f.top, t.bottom) << "the field lies over the text";
    EXPECT_GT(f.bottom - f.top, WrappedHeight(shown, 0)) << "the field's line is cut";
    EXPECT_LE(t.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(f.bottom, GetSystemMetrics(SM_CYSCREEN));
    const RECT lastLine{t.left, t.top + wrapped / 2, t.right, t.top + wrapped};
    ShotShowing(round.shot, [&](const zb::screen::Picture& p) { return !NothingWrittenIn(p, lastLine); });

    if (round.typed) {
      ASSERT_TRUE(GiveKeysFor(zb::ToUtf8(shown)));
      Type(zb::ToUtf8(shown));  // over the whole path, which the field has selected
      EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(TextOf(field) == shown); }, [](LRESULT v) { return v != 0; }), 1)
          << zb::ToUtf8(TextOf(field));
    }
    TapOk();
    ASSERT_EQ(ReadUntil([&] { return static_cast<LRESULT>(IsWindow(entry)); }, [](LRESULT v) { return !v; }), 0)
        << "the dialog closed";
    // The entry plays from its row: its path is the device's file.
    FromRowMenu(rows, 1);
    EXPECT_EQ(AskUntil(window, 121, 1), 1) << "the entry plays";
    Press(4);  // stop
    EXPECT_EQ(AskUntil(window, 121, 0), 0);
  }
  Stop();
  // The entry the player keeps between runs is the device's path, spelt as the device spells it.
  const std::vector<BYTE> kept = ReadBytes(device.ProgramFile("current.dat"));
  const std::string state(kept.begin(), kept.end());
  EXPECT_NE(state.find(zb::ToUtf8(song)), std::string::npos) << state;
  EXPECT_EQ(state.find(kSongName), std::string::npos) << "a path the device's names refuse";
}

INSTANTIATE_TEST_SUITE_P(Screens, PlaylistEntryInPlayer, ScreensUprightAndTurned(), ScreenTestName<TurnedScreen>);

}  // namespace
}  // namespace zb::testing
