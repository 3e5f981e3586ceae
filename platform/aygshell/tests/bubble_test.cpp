// Notification bubbles and the tray: the bubble's HTML read into text, links and buttons; a
// bubble shown under the navigation bar whose links and soft keys a tap presses; a notification
// that goes straight to the tray and comes back from its icon; updating, reading and removing
// notifications; tray icons of Shell_NotifyIcon and their callback message.
#include "shell_support.h"

#include "aygshell/bubble_html.h"
#include "aygshell/shell_state.h"

namespace {

using namespace stest;
using zb::shell::HtmlPiece;

// One parse case: the HTML given and the pieces expected from it in order.
struct HtmlCase {
  const char16_t* html;
  std::vector<std::pair<HtmlPiece::Kind, std::u16string>> pieces;  // kind, text or target
};

// Tags like <b> and cells split text into pieces, entities are decoded, <BR> becomes a Break, <hr>
// a Rule, and runs of spaces and line ends fold into one space; the last case shows breaks before
// any text leave no piece.
const HtmlCase kHtml[] = {
    {u"<html><body>Plain <b>bold</b> text</body></html>",
     {{HtmlPiece::Text, u"Plain "}, {HtmlPiece::Text, u"bold"}, {HtmlPiece::Text, u" text"}}},
    {u"|&lt;&lt;<BR><a href=\"zb-14\">Back</a>",
     {{HtmlPiece::Text, u"|<<"}, {HtmlPiece::Break, u""}, {HtmlPiece::Link, u"zb-14"}}},
    {u"<table width=100%><tr><td>a</td><td>b</td></tr></table><hr size=1>next",
     {{HtmlPiece::Text, u"a"}, {HtmlPiece::Text, u"b"}, {HtmlPiece::Rule, u""}, {HtmlPiece::Text, u"next"}}},
    {u"<p align=\"right\"><input type=button name='zb-23' value='Unlock'>   <input type=button name='zb-24' value='Dismiss'></p>",
     {{HtmlPiece::Button, u"zb-23"}, {HtmlPiece::Button, u"zb-24"}}},
    {u"<br><br>  spaced \r\n  out  &amp;&#65;", {{HtmlPiece::Text, u"spaced out &A"}}},
};

TEST(BubbleHtmlTest, PiecesOfTheHtml) {
  for (const HtmlCase& c : kHtml) {
    SCOPED_TRACE(zb::ToUtf8(c.html));
    const auto pieces = zb::shell::ParseBubbleHtml(c.html);
    std::vector<std::pair<HtmlPiece::Kind, std::u16string>> got;
    for (const HtmlPiece& p : pieces) {
      // Links and buttons are compared by their target and every other piece by its text, so one
      // vector of pairs checks all the kinds.
      got.emplace_back(p.kind, p.kind == HtmlPiece::Link || p.kind == HtmlPiece::Button ? p.target : p.text);
    }
    EXPECT_EQ(got, c.pieces);
  }
  // Only the piece inside <b> is marked bold.
  const auto bold = zb::shell::ParseBubbleHtml(u"x <b>y</b>");
  ASSERT_EQ(bold.size(), 2u);
  EXPECT_FALSE(bold[0].bold);
  EXPECT_TRUE(bold[1].bold);
  // Cells are numbered from 0 within table 0; "center" becomes 'c', a cell with no align is 'l',
  // and one with no width has widthPercent 0.
  const auto cells = zb::shell::ParseBubbleHtml(u"<table><tr><td width=20% align=\"center\">x</td><td>y</td></tr></table>");
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].table, 0);
  EXPECT_EQ(cells[0].cell, 0);
  EXPECT_EQ(cells[0].align, 'c');
  EXPECT_EQ(cells[0].widthPercent, 20);
  EXPECT_EQ(cells[1].cell, 1);
  EXPECT_EQ(cells[1].align, 'l');
  EXPECT_EQ(cells[1].widthPercent, 0);
  // A link keeps its shown words in text, apart from its target.
  const auto link = zb::shell::ParseBubbleHtml(u"<a href=\"zb-11\">Play</a>");
  ASSERT_EQ(link.size(), 1u);
  EXPECT_EQ(link[0].text, u"Play");
}

