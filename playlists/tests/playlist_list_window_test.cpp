// The playlist list window as a user meets it: its rows follow the playlist's edits, the status
// text counts and totals the entries (and stops totalling long lists), row heights come from the
// font, a double tap and the player's keys play a row, a drag moves an entry, and deleting files
// asks for each one, Cancel deleting nothing; a scroll step leaves what a full paint draws.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gwes/drawing/gdi_host.h"
#include "gwes/dialogs/message_box.h"
#include "playlist.h"
#include "playlist_colors.h"
#include "playlist_list_window.h"
#include "playlist_view_sink.h"
#include "reader_device.h"

namespace zb::testing {
namespace {

TEST(PlaylistStatusText, CountsTotalsAndEstimates) {
  const struct {
    int count;
    LONG total;
    int unread;
    const char16_t* expected;
  } cases[] = {
      {1, 61000, 0, u"1 Item: 1:01"},
      {2, 0, 2, u"2 Items"},
      {2, 0, 0, u"2 Items"},
      {3, 125000, 1, u"3 Items: 2:05 (est.)"},
      {2, 3600000, 0, u"2 Items: 1:00:00"},
      {5, 3723000, 0, u"5 Items: 1:02:03"},
      {0, 0, 0, u"0 Items"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatPlaylistStatus(c.count, c.total, c.unread), c.expected) << c.count << " " << c.total;
}

TEST(PlaylistRowHeight, FromTheFontSize) {
  const struct {
    int size, setting, dpi, expected;
  } cases[] = {
      {-9, 0, 96, 12},   // points at the screen's dpi
      {-9, 0, 192, 24},
      {0, 0, 96, 14},    // neither the scheme nor the setting: the default
      {0, -9, 96, 12},   // the setting stands in for the scheme
      {16, 0, 96, 16},   // pixels at 96 dpi, scaled
      {16, 0, 192, 32},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlaylistRowHeight(c.size, c.setting, c.dpi), c.expected) << c.size << " " << c.setting << " " << c.dpi;
}

TEST(PlaylistRowText, NumberedAndBounded) {
  EXPECT_EQ(PlaylistRowText(0, u"Song", TRUE), u"1. Song");
  EXPECT_EQ(PlaylistRowText(41, u"Song", FALSE), u"Song");
  EXPECT_EQ(PlaylistRowText(9, std::u16string(300, u'x'), TRUE).size(), 128u);
}

// The device's script playlist traces its views; these tests' views are windows.
void WindowViews() {
  SetPlaylistViewSink(nullptr);
  UsePlaylistWindowViews();
}

// What the window asked of the player.
struct RecordingHost : IPlaylistWindowHost {
  HWND main = nullptr;
  std::vector<int> played;
  std::vector<std::pair<int, int>> scrolls;
  HWND MainWindow() override { return main; }
  void PlayIndex(CPlaylist* playlist, int index) override {
    played.push_back(index);
    playlist->SetCurrentIndex(index);
  }
  void ForwardKey(UINT, WPARAM, LPARAM) override {}
  void ShowScroll(int top, int range) override { scrolls.emplace_back(top, range); }
  void ScheduleCall(HWND, UINT, DWORD) override {}
  void CancelCall(HWND, UINT) override {}
  void AddToFavorites(LPCWSTR) override {}
  BOOL ReleaseFile(LPCWSTR) override { return FALSE; }
  BOOL EditEntry(HWND, std::u16string&) override { return FALSE; }
  void SaveAsNew(HWND, CPlaylist*) override {}
  void CopyToNew(HWND, CPlaylist*, const std::vector<int>&) override {}
  std::vector<std::u16string> SavedPlaylistNames() override { return {}; }
  void AppendToSaved(HWND, int, CPlaylist*, const std::vector<int>&) override {}
  int RunMenuHooks(HMENU, int phase, int value) override { return phase == 0 ? -1 : value; }
};

class ListWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowViews();
    INITCOMMONCONTROLSEX init{sizeof init, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&init);
    WNDCLASSW cls{};
    cls.lpfnWndProc = DefWindowProcW;
    cls.lpszClassName = u"ListWindowTestParent";
    RegisterClassW(&cls);
    parent_ = CreateWindowExW(0, u"ListWindowTestParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                              nullptr, nullptr);
    host_.main = parent_;
    SetPlaylistWindowHost(&host_);
    GetSettings()->playlistStatus = 1;
    GetSettings()->playlistFontSize = 0;
    // The colour scheme is the process's: each test starts from the one a fresh player has, not
    // from what an earlier test of the run loaded.
    LoadPlaylistColorScheme(nullptr, nullptr, 0);
  }
  void TearDown() override {
    if (window_) playlist_.RemoveView(window_);
    DestroyWindow(parent_);
    SetPlaylistWindowHost(nullptr);
    wm::ClearMessageBoxScript();
  }
  void Make(BOOL embedded = FALSE) {
    window_ = CreatePlaylistListWindow(parent_, RECT{0, 0, 240, 200}, &playlist_, embedded);
    ASSERT_NE(window_, nullptr);
    playlist_.AddView(window_);
    list_ = GetDlgItem(window_, PLAYLIST_LISTVIEW_ID);
    ASSERT_NE(list_, nullptr);
  }
  std::vector<std::u16string> Rows() const {
    std::vector<std::u16string> rows;
    const int count = static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      WCHAR text[300] = {};
      LVITEMW item{};
      item.iSubItem = 0;
      item.pszText = text;
      item.cchTextMax = 300;
      SendMessageW(list_, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
      rows.emplace_back(text);
    }
    return rows;
  }
  std::u16string Status() {
    SendMessageW(window_, WM_TIMER, PLW_TIMER_TOTALS, 0);
    WCHAR text[64] = {};
    GetWindowTextW(window_, text, 64);
    return text;
  }
  POINT RowCentre(int row) const {
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list_, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  int RowHeight() const {
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r.bottom - r.top;
  }
  void Select(std::initializer_list<int> rows) {
    SendMessageW(window_, PLW_MULTISELECT, 1, 0);
    for (int row : rows) {
      LVITEMW item{};
      item.stateMask = LVIS_SELECTED;
      item.state = LVIS_SELECTED;
      SendMessageW(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    }
  }
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }

  ReaderDevice device_;
  RecordingHost host_;
  CPlaylist playlist_{nullptr};
  HWND parent_ = nullptr;
  HWND window_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(ListWindowTest, RowsFollowThePlaylistsEdits) {
  playlist_.InsertItem(u"\\Music\\a.mp3", -1, nullptr, -2);
  playlist_.InsertItem(u"\\Music\\b.mp3", -1, u"Bee", 1000);
  Make();
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"a.mp3", u"Bee"}));
  playlist_.InsertItem(u"\\Music\\c.mp3", 0, nullptr, -2);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"c.mp3", u"a.mp3", u"Bee"}));
  playlist_.MoveItems(0, 2, TRUE);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"a.mp3", u"Bee", u"c.mp3"}));
  playlist_.SetItemInfo(0, u"\\Music\\a.mp3", u"Ay", 2000);
  EXPECT_EQ(Rows()[0], u"Ay");
  playlist_.RemoveItem(1);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Ay", u"c.mp3"}));
  playlist_.Clear();
  EXPECT_TRUE(Rows().empty());
}

