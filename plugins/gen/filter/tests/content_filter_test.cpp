// The Local Content Filter through the real core over a Local Content playlist of real tagged
// files: the include and exclude modes as a table (empty text, missing tag, case), the player
// skipping what the filter says while it moves through the playlist, and the menu entry that
// only Local Content playlists get.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <vector>

#include "core/interface/player_messages.h"
#include "plugins/gen/filter/content_filter.h"
#include "plugins/gen/player_window.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/testing/dialog_turn.h"
#include "plugins/gen/testing/gen_core_fixture.h"
#include "plugins/uikit/spinner.h"
#include "playlist.h"

namespace zb::testing {
namespace {

// The window's own procedure, saved by SetUp; every message PlayerWindowProc does not answer goes
// on to it.
WNDPROC g_standInProc = nullptr;

// The main window answers the API request for the candidate's index as the player's does.
LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Answers -1 when no player core is running.
  if (message == WM_ZB_COMMAND && wParam == ZB_API_CANDIDATE_INDEX && lParam == ZB_CMDSRC_API)
    return PeekPlayerCore() ? PeekPlayerCore()->GetCurrentIndex() : -1;
  return CallWindowProcW(g_standInProc, window, message, wParam, lParam);
}

// Columns as the cases use them: file, title, artist, genre; c has no genre and its artist is in
// capitals.
const std::vector<TaggedTrack> kTracks = {
    {"a.mp3", "Help", "The Beatles", "Rock"},
    {"b.mp3", "Tide", "Ocean Band", "Ambient"},
    {"c.mp3", "Yesterday", "BEATLES tribute", ""},
    {"d.mp3", "Rain", "Other", "Pop"},
};

// Each test starts the filter plug-in over the four tagged tracks bound as the Local Content
// playlist.
class ContentFilter : public GenCoreTest {
 protected:
  void SetUp() override {
    StartWith(kFilterPlugin, kTracks);
    // Subclassing lets the hook's candidate-index request reach the core's current index.
    g_standInProc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(window_.Handle(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(PlayerWindowProc)));
    ASSERT_TRUE(BindLocalContent({"a.mp3", "b.mp3", "c.mp3", "d.mp3"}))
        << "the Local Content list did not fill with the card's four tracks; it holds " << PlaylistPaths().size();
  }
  void Configure(int enable, int exclude, int tagType, const char16_t* match) {
    WriteSettingNumber(*record_, u"fenable", enable);
    WriteSettingNumber(*record_, u"fexclude", exclude);
    WriteSettingNumber(*record_, u"ftagType", tagType);
    WriteSettingString(*record_, u"fmatch", match);
    // Reloads the lowered match text as the dialog does after OK; without it g_match would keep
    // the previous case's text.
    LoadFilterMatchText(*record_);
  }
  // Which rows the hook skips, as the player asks it while it considers each one.
  std::string Skipped() {
    std::string rows;
    // Setting the current index makes the hook's candidate request return that row; a non-negative
    // result (S_OK) counts as skipped.
    for (int row = 0; row < 4; ++row) {
      core_->GetPlaylist()->SetCurrentIndex(row);
      rows += core_->DispatchToHooks(PLAYER_EVENT_SKIP_ITEM, nullptr, 0, nullptr, nullptr) >= 0 ? 'S' : '-';
    }
    return rows;
  }
};

TEST_F(ContentFilter, InitStoresTheDefaultTextAndTheSwitchesReadOff) {
  WCHAR match[260] = {};
  EXPECT_TRUE(ReadSettingString(*record_, u"fmatch", match, sizeof match));
  EXPECT_EQ(std::u16string(match), u"Filter value");
  EXPECT_EQ(Skipped(), "----") << "filtering starts switched off";
}

TEST_F(ContentFilter, IncludeAndExcludeModesOverTheLocalContentPlaylist) {
  struct Case {
    const char* name;
    int exclude, tagType;
    const char16_t* match;
    const char* skipped;  // rows a..d
  };
  // With artist "beatles", a ("The Beatles") and c ("BEATLES tribute") match, so include skips b
  // and d: "-S-S". Types 40 and -1 fall outside the table and match nothing, so include skips all
  // and exclude plays all. Genre "o" matches Rock and Pop; c's missing genre is no match.
  const Case cases[] = {
      {"include artist, either case", 0, 0, u"beatles", "-S-S"},
      {"exclude artist, either case", 1, 0, u"beatles", "S-S-"},
      {"text typed in capitals", 0, 0, u"BEATLES", "-S-S"},
      {"include with an empty text plays all", 0, 0, u"", "----"},
      {"exclude with an empty text skips all", 1, 0, u"", "SSSS"},
      {"include genre: no genre tag is no match", 0, 4, u"o", "-SS-"},
      {"exclude genre: no genre tag plays", 1, 4, u"o", "S--S"},
      {"include title", 0, 2, u"rain", "SSS-"},
      {"include file extension", 0, 14, u"mp3", "----"},
      {"a tag type past the table matches nothing", 0, 40, u"beatles", "SSSS"},
      {"a negative tag type too", 1, -1, u"beatles", "----"},
  };
  for (const Case& c : cases) {
    Configure(1, c.exclude, c.tagType, c.match);
    EXPECT_EQ(Skipped(), c.skipped) << c.name;
  }
  // With the switch at 0, even exclude with an empty text, which would skip all, skips nothing.
  Configure(0, 1, 0, u"");
  EXPECT_EQ(Skipped(), "----") << "switched off, nothing is skipped";
}

TEST_F(ContentFilter, ThePlayerSkipsWhatTheFilterSaysWhileItPlays) {
  // From b, exclude "beatles" skips c both ways: next lands on d and previous from d returns to b;
  // then include mode from b lands on c.
  Configure(1, 1, 0, u"beatles");
  core_->SelectItem(1);
  core_->Play(FALSE);
  ASSERT_EQ(core_->GetCurrentPath(), CardPath("b.mp3"));
  core_->NextItem(TRUE);
  EXPECT_EQ(core_->GetCurrentPath(), CardPath("d.mp3")) << "c is by the Beatles' tribute and skipped";
  core_->PreviousItem();
  EXPECT_EQ(core_->GetCurrentPath(), CardPath("b.mp3")) << "going back skips it too";

  Configure(1, 0, 0, u"beatles");
  core_->NextItem(TRUE);
  EXPECT_EQ(core_->GetCurrentPath(), CardPath("c.mp3")) << "include mode plays only the matches";
}

TEST_F(ContentFilter, APlaylistThatIsNotLocalContentIsNeverFiltered) {
  // Exclude with an empty text skips every row, so the later "----" can only come from the
  // playlist no longer counting as Local Content once it has a file name.
  Configure(1, 1, 0, u"");
  EXPECT_EQ(Skipped(), "SSSS");
  core_->SetPlaylistFileName(u"\\My Documents\\mix.m3u");
  EXPECT_EQ(Skipped(), "----");
  HMENU menu = BuildMenu(1, 0);
  EXPECT_EQ(GetMenuItemCount(menu), 0) << "no menu entry either";
  DestroyMenu(menu);
}

TEST_F(ContentFilter, OnlyThePlaylistEntryMenuOfLocalContentGetsTheEntry) {
  HMENU menu = BuildMenu(1, 2);
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  EXPECT_EQ(MenuText(menu, 0), u"Filter Content...");
  EXPECT_EQ(GetMenuItemID(menu, 0), 2301u);
  DestroyMenu(menu);
  // BuildMenu(0, 2) is the main menu, which the hooks neither extend nor answer; Choose returning
  // 2301 shows the id untouched.
  menu = BuildMenu(0, 2);
  EXPECT_EQ(GetMenuItemCount(menu), 0) << "the main menu is not extended";
  EXPECT_EQ(Choose(menu, 0, 2301), 2301) << "nor its commands taken";
  DestroyMenu(menu);
}

// The dialog open while the screen turns: its tag list and its value span the screen it fills,
// turned and turned back, the tag list's arrows at its right end; its own OK and Cancel keep
// their size.
TEST_F(ContentFilter, TheDialogsRowsSpanEachScreenItTurnsTo) {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_UPDOWN_CLASS};  // the spinner's arrows, as the player has them
  ASSERT_TRUE(InitCommonControlsEx(&classes));
  struct Places {
    int width;
    RECT list, value, arrows, ok, cancel;
  };
  // static because a timer callback given as a lambda must capture nothing to convert to a
  // TIMERPROC.
  static std::vector<Places> seen;
  seen.clear();
  // Polls every 50 ms within the dialog's modal loop on this thread until the dialog exists, then
  // stops itself.
  SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = FindWindowW(nullptr, u"Filter");
    if (!dialog) return;
    KillTimer(nullptr, id);
    ReadAcrossATurn([&] {
      RECT client{};
      GetClientRect(dialog, &client);
      seen.push_back(Places{client.right, PlaceInDialog(dialog, 1001), PlaceInDialog(dialog, 1002),
                            PlaceInDialog(dialog, 1001 + KIT_SPINNER_UPDOWN_OFFSET), PlaceInDialog(dialog, IDOK),
                            PlaceInDialog(dialog, IDCANCEL)});
    });
    // Cancel ends the modal loop so Choose returns.
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  HMENU menu = BuildMenu(1, 1);
  Choose(menu, 1, 2301);
  DestroyMenu(menu);
  // Three readings are expected: before the turn, turned, and turned back.
  ASSERT_EQ(seen.size(), 3u) << "the dialog came up";
  EXPECT_GT(seen[1].width, seen[0].width) << "the dialog fills the turned screen";
  for (const Places& p : seen) {
    SCOPED_TRACE(p.width);
    ExpectRowsSpan(p.width, {p.list, p.value});
    EXPECT_EQ(p.arrows.right, p.list.right) << "the arrows at the tag list's right end";
    EXPECT_EQ(p.ok.right - p.ok.left, seen[0].ok.right - seen[0].ok.left) << "OK keeps its size";
    EXPECT_EQ(p.cancel.right - p.cancel.left, seen[0].cancel.right - seen[0].cancel.left) << "Cancel keeps its size";
  }
}

