// Resolution-aware drawing: image strips stretched (size kept in proportion, nothing done when
// already right), a bitmap resource's authored resolution, image lists scaled from 96 dpi to
// 131 and 192 dpi screens, icons redrawn at another size, and rectangles and polylines that keep
// a wide pen's ink inside the given lines.
#include "kit_support.h"
#include "plugins/uikit/scaled_images.h"

namespace zb::testing {
namespace {

// Reads a bitmap's pixel size through GetObjectW.
SIZE SizeOf(HBITMAP bitmap) {
  BITMAP bm{};
  GetObjectW(bitmap, sizeof bm, &bm);
  return SIZE{bm.bmWidth, bm.bmHeight};
}

// A screen-compatible bitmap with unset contents; only its size matters here, and the caller
// deletes it.
HBITMAP Strip(int width, int height) {
  HDC screen = GetDC(nullptr);
  HBITMAP b = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  return b;
}

TEST_F(KitTest, StripsStretchInProportionAndOnlyWhenNeeded) {
  struct Case {
    int cx, cy, columns, rows;
    SIZE result;
  };
  // The strip is 64 by 16 * rows, so each image is 64 / columns by 16: with cx 0 and cy 24 a 16 by
  // 16 image becomes 24 by 24, four of them 96 wide; with cy 0 and cx 32 it becomes 32 by 32, 128
  // by 32 in all; a 2 by 2 grid of 32 by 16 images asked for 20 by 10 gives 40 by 20.
  for (const Case c : {Case{0, 24, 4, 1, {96, 24}}, Case{32, 0, 4, 1, {128, 32}}, Case{20, 10, 2, 2, {40, 20}}}) {
    HBITMAP strip = Strip(64, 16 * c.rows);
    HBITMAP before = strip;
    ASSERT_TRUE(StretchImageStrip(&strip, c.cx, c.cy, c.columns, c.rows));
    EXPECT_NE(strip, before) << "a new bitmap";
    const SIZE s = SizeOf(strip);
    EXPECT_EQ(s.cx, c.result.cx);
    EXPECT_EQ(s.cy, c.result.cy);
    DeleteObject(strip);
  }
  HBITMAP strip = Strip(64, 16), same = strip;
  // Four 16 by 16 images already: TRUE, and the same handle.
  EXPECT_TRUE(StretchImageStrip(&strip, 16, 16, 4, 1));
  EXPECT_EQ(strip, same) << "already that size: nothing changes";
  // Zero for both sizes, zero columns or a null bitmap all fail.
  EXPECT_FALSE(StretchImageStrip(&strip, 0, 0, 4, 1));
  EXPECT_FALSE(StretchImageStrip(&strip, 16, 16, 0, 1));
  HBITMAP none = nullptr;
  EXPECT_FALSE(StretchImageStrip(&none, 16, 16, 4, 1));
  DeleteObject(strip);
}

TEST_F(KitTest, ABitmapResourcesResolutionCountsAs96WithoutOne) {
  int x = 1, y = 1;
  // Resources 400 and 401 both report 96.
  EXPECT_TRUE(GetBitmapResourceDpi(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(400), &x, &y));
  EXPECT_EQ(x, 96);
  EXPECT_TRUE(GetBitmapResourceDpi(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(401), &x, &y));
  EXPECT_EQ(y, 96);
  // A missing resource fails and sets both outputs to zero rather than leaving them as they were.
  EXPECT_FALSE(GetBitmapResourceDpi(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(499), &x, &y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

// A screen dpi, the width asked for, and the image size expected.
struct ScreenDpi {
  int dpi, cx;
  int imageWidth, imageHeight;
};

class ScaledImageList : public KitTest, public ::testing::WithParamInterface<ScreenDpi> {};

TEST_P(ScaledImageList, A96DpiStripLoadsAtTheScreensSize) {
  // Profile sets the dpi and ReadScreenDpi makes the kit read it before loading; at 96, 131 and
  // 192 dpi the images come out 16, 22 and 32 pixels square.
  const ScreenDpi p = GetParam();
  Profile("[screen]\ndpi = " + std::to_string(p.dpi) + "\n");
  ReadScreenDpi();
  HIMAGELIST list = LoadScaledImageList(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(400), p.cx, 0, CLR_NONE, IMAGE_BITMAP, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(list), 4);
  int w = 0, h = 0;
  ImageList_GetIconSize(list, &w, &h);
  EXPECT_EQ(w, p.imageWidth);
  EXPECT_EQ(h, p.imageHeight);
  // Each image keeps its own colour up to its edges: the third image is blue at both sides.
  HDC screen = GetDC(nullptr);
  // The third image's edge columns must stay blue, so scaling does not blend in its neighbours'
  // colours.
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, canvas);
  ImageList_Draw(list, 2, dc, 0, 0, ILD_NORMAL);
  EXPECT_EQ(GetPixel(dc, 0, h / 2), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, w - 1, h / 2), RGB(0, 0, 255));
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);
  ImageList_Destroy(list);
  ReadScreenDpi();
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScaledImageList,
                         ::testing::Values(ScreenDpi{96, 16, 16, 16}, ScreenDpi{131, 22, 22, 22}, ScreenDpi{192, 32, 32, 32}),
                         [](const auto& info) { return "At" + std::to_string(info.param.dpi); });

TEST_F(KitTest, AnIconRedrawnAtAnotherSizeCoversThatSize) {
  // A 16-pixel icon, solid red where its mask lets it show.
  HDC screen = GetDC(nullptr);
  // The mask is made compatible with a fresh memory DC and so is monochrome; filled black, it lets
  // the red colour bitmap show at every pixel.
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP colour = CreateCompatibleBitmap(screen, 16, 16), mask = CreateCompatibleBitmap(dc, 16, 16);
  HGDIOBJ old = SelectObject(dc, colour);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 16, 16};
  FillRect(dc, &all, red);
  SelectObject(dc, mask);
  PatBlt(dc, 0, 0, 16, 16, BLACKNESS);
  SelectObject(dc, old);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  // StretchIcon replaces the handle with a 48-pixel icon; DrawIconEx with zero width and height
  // draws it at its own size, so pixel 47 is red and 48 is left white.
  ASSERT_TRUE(StretchIcon(&icon, 48, 48));
  HBITMAP canvas = CreateCompatibleBitmap(screen, 64, 64);
  old = SelectObject(dc, canvas);
  PatBlt(dc, 0, 0, 64, 64, WHITENESS);
  ASSERT_TRUE(DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(dc, 47, 47), RGB(255, 0, 0)) << "drawn at its own new size";
  EXPECT_EQ(GetPixel(dc, 48, 48), RGB(255, 255, 255));
  SelectObject(dc, old);
  ReleaseDC(nullptr, screen);
  DeleteObject(canvas);
  DeleteObject(red);
  DeleteObject(colour);
  DeleteObject(mask);
  DeleteDC(dc);
  DestroyIcon(icon);
  HICON none = nullptr;
  // A null icon fails.
  EXPECT_FALSE(StretchIcon(&none, 48, 48));
}

// The painted box of the black pixels on a white canvas.
RECT Inked(HDC dc, int size) {
  // Starts inverted, with left past right, so the first black pixel sets every side; with no black
  // pixel right stays below left.
  RECT r{size, size, -1, -1};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (GetPixel(dc, x, y) == RGB(0, 0, 0)) r = {std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
                                                   std::max<LONG>(r.bottom, y + 1)};
  return r;
}

TEST_F(KitTest, AWidePensRectangleStaysInsideItsBounds) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 40, 40);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = SelectObject(dc, canvas);
  // A null brush leaves the inside unpainted, so only the outline is inked.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (int width : {1, 3, 5}) {
    PatBlt(dc, 0, 0, 40, 40, WHITENESS);
    HPEN pen = CreatePen(PS_SOLID, width, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // For each pen width the ink fills exactly 10 to 30, where a plain Rectangle centres a wide
    // pen on its edge and would ink outside it.
    ASSERT_TRUE(RectanglePen(dc, 10, 10, 30, 30));
    const RECT ink = Inked(dc, 40);
    EXPECT_EQ(ink.left, 10) << width;
    EXPECT_EQ(ink.top, 10) << width;
    EXPECT_EQ(ink.right, 30) << width;
    EXPECT_EQ(ink.bottom, 30) << width;
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  PatBlt(dc, 0, 0, 40, 40, WHITENESS);
  // Drawn with the DC's own pen, restored above; its left edge still lands on 5.
  ASSERT_TRUE(RectangleBorder(dc, 5, 5, 15, 15));
  EXPECT_EQ(Inked(dc, 40).left, 5);
  SelectObject(dc, oldBitmap);
  DeleteObject(canvas);
  DeleteDC(dc);
}