TEST_F(ListWindowTest, StatusCountsTotalsAndLeavesLongListsUntotalled) {
  playlist_.InsertItem(u"\\a.mp3", -1, u"A", 61000);
  Make();
  EXPECT_EQ(Status(), u"1 Item: 1:01");
  playlist_.InsertItem(u"\\b.mp3", -1, nullptr, -2);  // unread
  EXPECT_EQ(Status(), u"2 Items: 1:01 (est.)");
  playlist_.Clear();
  playlist_.InsertItem(u"\\a.mp3", -1, nullptr, -2);
  playlist_.InsertItem(u"\\b.mp3", -1, nullptr, -2);
  EXPECT_EQ(Status(), u"2 Items");
  playlist_.Clear();
  playlist_.InsertItem(u"\\a.mp3", -1, u"A", 1800000);
  playlist_.InsertItem(u"\\b.mp3", -1, u"B", 1800000);
  EXPECT_EQ(Status(), u"2 Items: 1:00:00");
  playlist_.SetBatching(TRUE);
  for (int i = 0; i < 1000; ++i) playlist_.InsertItem(u"\\c.mp3", -1, u"C", 60000);
  playlist_.SetBatching(FALSE);
  EXPECT_EQ(Status(), u"1002 Items");
}

TEST_F(ListWindowTest, RowHeightsComeFromTheSchemesFont) {
  Make();
  PlaylistColorScheme scheme = GetPlaylistColorScheme();
  scheme.fontHeight = -9;
  SendMessageW(window_, PLM_COLORS, 0, reinterpret_cast<LPARAM>(&scheme));
  list_ = GetDlgItem(window_, PLAYLIST_LISTVIEW_ID);
  playlist_.InsertItem(u"\\a.mp3", -1, nullptr, -2);
  EXPECT_EQ(RowHeight(), 12);
  scheme.fontHeight = 0;
  SendMessageW(window_, PLM_COLORS, 0, reinterpret_cast<LPARAM>(&scheme));
  list_ = GetDlgItem(window_, PLAYLIST_LISTVIEW_ID);
  EXPECT_EQ(RowHeight(), 14);
  EXPECT_EQ(Rows(), std::vector<std::u16string>{u"a.mp3"});  // the new list view is filled again
}

