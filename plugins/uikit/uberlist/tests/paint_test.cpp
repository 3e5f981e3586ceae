// Painting checked by pixels in a DIB with the fixed-metric test font (every glyph a box one
// column short of its 8-pixel advance, the space blank): row geometry and colours, the selection
// bar, the parent's custom draw, text cut with "..." right after the last character that fits,
// the jump bar's letter rows, and no bar when the list cannot scroll.
#include <algorithm>
#include <set>

#include "canvas.h"
#include "gwes/text/gdi_font.h"
#include "plugins/uikit/uberlist/text_ellipsis.h"
#include "uberlist_support.h"

namespace zb::testing {
namespace {

HFONT TestFont(LONG height = 16) {
  LOGFONTW log{};
  log.lfHeight = height;
  std::copy_n(zb::gdi::kTestFontFace, std::char_traits<char16_t>::length(zb::gdi::kTestFontFace), log.lfFaceName);
  return CreateFontIndirectW(&log);
}

COLORREF At(const Canvas& c, int x, int y) {
  const uint32_t v = c.Raw(x, y);
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// One character a cell of 8 pixels: '#' where the cell's glyph column holds ink of `ink`.
std::string Cells(const Canvas& c, int left, int cells, int y, COLORREF ink) {
  std::string out;
  for (int i = 0; i < cells; ++i) out += At(c, left + i * 8 + 3, y) == ink ? '#' : '.';
  return out;
}

class PaintTest : public UberTest {
 protected:
  PaintTest() : canvas_(240, 320, CanvasFormat(24)) { font_ = TestFont(); }
  ~PaintTest() override { DeleteObject(font_); }
  void Paint() {
    HGDIOBJ old = SelectObject(canvas_.dc, font_);
    SendMessageW(list_, WM_PAINT, reinterpret_cast<WPARAM>(canvas_.dc), 0);
    SelectObject(canvas_.dc, old);
  }
  Canvas canvas_;
  HFONT font_;
};

TEST_F(PaintTest, RowsSitInTheirPlacesWithTheSelectionBarUnderTheChosenRow) {
  Make(0);
  Column();
  Fill({u"AB", u"CD", u"EF", u"GH"});
  UberListSetItemState(list_, 2, LVIS_SELECTED, LVIS_SELECTED);
  Paint();
  const int h = Row();
  const COLORREF text = GetSysColor(COLOR_STATICTEXT), back = GetSysColor(COLOR_WINDOW),
                 bar = GetSysColor(COLOR_HIGHLIGHT);
  ASSERT_NE(bar, back);
  for (int item = 0; item < 4; ++item) {
    SCOPED_TRACE(item);
    RECT label{};
    ASSERT_TRUE(UberListGetItemRect(list_, item, &label, LVIR_LABEL));
    EXPECT_EQ(label.left, 4) << "left margin and gap of 2 each at 96 dpi";
    EXPECT_EQ(label.top, item * h + (h - S().textHeight) / 2);
    // Two boxes of ink at the label's left, 7 wide, 12 high, from the label's top.
    EXPECT_EQ(At(canvas_, label.left, label.top), text);
    EXPECT_EQ(At(canvas_, label.left + 6, label.top + 11), text);
    EXPECT_EQ(At(canvas_, label.left + 8, label.top), text);
    EXPECT_NE(At(canvas_, label.left + 7, label.top + 5), text) << "the gap between glyphs";
    EXPECT_NE(At(canvas_, label.left + 16, label.top + 5), text) << "nothing after the text";
    EXPECT_EQ(At(canvas_, 200, item * h + h / 2), item == 2 ? bar : back);
  }
  EXPECT_EQ(At(canvas_, 0, 2 * h), bar) << "the bar spans the row from its first line";
  EXPECT_EQ(At(canvas_, 239, 3 * h - 1), bar) << "to its last";
  EXPECT_EQ(At(canvas_, 100, 3 * h), back);
  EXPECT_EQ(At(canvas_, 100, 4 * h + 2), back) << "below the rows";
}

TEST_F(PaintTest, TheMovingBarKeepsTheSelectionTextColourOnTheBar) {
  Make(UBERLIST_MOVINGBAR);
  Column();
  Fill({u"AB", u"CD"});
  UberListSetHighlight(list_, RGB(255, 255, 0), RGB(0, 0, 128), nullptr);
  UberListSetItemState(list_, 1, LVIS_SELECTED, LVIS_SELECTED);
  Paint();
  RECT label{};
  UberListGetItemRect(list_, 1, &label, LVIR_LABEL);
  EXPECT_EQ(At(canvas_, label.left + 1, label.top + 1), RGB(255, 255, 0));
  EXPECT_EQ(At(canvas_, 200, label.top + 1), RGB(0, 0, 128));
  UberListGetItemRect(list_, 0, &label, LVIR_LABEL);
  EXPECT_EQ(At(canvas_, label.left + 1, label.top + 1), GetSysColor(COLOR_STATICTEXT));
}

// The parent draws every row itself; the control still lays the selection bar under it.
TEST_F(PaintTest, CustomDrawThatSkipsEachRowStillGetsTheSelectionBar) {
  Make(0);
  Column();
  Fill({u"AB", u"CD", u"EF"});
  UberListSetItemState(list_, 1, LVIS_SELECTED, LVIS_SELECTED);
  std::vector<std::pair<DWORD, int>> stages;
  HookParent([&](UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
    if (m != WM_NOTIFY || reinterpret_cast<NMHDR*>(lp)->code != static_cast<UINT>(NM_CUSTOMDRAW)) return std::nullopt;
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lp);
    stages.emplace_back(draw->nmcd.dwDrawStage, static_cast<int>(draw->nmcd.dwItemSpec));
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_SKIPDEFAULT;
    return 0;
  });
  Paint();
  const std::vector<std::pair<DWORD, int>> expected{
      {CDDS_PREPAINT, 0}, {CDDS_ITEMPREPAINT, 0}, {CDDS_ITEMPREPAINT, 0}, {CDDS_ITEMPREPAINT, 1}, {CDDS_ITEMPREPAINT, 2}};
  EXPECT_EQ(stages, expected) << "the erase, the pass's own note, then one per row";
  const int h = Row();
  for (int item = 0; item < 3; ++item) {
    RECT label{};
    UberListGetItemRect(list_, item, &label, LVIR_LABEL);
    EXPECT_NE(At(canvas_, label.left + 1, label.top + 1), GetSysColor(COLOR_STATICTEXT)) << "no text of the control's";
  }
  EXPECT_EQ(At(canvas_, 200, h + h / 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(At(canvas_, 200, h / 2), GetSysColor(COLOR_WINDOW));
}

// Texts of 8-pixel cells in a 64-pixel rectangle: spaces show which characters were drawn.
TEST_F(PaintTest, EllipsisFollowsTheLastFittingCharacter) {
  struct Case {
    const char16_t* text;
    UINT format;
    const char* cells;
  };
  const Case cases[] = {
      {u"A B C D E F", DT_LEFT, "#.#.####"},  // 40 pixels left beside the dots: "A B C"
      {u"A B C DE", DT_LEFT, "#.#.#.##"},  // exactly 64 wide: whole, no dots
      {u"A B C D E", DT_CENTER, "#.#.#.#."},
      {u"A B C D E", DT_RIGHT, "#.#.#.#."},
      {u"AB", DT_LEFT, "##......"},
  };
  Canvas c(80, 16, CanvasFormat(24));
  HFONT font = TestFont();
  SelectObject(c.dc, font);
  SetTextColor(c.dc, RGB(0, 0, 0));
  SetBkMode(c.dc, TRANSPARENT);
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.cells));
    c.FillRaw(0xFFFFFF);
    const RECT r{0, 0, 64, 16};
    EXPECT_NE(DrawTextEllipsis(c.dc, k.text, -1, &r, k.format), 0);
    EXPECT_EQ(Cells(c, 0, 8, 5, RGB(0, 0, 0)), k.cells);
    EXPECT_EQ(Cells(c, 64, 2, 5, RGB(0, 0, 0)), "..") << "nothing outside the rectangle";
  }
  // A rectangle narrower than the dots draws no text and stays within itself.
  c.FillRaw(0xFFFFFF);
  const RECT narrow{0, 0, 10, 16};
  DrawTextEllipsis(c.dc, u"ABCDEF", 6, &narrow, DT_LEFT);
  EXPECT_EQ(Cells(c, 16, 6, 5, RGB(0, 0, 0)), "......");
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST_F(PaintTest, ARowTooWideForTheListEndsInDots) {
  Make(0);
  Column();
  const std::u16string longText = u"A B C D E F G H I J K L M N O P Q R S T U V W X Y Z A B C D E F G H I J";
  Fill({longText, std::u16string(20000, u'W')});
  Paint();
  RECT label{};
  UberListGetItemRect(list_, 0, &label, LVIR_LABEL);
  // 236 pixels from x 4: 29 cells; the dots take the last three that fit whole after 26 cells.
  const COLORREF ink = GetSysColor(COLOR_STATICTEXT);
  const std::string cells = Cells(canvas_, label.left, 29, label.top + 4, ink);
  EXPECT_EQ(cells.substr(20), "#.#.#.###") << cells;
  EXPECT_EQ(At(canvas_, label.left + 29 * 8 - 1, label.top + 4), GetSysColor(COLOR_WINDOW));
  UberListGetItemRect(list_, 1, &label, LVIR_LABEL);
  EXPECT_EQ(Cells(canvas_, label.left, 29, label.top + 4, ink), std::string(29, '#')) << "a very long text is cut too";
}

TEST_F(PaintTest, TheJumpBarShowsItsLettersInRowsOfTheLetterHeight) {
  Make(UBERLIST_JUMPBAR | UBERLIST_FINGER);
  Column();
  FillNumbered(100);
  ASSERT_EQ(GetSystemMetrics(SM_CXICON), 32);
  EXPECT_EQ(S().letterHeight, 11) << "(320 - 32) / 26";
  EXPECT_EQ(S().bar.left, 208);
  EXPECT_EQ(S().thumb, 32);
  Paint();
  // With the letter font (the system font at 11 pixels) each letter's ink lies within its row;
  // the rows begin at y 10 and follow each other every 11 pixels down to the bar's bottom.
  const COLORREF back = GetSysColor(COLOR_WINDOW);
  auto inkIn = [&](int top, int bottom) {
    for (int y = std::max(0, top); y < std::min(320, bottom); ++y)
      for (int x = 209; x < 240; ++x) {
        const COLORREF c = At(canvas_, x, y);
        if (c != back) return true;
      }
    return false;
  };
  EXPECT_FALSE(inkIn(0, 10)) << "nothing above the first letter's row";
  EXPECT_TRUE(inkIn(10, 21)) << "the first letter";
  for (int k = 2; k < 27; ++k) EXPECT_TRUE(inkIn(10 + 11 * k, 10 + 11 * (k + 1))) << "letter " << k;
  EXPECT_FALSE(inkIn(10 + 11 * 27, 320)) << "no letter below the last";
  // Rows never reach into the bar.
  EXPECT_EQ(S().client.right, 208);
}

TEST_F(PaintTest, NoBarWhenTheListCannotScroll) {
  for (DWORD style : {DWORD{0}, DWORD{UBERLIST_JUMPBAR}}) {
    SCOPED_TRACE(style);
    Make(style);
    Column();
    FillNumbered(3);
    Paint();
    const COLORREF back = GetSysColor(COLOR_WINDOW);
    for (int y = 3 * Row() + 1; y < 320; y += 3)
      for (int x = 200; x < 240; ++x) ASSERT_EQ(At(canvas_, x, y), back) << x << "," << y;
    DestroyWindow(list_);
  }
}

TEST_F(PaintTest, AShortJumpBarNeverDividesByALetterHeightOfNothing) {
  Make(UBERLIST_JUMPBAR | UBERLIST_FINGER, 240, 30);
  Column();
  FillNumbered(50);
  EXPECT_EQ(S().letterHeight, 0);
  Paint();
  SendMessageW(list_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(230, 20));
  SendMessageW(list_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(230, 29));
  SendMessageW(list_, WM_LBUTTONUP, 0, MAKELPARAM(230, 29));
  Paint();
  EXPECT_LE(Offset(), 0);
  EXPECT_GE(Offset(), S().minOffset);
}

}  // namespace
}  // namespace zb::testing