TEST_F(KitTest, AlignedPolylinesMoveEachSegmentToItsSide) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 40, 40);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = SelectObject(dc, canvas);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  const POINT across[] = {{5, 20}, {35, 20}};
  struct Case {
    DWORD alignment;
    LONG top, bottom;
  };
  // A horizontal line at y 20 with a 3-pixel pen: centred it inks rows 19 to 21, KIT_LINE_BELOW
  // moves the ink to 20 to 22, and KIT_LINE_ABOVE to 18 to 20.
  for (const Case c : {Case{0, 19, 22}, Case{KIT_LINE_BELOW, 20, 23}, Case{KIT_LINE_ABOVE, 18, 21}}) {
    PatBlt(dc, 0, 0, 40, 40, WHITENESS);
    ASSERT_TRUE(PolylinePen(dc, across, 2, c.alignment));
    const RECT ink = Inked(dc, 40);
    EXPECT_EQ(ink.top, c.top) << c.alignment;
    EXPECT_EQ(ink.bottom, c.bottom) << c.alignment;
  }
  // A single point with KIT_LINE_BELOW and width 3 is expected to return TRUE.
  EXPECT_TRUE(PolylineAligned(dc, across, 1, KIT_LINE_BELOW, 3)) << "one point draws nothing and succeeds";
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SelectObject(dc, oldBitmap);
  DeleteObject(canvas);
  DeleteDC(dc);
}

}  // namespace
}  // namespace zb::testing