TEST_F(ListWindowTest, ADoubleTapAndTheKeysPlayARow) {
  for (auto* path : {u"\\a.mp3", u"\\b.mp3", u"\\c.mp3"}) playlist_.InsertItem(path, -1, nullptr, -2);
  Make();
  const POINT at = RowCentre(2);
  SendMessageW(list_, WM_LBUTTONDBLCLK, 0, MAKELPARAM(at.x, at.y));
  EXPECT_EQ(host_.played, std::vector<int>{2});
  // Nothing selected: the current row is taken, then the key moves from it.
  for (int row = 0; row < 3; ++row) {
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    SendMessageW(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&none));
  }
  playlist_.SetCurrentIndex(0);
  playlist_.SendCommand(23);
  playlist_.SendCommand(26);
  EXPECT_EQ(host_.played, (std::vector<int>{2, 1}));
}

TEST_F(ListWindowTest, ADragCarriesTheEntryToTheRowUnderTheStylus) {
  for (auto* path : {u"\\a.mp3", u"\\b.mp3", u"\\c.mp3", u"\\d.mp3"}) playlist_.InsertItem(path, -1, nullptr, -2);
  Make();
  const POINT from = RowCentre(0), to = RowCentre(2);
  SendMessageW(list_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  SendMessageW(list_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x, from.y + 8));  // the list view starts a drag
  ASSERT_EQ(GetCapture(), window_);
  SendMessageW(window_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  SendMessageW(window_, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  EXPECT_NE(GetCapture(), window_);
  EXPECT_EQ(playlist_.GetItemPath(2), u"\\a.mp3");
  EXPECT_EQ(playlist_.GetItemPath(0), u"\\b.mp3");
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"b.mp3", u"c.mp3", u"a.mp3", u"d.mp3"}));
}