TEST_F(ContentFilter, TheDialogStoresWhatTheUserChose) {
  // The dialog runs modally; a timer on this thread fills it in and presses OK.
  static HWND found = nullptr;
  SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = FindWindowW(nullptr, u"Filter");
    if (!dialog) return;
    KillTimer(nullptr, id);
    found = dialog;
    // Every field lies whole inside the dialog, on the screen's width.
    RECT client{};
    GetClientRect(dialog, &client);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      RECT r{};
      GetWindowRect(child, &r);
      // Hidden children, such as OK and Cancel on a smartphone, are left out of the check.
      if (!IsWindowVisible(child)) continue;
      EXPECT_GE(r.left, client.left) << GetDlgCtrlID(child);
      EXPECT_LE(r.right, client.right) << GetDlgCtrlID(child) << " runs off the right edge";
      EXPECT_LE(r.right, GetSystemMetrics(SM_CXSCREEN)) << GetDlgCtrlID(child);
    }
    CheckDlgButton(dialog, 1000, BST_CHECKED);
    CheckDlgButton(dialog, 1003, BST_CHECKED);
    // Position 4 carries tag type 4 here, as the stored "ftagType" confirms; CB_SETCURSEL sends no
    // notification, so CBN_SELCHANGE is sent by hand.
    SendDlgItemMessageW(dialog, 1001, CB_SETCURSEL, 4, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1001, CBN_SELCHANGE), 0);
    WCHAR shown[64] = {};
    GetDlgItemTextW(dialog, 1002, shown, 64);
    // Row 1 is b, whose genre is Ambient.
    EXPECT_EQ(std::u16string(shown), u"Ambient") << "the row's own genre is offered";
    // Typed in capitals; the reload after OK lowers it to "amb", which only b's genre contains.
    SetDlgItemTextW(dialog, 1002, u"AMB");
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  HMENU menu = BuildMenu(1, 1);
  // Choose returns the id unchanged because OnMenuChosen answers E_FAIL after the dialog closes.
  EXPECT_EQ(Choose(menu, 1, 2301), 2301) << "the id is left as it was";
  DestroyMenu(menu);
  ASSERT_NE(found, nullptr) << "the dialog came up";
  EXPECT_EQ(core_->GetPlaylistFileName(), u"-") << "the dialog's loop leaves the Local Content list bound";
  EXPECT_EQ(ReadSettingNumber(*record_, u"fenable", 0), 1);
  EXPECT_EQ(ReadSettingNumber(*record_, u"fexclude", 0), 1);
  EXPECT_EQ(ReadSettingNumber(*record_, u"ftagType", 0), 4);
  // Exclude on genre with "amb" skips only b: "-S--".
  EXPECT_EQ(Skipped(), "-S--") << "the new text counts from the next candidate on";
}

}  // namespace
}  // namespace zb::testing