// The player's header: "Now Playing:" kept on one line in its cell, however narrow the bubble,
// and the title's cell beside it, not over it; the title wraps in what is left.
TEST(BubbleHtmlTest, ANobrRunStaysWholeAndCellsDoNotOverlap) {
  const std::u16string header =
      u"<table width=\"100%\"><tr><td width=40% align=right><nobr><a href=\"zb-10\">Now Playing</a>:</nobr></td>"
      u"<td width=100%><b>1. The Testers - Morning Tune &lt;00:30&gt;</b></td></tr></table><hr size=1>";
  const auto pieces = zb::shell::ParseBubbleHtml(header);
  ASSERT_GE(pieces.size(), 3u);
  // Both the link and the colon after it lie inside <nobr>; the title does not.
  EXPECT_TRUE(pieces[0].nobr && pieces[1].nobr) << "the link and its colon";
  EXPECT_FALSE(pieces[2].nobr) << "the title";
  HDC dc = GetDC(nullptr);
  HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  LOGFONTW f{};
  GetObjectW(font, sizeof f, &f);
  f.lfWeight = FW_BOLD;
  HFONT bold = CreateFontIndirectW(&f);
  // The header is laid out at three widths, 150 being narrower than the default.
  for (int width : {212, 150, 456}) {
    SCOPED_TRACE(width);
    int height = 0;
    const auto boxes = zb::shell::LayOutBubbleHtml(dc, font, bold, pieces, width, &height);
    // The starting values fail the checks if a box is never found: the two tops differ, and the
    // second cell's left starts at the bubble's right edge.
    LONG firstCellRight = 0, secondCellLeft = width, linkTop = -1, colonTop = -2;
    for (const auto& b : boxes) {
      const auto& p = pieces[b.piece];
      // The rule belongs to no cell, so it is left out of the cell edges.
      if (p.kind == zb::shell::HtmlPiece::Rule) continue;
      if (p.cell == 0) firstCellRight = std::max(firstCellRight, b.rect.right);
      if (p.cell == 1) secondCellLeft = std::min(secondCellLeft, b.rect.left);
      if (p.kind == zb::shell::HtmlPiece::Link) linkTop = b.rect.top;
      if (p.kind == zb::shell::HtmlPiece::Text && p.text == u":") colonTop = b.rect.top;
      EXPECT_LE(b.rect.right, width) << "inside the bubble";
    }
    EXPECT_EQ(linkTop, colonTop) << "\"Now Playing:\" on one line";
    EXPECT_LE(firstCellRight, secondCellLeft) << "the cells side by side";
  }
  DeleteObject(bold);
  ReleaseDC(nullptr, dc);
}

// The class under which every notification in these tests is added, always with the number 1023.
constexpr CLSID kBubbleClass = {0x4A12308B, 0x1064, 0x4A40, {0xAF, 0xA2, 0xCD, 0x03, 0x51, 0xD5, 0xDE, 0x04}};

// The player's transport: three cells, each a symbol, a break and a link with target zb-14, zb-11
// or zb-12.
const char16_t* kTransport =
    u"<html><body><form method=\"POST\" action=><table width=100%><tr><td width=20% align=\"center\">|&lt;&lt;<BR>"
    u"<a href=\"zb-14\">Back</a></td><td width=20% align=\"center\">&gt;<BR><a href=\"zb-11\">Play</a></td>"
    u"<td width=20% align=\"center\">||<BR><a href=\"zb-12\">Pause</a></td></tr></table>";

class BubbleTest : public ShellTest {
 protected:
  // A notification of kBubbleClass numbered 1023 that tells sink_; its duration is what the
  // straight-to-tray test reads back.
  SHNOTIFICATIONDATA Data(DWORD flags) {
    SHNOTIFICATIONDATA d{};
    d.cbStruct = sizeof d;
    d.dwID = 1023;
    d.npPriority = SHNP_INFORM;
    d.csDuration = 0x40000000;
    d.grfFlags = flags;
    d.clsid = kBubbleClass;
    d.hwndSink = sink_;
    d.pszHTML = kTransport;
    d.pszTitle = u"Zonbrel";
    return d;
  }
  // Removes the notification so the next test starts without one; when a test already removed it,
  // the E_INVALIDARG returned is ignored.
  void TearDown() override {
    SHNotificationRemove(&kBubbleClass, 1023);
    ShellTest::TearDown();
  }
};