TEST_F(ListWindowTest, DeletingFilesAsksForEachAndCancelDeletesNothing) {
  const struct {
    const char* what;
    std::vector<int> answers;
    bool firstGone, secondGone;
  } cases[] = {
      {"Cancel at the first question", {IDCANCEL}, false, false},
      {"Yes then Cancel", {IDYES, IDCANCEL}, false, false},
      {"No then Yes", {IDNO, IDYES}, false, true},
      {"Yes to both", {IDYES, IDYES}, true, true},
  };
  for (const auto& c : cases) {
    device_.Write(u"\\Music\\one.mp3", "one");
    device_.Write(u"\\Music\\two.mp3", "two");
    playlist_.Clear();
    playlist_.InsertItem(u"\\Music\\one.mp3", -1, nullptr, -2);
    playlist_.InsertItem(u"\\Music\\two.mp3", -1, nullptr, -2);
    if (!window_) Make();
    Select({0, 1});
    wm::ClearShownMessageBoxes();
    for (int answer : c.answers) wm::ScriptMessageBox(u"Confirm File Delete", answer);
    SendMessageW(window_, PLW_LISTCOMMAND, PLC_DELETE_FILES, 0);
    EXPECT_EQ(!device_.Exists(u"\\Music\\one.mp3"), c.firstGone) << c.what;
    EXPECT_EQ(!device_.Exists(u"\\Music\\two.mp3"), c.secondGone) << c.what;
    EXPECT_EQ(playlist_.GetCount(), 2 - c.firstGone - c.secondGone) << c.what;
    const auto shown = wm::ShownMessageBoxes();
    ASSERT_FALSE(shown.empty()) << c.what;
    EXPECT_EQ(shown.front().text, u"Are you sure you want to delete '\\Music\\one.mp3'?") << c.what;
  }
}

// The question names the file as the user wrote its folders and name: each stand-in as its
// character, but for the name's own "\\", which shown as itself would read as one more folder.
TEST_F(ListWindowTest, TheDeleteQuestionNamesTheFileAsTheUserWroteIt) {
  const std::u16string folder = u"\\Music\\Riff\uFE61Raff", path = folder + u"\\AC\uFE68DC \uFE56Live\uFE56.mp3";
  CreateDirectoryW(u"\\Music", nullptr);
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  playlist_.InsertItem(path.c_str(), -1, nullptr, -2);
  Make();
  Select({0});
  wm::ClearShownMessageBoxes();
  wm::ScriptMessageBox(u"Confirm File Delete", IDNO);
  SendMessageW(window_, PLW_LISTCOMMAND, PLC_DELETE_FILES, 0);
  const auto shown = wm::ShownMessageBoxes();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().text, u"Are you sure you want to delete '\\Music\\Riff*Raff\\AC\uFE68DC ?Live?.mp3'?");
  EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << "No keeps the file";
}

TEST_F(ListWindowTest, ListCommandsMoveRemoveAndInvertTheSelection) {
  for (auto* path : {u"\\a.mp3", u"\\b.mp3", u"\\c.mp3", u"\\d.mp3"}) playlist_.InsertItem(path, -1, nullptr, -2);
  Make();
  Select({1, 2});
  SendMessageW(window_, PLW_LISTCOMMAND, PLC_MOVE_UP, 0);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"b.mp3", u"c.mp3", u"a.mp3", u"d.mp3"}));
  SendMessageW(window_, PLW_LISTCOMMAND, PLC_MOVE_UP, 0);  // at the top: stays
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"b.mp3", u"c.mp3", u"a.mp3", u"d.mp3"}));
  SendMessageW(window_, PLW_LISTCOMMAND, PLC_INVERT, 0);  // now a and d
  SendMessageW(window_, PLW_LISTCOMMAND, PLC_REMOVE, 1);  // crop: keep only those
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"a.mp3", u"d.mp3"}));
  EXPECT_EQ(playlist_.GetCount(), 2);
}