namespace zb::testing {
namespace {

// What the window shows, read back through a DC of it.
std::vector<uint32_t> Shown(HWND list) {
  Canvas c(240, 320, CanvasFormat(24));
  HDC window = GetDC(list);
  BitBlt(c.dc, 0, 0, 240, 320, window, 0, 0, SRCCOPY);
  ReleaseDC(list, window);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) pixels.push_back(c.Raw(x, y));
  return pixels;
}

// Scrolling moves pixels and paints only the uncovered band and the part of the bar its thumb
// left and took: after every step, each way, by a pixel or by many, to either end and past it,
// the screen must hold what a full repaint draws.
TEST_F(UberTest, ScrollStepsLeaveTheSamePictureAsAFullPaint) {
  for (DWORD style : {DWORD{UBERLIST_FINGER}, DWORD{UBERLIST_FINGER | UBERLIST_JUMPBAR}}) {
    SCOPED_TRACE(style);
    Make(style);
    Column();
    FillNumbered(200);
    UberListSetItemState(list_, 4, LVIS_SELECTED, LVIS_SELECTED);
    UpdateWindow(parent_);
    for (int dy : {7, 20, 33, 1, 0, 300, -13, -40, 5, -2, 20, 20, 20, 9000, -3, -9000, 4, 160, -1}) {
      SCOPED_TRACE(dy);
      UberListScroll(list_, 0, dy);
      UpdateWindow(list_);
      const auto stepped = Shown(list_);
      InvalidateRect(list_, nullptr, TRUE);
      UpdateWindow(list_);
      const auto painted = Shown(list_);
      size_t differ = 0;
      for (size_t i = 0; i < stepped.size(); ++i) differ += stepped[i] != painted[i];
      ASSERT_EQ(differ, 0u);
      EXPECT_GT(std::set<uint32_t>(painted.begin(), painted.end()).size(), 2u) << "rows, text and bar on the screen";
    }
    DestroyWindow(list_);
  }
}

}  // namespace
}  // namespace zb::testing
