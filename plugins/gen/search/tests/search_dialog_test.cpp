// The search dialog over a library item: its list ("Common tags" and the eighteen tags by the
// names the item gives them) with the stored "stagType" chosen, a chosen tag putting the item's
// own value into the keywords ("smatch" when it has none), OK storing both and searching, Cancel
// searching nothing; and search-and-play replacing the real player's playlist with what it found.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <utility>
#include <vector>

#include "plugins/gen/testing/dialog_turn.h"
#include "plugins/uikit/spinner.h"
#include "playlist.h"
#include "search_card.h"

namespace zb::testing {
namespace {

// What the dialog showed and what the test did to it, from the timer on the dialog's thread.
struct Seen {
  HWND dialog = nullptr;
  std::vector<std::u16string> rows;
  int selected = -2;
  std::u16string keywords;
  std::vector<std::u16string> offered;  // the keywords after each choice of `choices`
};
Seen g_seen;
std::vector<int> g_choices;  // rows to choose, in turn
std::u16string g_typed;      // keywords typed last; empty: left as shown
UINT g_press = IDOK;

std::u16string Keywords(HWND dialog) {
  WCHAR text[300] = {};
  GetDlgItemTextW(dialog, 1002, text, 300);
  return text;
}

void CALLBACK FillDialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = FindWindowW(nullptr, u"Search");
  if (!dialog) return;
  KillTimer(nullptr, id);
  g_seen.dialog = dialog;
  const LRESULT count = SendDlgItemMessageW(dialog, 1001, CB_GETCOUNT, 0, 0);
  for (LRESULT row = 0; row < count; ++row) {
    WCHAR text[64] = {};
    SendDlgItemMessageW(dialog, 1001, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    g_seen.rows.push_back(text);
  }
  g_seen.selected = static_cast<int>(SendDlgItemMessageW(dialog, 1001, CB_GETCURSEL, 0, 0));
  g_seen.keywords = Keywords(dialog);
  for (int row : g_choices) {
    SendDlgItemMessageW(dialog, 1001, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1001, CBN_SELCHANGE), 0);
    g_seen.offered.push_back(Keywords(dialog));
  }
  if (!g_typed.empty()) SetDlgItemTextW(dialog, 1002, g_typed.c_str());
  SendMessageW(dialog, WM_COMMAND, g_press, 0);
}

class SearchDialog : public SearchCardTest {
 protected:
  void SetUp() override {
    SearchCardTest::SetUp();
    g_seen = Seen{};
    g_choices.clear();
    g_typed.clear();
    g_press = IDOK;
    item_ = LibraryItem("a1.mp3");
    ASSERT_NE(item_, nullptr);
  }
  void TearDown() override {
    if (item_) item_->Release();
    SearchCardTest::TearDown();
  }
  // The dialog and the search as the config and the browser run them.
  FileList RunDialog() {
    SetTimer(nullptr, 0, 50, FillDialog);
    IMediaList* list = reinterpret_cast<IMediaList*>(1);
    ShowSearchDialog(window_.Handle(), item_, &list);
    if (!list) return {"no list"};
    const FileList files = Files(list);
    list->Release();
    return files;
  }
  std::u16string StoredKeywords() {
    WCHAR text[300] = {};
    ReadSettingString(*record_, u"smatch", text, sizeof text);
    return text;
  }