TEST_F(ListWindowTest, TheSkinsScrollBarHearsWhereTheRowsAre) {
  playlist_.SetBatching(TRUE);
  for (int i = 0; i < 40; ++i) playlist_.InsertItem(u"\\x.mp3", -1, nullptr, -2);
  playlist_.SetBatching(FALSE);
  Make();
  host_.scrolls.clear();
  playlist_.ScrollTo(10, 0);
  SendMessageW(window_, PLW_REPORTSCROLL, 0, 0);
  ASSERT_FALSE(host_.scrolls.empty());
  EXPECT_EQ(host_.scrolls.back().first, 10);
  EXPECT_EQ(playlist_.GetTopIndex(), 10);
  const int visible = playlist_.GetVisibleCount();
  EXPECT_GT(visible, 5);
  EXPECT_EQ(host_.scrolls.back().second, 40 - visible);
}

// A step moves the rows already on the screen and paints only the strip it uncovers; the screen
// then holds just what a full paint of the scrolled list draws: gradient or alternating rows, the
// current entry's row, the selection, the row shown in part at the bottom, the status strip.
TEST_F(ListWindowTest, AScrollStepLeavesWhatAFullPaintDraws) {
  const DWORD numbered = GetSettings()->showPlaylistIndex;
  GetSettings()->showPlaylistIndex = TRUE;
  playlist_.SetBatching(TRUE);
  for (int i = 0; i < 60; ++i) {
    WCHAR path[64];
    wsprintfW(path, u"\\Music\\Artist %02d - Title.mp3", i);
    playlist_.InsertItem(path, -1, nullptr, -2);
  }
  playlist_.SetBatching(FALSE);
  SetForegroundWindow(parent_);  // the rows' pixels are the list's own only in the window in front
  Make();
  playlist_.SetCurrentIndex(24);
  const RECT area{0, 0, 240, 200};
  auto screen = [&] {
    Pump();
    UpdateWindow(window_);
    UpdateWindow(list_);
    std::vector<COLORREF> pixels;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) pixels.push_back(zb::gdi::ScreenPixel(x, y));
    return pixels;
  };
  // The default scheme's gradient rows, and alternating rows with a current row colour.
  for (const char16_t* scheme : {static_cast<const char16_t*>(nullptr),
                                 u"Normal=#202020\nNormalBG=#FFFFF0\nNormalAltBG=#D8E0F8\nCurrentBG=#FFD890\nSelectedBG=#3050B0\n"}) {
    SCOPED_TRACE(scheme ? "alternating rows" : "gradient rows");
    LoadPlaylistColorScheme(&playlist_, scheme, 14);
    list_ = GetDlgItem(window_, PLAYLIST_LISTVIEW_ID);  // a new row height takes a new list view
    Select({27});
    const int rowHeight = RowHeight();
    ASSERT_GT(rowHeight, 0);
    RECT rows;
    GetClientRect(list_, &rows);
    ASSERT_NE(rows.bottom % rowHeight, 0) << "a row shows in part at the bottom";
    playlist_.ScrollTo(18, 0);
    screen();
    // Down and up by one (the steps of the skin's scroll elements), by several, and past the end.
    for (int step : {1, 1, -1, 3, -2, 1, -4, 60}) {
      SCOPED_TRACE(step);
      const int top = playlist_.GetTopIndex();
      const std::vector<COLORREF> before = screen();
      playlist_.ScrollTo(top + step, 0);
      const int moved = std::abs(playlist_.GetTopIndex() - top);
      ASSERT_NE(moved, 0);
      RECT waiting{};
      ASSERT_TRUE(GetUpdateRect(list_, &waiting, FALSE));
      if (moved * rowHeight < rows.bottom) {
        EXPECT_EQ(waiting.bottom - waiting.top, moved * rowHeight) << "only the uncovered strip waits";
      }
      const std::vector<COLORREF> stepped = screen();
      EXPECT_NE(stepped, before) << "the rows moved";
      InvalidateRect(window_, nullptr, TRUE);
      InvalidateRect(list_, nullptr, TRUE);
      EXPECT_EQ(stepped, screen()) << "the moved rows and the painted strip are what a full paint draws";
    }
  }
  LoadPlaylistColorScheme(&playlist_, nullptr, 0);
  GetSettings()->showPlaylistIndex = numbered;
}

}  // namespace
}  // namespace zb::testing