TEST_F(BubbleTest, ShownBubbleTellsTheSinkTheTappedLink) {
  SHNOTIFICATIONDATA d = Data(0);
  d.rgskn[1].pszTitle = u"Exit Player";
  d.rgskn[1].skc.wpCmd = 10;
  ASSERT_EQ(SHNotificationAdd(&d), S_OK);
  // A second add with the same class and number is refused.
  EXPECT_EQ(SHNotificationAdd(&d), E_INVALIDARG) << "one notification per class and number";
  wtest::Pump();
  HWND bubble = zb::shell::BubbleWindow(kBubbleClass, 1023);
  ASSERT_NE(bubble, nullptr);
  EXPECT_TRUE(IsWindowVisible(bubble));
  RECT r;
  GetWindowRect(bubble, &r);
  // 26 is the navigation bar's height these tests assume; the bubble must start at or below it.
  EXPECT_GE(r.top, 26) << "under the navigation bar";
  const auto shows = Only(WM_NOTIFY);
  ASSERT_FALSE(shows.empty());
  EXPECT_EQ(shows[0].code, static_cast<UINT>(SHNN_SHOW));
  // Cleared so that only the notes caused by the tap are counted.
  Log().clear();
  const RECT play = zb::shell::BubbleTargetRect(bubble, u"zb-11");
  ASSERT_FALSE(IsRectEmpty(&play));
  TapScreen(Middle(play));
  const auto notes = Only(WM_NOTIFY);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].code, static_cast<UINT>(SHNN_LINKSEL));
  EXPECT_EQ(notes[0].wParam, 1023u);
  EXPECT_EQ(notes[0].text, u"zb-11");
  // The link's tap gives SHNN_LINKSEL with the number in wParam and the target as text, then
  // SHNN_DISMISS.
  EXPECT_EQ(notes[1].code, static_cast<UINT>(SHNN_DISMISS)) << "the bubble goes; the notification stays";
  EXPECT_EQ(zb::shell::BubbleWindow(kBubbleClass, 1023), nullptr);
  // Its icon on the navigation bar shows it again, and its soft key sends the sink a command.
  zb::shell::ShowNotification(kBubbleClass, 1023);
  wtest::Pump();
  bubble = zb::shell::BubbleWindow(kBubbleClass, 1023);
  ASSERT_NE(bubble, nullptr);
  Log().clear();
  // The soft key is found by its title, not a target.
  TapScreen(Middle(zb::shell::BubbleTargetRect(bubble, u"Exit Player")));
  ASSERT_TRUE(PumpUntil([] { return !Only(WM_COMMAND).empty(); }));
  EXPECT_EQ(Only(WM_COMMAND)[0].wParam, 10u);
  SHNOTIFICATIONDATA read{};
  read.cbStruct = sizeof read;
  EXPECT_EQ(SHNotificationGetData(&kBubbleClass, 1023, &read), E_INVALIDARG) << "a dismissing soft key removes it";
}

// A shown bubble holds the stylus: a tap outside it, on the window beneath or on the bubble's own
// icon in the navigation bar, hides it and reaches nothing else; the icon then shows it again.
TEST_F(BubbleTest, ATapOutsideTheBubbleOrOnItsIconHidesItAndReachesNothingElse) {
  SHNOTIFICATIONDATA d = Data(SHNF_STRAIGHTTOTRAY);
  ASSERT_EQ(SHNotificationAdd(&d), S_OK);
  wtest::Pump();
  RECT icon{};
  // The icon's rect stays empty until the bar draws it, so this waits; the assignment inside the
  // lambda keeps the last rect read.
  ASSERT_TRUE(PumpUntil([&] { return !IsRectEmpty(&(icon = zb::shell::NotificationIconRect(kBubbleClass, 1023))); }));
  EXPECT_LE(icon.bottom, 26) << "on the navigation bar";
  // Two rounds: each first shows the bubble from its icon, then taps the window beneath or the
  // icon itself.
  for (bool onTheIcon : {false, true}) {
    SCOPED_TRACE(onTheIcon ? "a tap on its icon" : "a tap on the window beneath");
    TapScreen(Middle(icon));  // the icon shows the bubble
    HWND bubble = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (bubble = zb::shell::BubbleWindow(kBubbleClass, 1023)) != nullptr; }));
    RECT shown;
    GetWindowRect(bubble, &shown);
    Log().clear();
    // A point well below the bar, on the window beneath the bubble.
    TapScreen(onTheIcon ? Middle(icon) : POINT{120, 300});
    wtest::Pump();
    EXPECT_EQ(zb::shell::BubbleWindow(kBubbleClass, 1023), nullptr) << "hidden";
    const auto notes = Only(WM_NOTIFY);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].code, static_cast<UINT>(SHNN_DISMISS));
    // No button messages reached the sink, so the bubble took the whole tap.
    EXPECT_TRUE(Only(WM_LBUTTONDOWN).empty() && Only(WM_LBUTTONUP).empty()) << "the tap went to the bubble alone";
    EXPECT_TRUE(Only(WM_COMMAND).empty());
    EXPECT_EQ(zb::shell::NotificationsInTray().size(), 1u) << "the notification stays in the tray";
  }
  Log().clear();
  // With both rounds done and the bubble hidden, this tap is expected to reach the window beneath.
  TapScreen(POINT{120, 300});
  EXPECT_EQ(Only(WM_LBUTTONDOWN).size(), 1u) << "with the bubble gone, taps reach the window again";
}

