// The browse window's status line as the library's state changes: the counts of a scan, the
// verbose form with the title being updated or the folder being scanned (cut to the line), the
// verbose line made four times as high at the bottom with the list above it, and a line with
// nothing to say hidden. The player's scan counters are set by the test: a real scan passes
// through these states faster than a test can look.
#include "browser_fixture.h"

namespace zb::testing {
namespace {

struct ScanState {
  DWORD length = 0, progress = 0, valid = 0;
  std::u16string title, folder;
};
ScanState& Scan() {
  static ScanState state;
  return state;
}

int ScanCallback(UINT id, void* in, UINT inSize, void* out, UINT outSize) {
  auto text = [&](const std::u16string& value) {
    if (!out || outSize < (value.size() + 1) * sizeof(WCHAR)) return 0;  // only a text that fits
    std::copy(value.c_str(), value.c_str() + value.size() + 1, static_cast<WCHAR*>(out));
    return 1;
  };
  const bool word = out && outSize >= sizeof(DWORD);
  switch (id) {
    case PLAYER_MSG_GET_PLAYLIST_LENGTH: if (word) *static_cast<DWORD*>(out) = Scan().length; return 0;
    case PLAYER_MSG_GET_SCAN_PROGRESS: if (word) *static_cast<DWORD*>(out) = Scan().progress; return 0;
    case PLAYER_MSG_COUNT_VALID_ITEMS: if (word) *static_cast<DWORD*>(out) = Scan().valid; return 0;
    case PLAYER_MSG_GET_CURRENT_TITLE: return text(Scan().title);
    case PLAYER_MSG_GET_SCAN_FOLDER: return text(Scan().folder);
  }
  return PlayerCallback(id, in, inSize, out, outSize);
}

struct Line {
  std::u16string text;
  bool shown = false;
  RECT status{}, list{}, client{};
};

Line Read(HWND dialog) {
  SendMessageW(dialog, WM_TIMER, kTimerStatus, 0);
  Line line;
  WCHAR text[400] = {};
  HWND status = GetDlgItem(dialog, kStatusLine);
  GetWindowTextW(status, text, 400);
  line.text = text;
  line.shown = (GetWindowLongW(status, GWL_STYLE) & WS_VISIBLE) != 0;
  GetWindowRect(status, &line.status);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&line.status), 2);
  GetWindowRect(BrowseList(), &line.list);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&line.list), 2);
  GetClientRect(dialog, &line.client);
  return line;
}

int Height(const RECT& r) { return r.bottom - r.top; }

class BrowseStatus : public BrowserTest {};

TEST_F(BrowseStatus, TheLineSaysWhatTheScanDoesAndTheVerboseFormIsTallerAtTheBottom) {
  StartBrowserWith(LibrarySongs());
  record_->hostCallback = ScanCallback;
  const std::u16string longTitle(300, u'T');
  std::vector<Line> lines;
  RunBrowser({
      [&](HWND dialog) {
        Scan() = {10, 5, 3, u"Yesterday", u"\\Storage Card\\Music"};
        lines.push_back(Read(dialog));
        Scan() = {};
        lines.push_back(Read(dialog));
        SetBrowserNumber(u"browserDebug", 1);
        Scan() = {10, 0, 3, u"Yesterday", u"\\Storage Card\\Music"};
        lines.push_back(Read(dialog));
        Scan() = {10, 5, 3, u"Yesterday", u"\\Storage Card\\Music"};
        lines.push_back(Read(dialog));
        Scan() = {10, 0, 3, longTitle, u""};
        lines.push_back(Read(dialog));
        Scan() = {};
      },
  });
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(Narrow(lines[0].text), "10 items found. 7 added.");
  EXPECT_TRUE(lines[0].shown);
  EXPECT_FALSE(lines[1].shown) << "nothing to report";
  EXPECT_EQ(Narrow(lines[2].text), "7 Updating: Yesterday") << "the title being updated while nothing is scanned";
  EXPECT_EQ(Narrow(lines[3].text), "10 Found: \\Storage Card\\Music") << "the folder being scanned";
  EXPECT_EQ(lines[4].text, u"7 Updating: " + longTitle.substr(0, 259 - 12)) << "a long title fills the line";
  const int plain = Height(lines[0].status);
  for (size_t i : {size_t{0}, size_t{2}, size_t{3}}) {
    EXPECT_EQ(lines[i].status.bottom, lines[i].client.bottom) << "the line sits at the bottom: " << i;
    EXPECT_EQ(lines[i].list.bottom, lines[i].status.top) << "the list ends above it: " << i;
  }
  ASSERT_LT(plain, (Browser().dpiY * 32 + 48) / 96) << "the line starts lower than the verbose form wants";
  EXPECT_EQ(Height(lines[2].status), 4 * plain) << "four times as high";
  EXPECT_EQ(Height(lines[3].status), 4 * plain) << "and it stays so";
}

}  // namespace
}  // namespace zb::testing