  IMediaItem* item_ = nullptr;
};

TEST_F(SearchDialog, TheListOffersCommonTagsAndTheTagsByNameWithTheStoredChoice) {
  Search(2, u"moon");
  g_press = IDCANCEL;
  RunDialog();
  ASSERT_NE(g_seen.dialog, nullptr) << "the dialog came up";
  const std::vector<std::u16string> names = {
      u"Common tags", u"Artist",  u"Album",    u"Song title", u"Album artist", u"Genre",    u"Song title",
      u"Display title", u"Release date", u"Comment", u"Conductor", u"Composer",  u"Writer",   u"Mood",
      u"File",        u"File extension", u"Data provider", u"Label", u"Category"};
  EXPECT_EQ(g_seen.rows, names);
  EXPECT_EQ(g_seen.selected, 2) << "\"stagType\" 2, the album";
  EXPECT_EQ(g_seen.keywords, u"moon");
}

TEST_F(SearchDialog, AChosenTagOffersTheItemsOwnValue) {
  Search(0, u"stored words");
  g_choices = {1, 3, 9, 0};  // Artist, Song title, Comment (a1 has none), Common tags
  g_press = IDCANCEL;
  RunDialog();
  EXPECT_EQ(g_seen.offered, (std::vector<std::u16string>{u"Alpha", u"Blue Moon", u"stored words", u"stored words"}));
}

TEST_F(SearchDialog, OkStoresTheTagAndTheKeywordsAndSearches) {
  Search(0, u"old");
  g_choices = {1};
  g_typed = u"moon";
  EXPECT_EQ(RunDialog(), FileList{"a3.mp3"}) << "artists holding \"moon\"";
  EXPECT_EQ(ReadSettingNumber(*record_, u"stagType", -1), 1);
  EXPECT_EQ(StoredKeywords(), u"moon");
}

TEST_F(SearchDialog, CancelSearchesNothingAndStoresNothing) {
  Search(3, u"moon");
  g_choices = {1};
  g_typed = u"alpha";
  g_press = IDCANCEL;
  EXPECT_EQ(RunDialog(), FileList{"no list"});
  EXPECT_EQ(ReadSettingNumber(*record_, u"stagType", -1), 3);
  EXPECT_EQ(StoredKeywords(), u"moon");
}

TEST_F(SearchDialog, AStagTypeBeyondTheTableShowsNoChoiceAndStaysStored) {
  Search(25, u"moon");
  EXPECT_EQ(RunDialog(), (FileList{"a1.mp3", "a2.ogg", "a3.mp3"})) << "the common tags";
  EXPECT_EQ(g_seen.selected, -1);
  EXPECT_EQ(ReadSettingNumber(*record_, u"stagType", -1), 25);
}

TEST_F(SearchDialog, SearchAndPlayHandsTheListToThePlayer) {
  AnswerApiRequests();
  AddToPlaylist({"a3.mp3"});
  core_->SelectItem(0);
  core_->Play(FALSE);
  ReceivedMessages().clear();
  Search(2, u"night");
  SetTimer(nullptr, 0, 50, FillDialog);
  SearchAndPlay(window_.Handle(), item_, TRUE);
  EXPECT_FALSE(core_->IsPlaying()) << "what played stopped for the new list";
  CPlaylist* playlist = core_->GetPlaylist();
  ASSERT_EQ(playlist->GetCount(), 2);
  EXPECT_EQ(playlist->GetItemPath(0), CardFile("a5.mp3"));
  EXPECT_EQ(playlist->GetItemPath(1), CardFile("a1.mp3"));
  // Request 124 makes entry 0, the list's first match, the player's current item.
  auto requests = [] {
    int count = 0;
    for (const WindowMessage& m : std::exchange(ReceivedMessages(), {}))
      count += m.message == WM_ZB_COMMAND && m.wParam == ZB_API_PLAY_ENTRY && m.lParam == ZB_CMDSRC_API;
    return count;
  };
  EXPECT_EQ(requests(), 1);
  EXPECT_EQ(core_->GetCurrentPath(), CardFile("a5.mp3"));
  EXPECT_EQ(core_->GetCurrentIndex(), 0);

  // Without the play flag the playlist stays as it is.
  Search(1, u"gamma");
  SetTimer(nullptr, 0, 50, FillDialog);
  SearchAndPlay(window_.Handle(), item_, FALSE);
  EXPECT_EQ(playlist->GetCount(), 2);
  EXPECT_EQ(requests(), 0);
}

TEST_F(SearchDialog, TheConfigSearchesForTheFirstPlaylistEntryOnly) {
  g_press = IDCANCEL;
  SearchConfig(window_.Handle());
  EXPECT_EQ(g_seen.dialog, nullptr) << "an empty playlist: no dialog";
  AddToPlaylist({"a2.ogg"});
  g_choices = {1};
  SetTimer(nullptr, 0, 50, FillDialog);
  SearchConfig(window_.Handle());
  ASSERT_NE(g_seen.dialog, nullptr);
  EXPECT_EQ(g_seen.offered, std::vector<std::u16string>{u"Beta"}) << "entry 0's own artist";
}

// Where the tag list and the keywords lie on each screen the dialog is shown on: upright, turned
// and upright again; the dialog's width beside them. The tag list shows as the kit's spinner: the
// list box behind it, the arrows at its right end, and the part of the combo box left to show.
struct Spans {
  int width;
  RECT list, keywords, choice, arrows, shown;
};
std::vector<Spans> g_spans;

void CALLBACK TurnWithDialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = FindWindowW(nullptr, u"Search");
  if (!dialog) return;
  KillTimer(nullptr, id);
  ReadAcrossATurn([&] {
    Spans s{};
    RECT client{};
    GetClientRect(dialog, &client);
    s.width = client.right;
    s.list = PlaceInDialog(dialog, 1001);
    s.keywords = PlaceInDialog(dialog, 1002);
    s.choice = PlaceInDialog(dialog, 1001 + KIT_SPINNER_LIST_OFFSET);
    s.arrows = PlaceInDialog(dialog, 1001 + KIT_SPINNER_UPDOWN_OFFSET);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(GetDlgItem(dialog, 1001), region) != ERROR) GetRgnBox(region, &s.shown);
    DeleteObject(region);
    g_spans.push_back(s);
  });
  SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

// The tag list and the keywords span the dialog on the screen it fills, turned and turned back,
// with the same margin at either side; the spinner's arrows stay at the tag list's right end, with
// its list box and its shown part up to them and not under them.
TEST_F(SearchDialog, ItsRowsSpanEachScreenItTurnsTo) {
  // The spinner's arrows are an up-down control, whose class the player registers.
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_UPDOWN_CLASS};
  ASSERT_TRUE(InitCommonControlsEx(&classes));
  g_spans.clear();
  SetTimer(nullptr, 0, 50, TurnWithDialog);
  IMediaList* list = nullptr;
  ShowSearchDialog(window_.Handle(), item_, &list);
  EXPECT_EQ(list, nullptr) << "cancelled";
  ASSERT_EQ(g_spans.size(), 3u);
  EXPECT_GT(g_spans[1].width, g_spans[0].width) << "the dialog fills the turned screen";
  for (const Spans& s : g_spans) {
    SCOPED_TRACE(s.width);
    ExpectRowsSpan(s.width, {s.list, s.keywords});
    EXPECT_EQ(s.arrows.right, s.list.right) << "the arrows at the tag list's right end";
    EXPECT_GT(s.arrows.right - s.arrows.left, 0);
    EXPECT_EQ(s.choice.left, s.list.left);
    EXPECT_EQ(s.choice.right, s.arrows.left) << "the list box ends at the arrows";
    EXPECT_EQ(s.shown.right, s.arrows.left - s.list.left) << "the tag list shows up to the arrows";
  }
}

}  // namespace
}  // namespace zb::testing