TEST_F(BubbleTest, StraightToTrayUpdateReadAndRemove) {
  SHNOTIFICATIONDATA d = Data(SHNF_STRAIGHTTOTRAY);
  // The record ends right after lParam, so fields past it are not read.
  d.cbStruct = offsetof(SHNOTIFICATIONDATA, lParam) + sizeof(LPARAM);  // the older, shorter record
  d.lParam = 77;
  ASSERT_EQ(SHNotificationAdd(&d), S_OK);
  wtest::Pump();
  EXPECT_EQ(zb::shell::BubbleWindow(kBubbleClass, 1023), nullptr) << "only an icon in the tray";
  ASSERT_EQ(zb::shell::NotificationsInTray().size(), 1u);
  SHNOTIFICATIONDATA read{};
  read.cbStruct = offsetof(SHNOTIFICATIONDATA, lParam) + sizeof(LPARAM);
  ASSERT_EQ(SHNotificationGetData(&kBubbleClass, 1023, &read), S_OK);
  // Reading back leaves the caller's shorter size as it was.
  EXPECT_EQ(read.cbStruct, offsetof(SHNOTIFICATIONDATA, lParam) + sizeof(LPARAM)) << "the caller's size stays";
  EXPECT_EQ(read.hwndSink, sink_);
  EXPECT_EQ(read.lParam, 77);
  EXPECT_EQ(read.csDuration, 0x40000000u);
  EXPECT_EQ(read.grfFlags, static_cast<DWORD>(SHNF_STRAIGHTTOTRAY));
  SHNOTIFICATIONDATA update = Data(0);
  update.csDuration = 5;
  update.pszTitle = u"Locked";
  // The mask names only the duration and the title; reading back shows the duration became 5.
  ASSERT_EQ(SHNotificationUpdate(SHNUM_DURATION | SHNUM_TITLE, &update), S_OK);
  SHNotificationGetData(&kBubbleClass, 1023, &read);
  EXPECT_EQ(read.csDuration, 5u);
  EXPECT_EQ(SHNotificationRemove(&kBubbleClass, 1023), S_OK);
  // Once removed, the notification cannot be removed again.
  EXPECT_EQ(SHNotificationRemove(&kBubbleClass, 1023), E_INVALIDARG);
  EXPECT_TRUE(zb::shell::NotificationsInTray().empty());
  SHNOTIFICATIONDATA small{};
  // A size of 8 holds too little of the record, so the add is refused.
  small.cbStruct = 8;
  EXPECT_EQ(SHNotificationAdd(&small), E_INVALIDARG);
}

// One Shell_NotifyIcon step: the message, the icon number and the result it must give.
struct TrayCase {
  DWORD message;
  UINT id;
  BOOL result;
};

TEST_F(BubbleTest, TrayIconsComeAndGoAndAnswerTaps) {
  NOTIFYICONDATA icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = sink_;
  icon.uFlags = NIF_MESSAGE | NIF_ICON;
  icon.uCallbackMessage = kTrayMessage;
  // Modify and delete fail before an add; the first add succeeds and a second fails; modify then
  // works; icon 2 comes and goes; the unknown message 7 fails. Only icon 1 remains.
  const TrayCase steps[] = {
      {NIM_MODIFY, 1, FALSE}, {NIM_DELETE, 1, FALSE}, {NIM_ADD, 1, TRUE}, {NIM_ADD, 1, FALSE},
      {NIM_MODIFY, 1, TRUE},  {NIM_ADD, 2, TRUE},     {NIM_DELETE, 2, TRUE}, {7, 1, FALSE},
  };
  for (const TrayCase& s : steps) {
    icon.uID = s.id;
    EXPECT_EQ(Shell_NotifyIcon(s.message, &icon), s.result) << s.message << " " << s.id;
  }
  wtest::Pump();
  const RECT r = zb::shell::TrayIconRect(sink_, 1);
  ASSERT_FALSE(IsRectEmpty(&r));
  EXPECT_LE(r.bottom, 26) << "on the navigation bar";
  // The tap reaches the sink as the callback message, with the icon number in wParam and the mouse
  // message in lParam, down then up.
  TapScreen(Middle(r));
  ASSERT_TRUE(PumpUntil([] { return Only(kTrayMessage).size() >= 2; }));
  EXPECT_EQ(Only(kTrayMessage)[0].wParam, 1u);
  EXPECT_EQ(Only(kTrayMessage)[0].lParam, WM_LBUTTONDOWN);
  EXPECT_EQ(Only(kTrayMessage)[1].lParam, WM_LBUTTONUP);
  icon.uID = 1;
  // Icon 1 is still there from the steps, so deleting it succeeds.
  EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &icon));
}

}  // namespace
