// Clipping: IntersectClipRect, ExcludeClipRect and SelectClipRgn limit every drawing call;
// rectangles move with the viewport origin when given; RectVisible and GetClipBox report the
// result; display DCs keep inside their system clip.
#include "canvas.h"
#include "gwes/drawing/gdi_host.h"

namespace zb::testing {
namespace {

// Which pixels a full-canvas PatBlt reached, as a string of rows ('#' painted).
std::string Painted(Canvas& c) {
  // The canvas is zeroed first, so any nonzero pixel came from this PatBlt. The blit spans far
  // beyond the canvas, so only the clip limits what it reaches.
  c.FillRaw(0);
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  PatBlt(c.dc, -100, -100, 1000, 1000, PATCOPY);
  std::string out;
  for (int y = 0; y < c.height(); ++y) {
    // On 24-bit canvases the white brush stores 0xFFFFFF, which is nonzero, so Raw marks it '#'.
    for (int x = 0; x < c.width(); ++x) out += c.Raw(x, y) ? '#' : '.';
    out += '\n';
  }
  return out;
}

TEST_F(GdiTest, IntersectAndExcludeCombine) {
  Canvas c(6, 4, {24});
  // Columns 1 to 4 form one rectangle, SIMPLEREGION. Cutting out columns 2 to 3 on rows 1 to 2
  // leaves a frame, COMPLEXREGION.
  EXPECT_EQ(IntersectClipRect(c.dc, 1, 0, 5, 4), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(c.dc, 2, 1, 4, 3), COMPLEXREGION);
  EXPECT_EQ(Painted(c),
            ".####.\n"
            ".#..#.\n"
            ".#..#.\n"
            ".####.\n");
  RECT box;
  // GetClipBox gives the frame's bounding box, left 1, right 5, bottom 4.
  EXPECT_EQ(GetClipBox(c.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.right, 5);
  EXPECT_EQ(box.bottom, 4);
}

TEST_F(GdiTest, ClipRectanglesMoveWithTheViewportOriginWhenGiven) {
  Canvas c(6, 2, {24});
  SetViewportOrgEx(c.dc, 2, 0, nullptr);
  // The rectangle is converted when it is set: with origin x 2, logical 0..2 becomes device 2..4,
  // and resetting the origin does not move it back.
  IntersectClipRect(c.dc, 0, 0, 2, 2);  // device columns 2 and 3
  SetViewportOrgEx(c.dc, 0, 0, nullptr);
  EXPECT_EQ(Painted(c),
            "..##..\n"
            "..##..\n");
}

TEST_F(GdiTest, SelectClipRgnCopiesTheRegionAndNullRemovesIt) {
  Canvas c(4, 1, {24});
  HRGN region = CreateRectRgn(1, 0, 3, 1);
  EXPECT_EQ(SelectClipRgn(c.dc, region), SIMPLEREGION);
  // The DC keeps its own copy, so widening region to the whole row afterwards leaves the clip at
  // columns 1 to 2.
  SetRectRgn(region, 0, 0, 4, 1);  // later changes do not reach the DC
  EXPECT_EQ(Painted(c), ".##.\n");
  EXPECT_EQ(SelectClipRgn(c.dc, nullptr), SIMPLEREGION);
  EXPECT_EQ(Painted(c), "####\n");
  DeleteObject(region);
}

TEST_F(GdiTest, EmptyClipLetsNothingThrough) {
  Canvas c(3, 1, {24});
  // The rectangle 5..6 lies wholly outside the 3x1 canvas, so the clip becomes empty.
  EXPECT_EQ(IntersectClipRect(c.dc, 5, 5, 6, 6), NULLREGION);
  EXPECT_EQ(Painted(c), "...\n");
  RECT r{0, 0, 3, 1};
  EXPECT_FALSE(RectVisible(c.dc, &r));
}

TEST_F(GdiTest, RectVisibleFollowsClipAndViewport) {
  Canvas c(10, 10, {24});
  ExcludeClipRect(c.dc, 0, 0, 5, 10);
  RECT left{0, 0, 5, 5}, right{5, 0, 6, 1};
  EXPECT_FALSE(RectVisible(c.dc, &left));
  EXPECT_TRUE(RectVisible(c.dc, &right));
  // With origin x 5, left maps to device 5..10, inside the visible part. outside maps to 25..35,
  // beyond the 10x10 canvas.
  SetViewportOrgEx(c.dc, 5, 0, nullptr);
  EXPECT_TRUE(RectVisible(c.dc, &left));
  RECT outside{20, 20, 30, 30};
  EXPECT_FALSE(RectVisible(c.dc, &outside));
}

TEST_F(GdiTest, SaveDcAndRestoreDcBringBackClipAndColours) {
  Canvas c(4, 1, {24});
  SetTextColor(c.dc, RGB(1, 2, 3));
  // SaveDC returns the new depth: 1 here, 2 for the next save. RestoreDC(-1) pops the latest
  // state, and restoring level 1 brings back the colour, origin 0 and no clip.
  const int level = SaveDC(c.dc);
  EXPECT_EQ(level, 1);
  IntersectClipRect(c.dc, 0, 0, 1, 1);
  SetTextColor(c.dc, RGB(9, 9, 9));
  SetViewportOrgEx(c.dc, 3, 3, nullptr);
  EXPECT_EQ(SaveDC(c.dc), 2);
  EXPECT_TRUE(RestoreDC(c.dc, -1));
  EXPECT_EQ(GetTextColor(c.dc), RGB(9, 9, 9));
  EXPECT_TRUE(RestoreDC(c.dc, level));
  EXPECT_EQ(GetTextColor(c.dc), RGB(1, 2, 3));
  POINT org;
  GetViewportOrgEx(c.dc, &org);
  EXPECT_EQ(org.x, 0);
  EXPECT_EQ(Painted(c), "####\n");
  EXPECT_FALSE(RestoreDC(c.dc, 1));  // nothing saved any more
}

TEST_F(GdiTest, DisplayDcDrawsAtItsOriginAndNeverPastItsSystemClip) {
  // Device 0,0 maps to screen 10,20, and the system clip 10..30 by 20..40 bounds every call. A
  // PatBlt from -5 reaches only screen pixels 10..29 by 20..39.
  HDC dc = zb::gdi::CreateDisplayDC(POINT{10, 20}, RECT{10, 20, 30, 40});
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  HDC screen = GetDC(nullptr);
  SelectObject(screen, GetStockObject(WHITE_BRUSH));
  // The whole screen is whitened first, so any black outside the system clip would show.
  PatBlt(screen, 0, 0, 240, 320, PATCOPY);
  ASSERT_TRUE(PatBlt(dc, -5, -5, 100, 100, PATCOPY));
  EXPECT_EQ(zb::gdi::ScreenPixel(10, 20), RGB(0, 0, 0));
  EXPECT_EQ(zb::gdi::ScreenPixel(29, 39), RGB(0, 0, 0));
  EXPECT_EQ(zb::gdi::ScreenPixel(30, 39), RGB(255, 255, 255));
  EXPECT_EQ(zb::gdi::ScreenPixel(9, 20), RGB(255, 255, 255));
  RECT box;
  GetClipBox(dc, &box);
  // GetClipBox reports in the DC's own coordinates, 0 to 20, not in screen ones.
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 20);
  SetPixel(dc, 0, 0, RGB(255, 0, 0));
  EXPECT_EQ(zb::gdi::ScreenPixel(10, 20), RGB(255, 0, 0));
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace zb::testing
