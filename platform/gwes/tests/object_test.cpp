// Objects and DCs: what GetObjectW reports, which bitmap a compatible bitmap copies, that a
// bitmap lives in one DC at a time and is not deleted there, and the stock objects.
#include <string>

#include "canvas.h"
#include "gwes/drawing/gdi_host.h"

namespace zb::testing {
namespace {

// A DIB section fills the whole DIBSECTION, so the call returns its full size, and the 16-bit
// section reports BI_BITFIELDS with its three masks in dsBitfields.
TEST_F(GdiTest, GetObjectDescribesDibSectionsAndDeviceBitmaps) {
  Canvas c(7, 5, {16, false, true});
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectW(c.bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmWidth, 7);
  EXPECT_EQ(ds.dsBm.bmHeight, 5);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 16);
  // 7 pixels at 2 bytes each make 14 bytes, and the next multiple of 4 is 16.
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 16);  // 14 bytes padded to 32 bits
  EXPECT_EQ(ds.dsBmih.biCompression, static_cast<DWORD>(BI_BITFIELDS));
  EXPECT_EQ(ds.dsBitfields[0], 0xF800u);
  EXPECT_EQ(ds.dsBitfields[1], 0x07E0u);
  EXPECT_EQ(ds.dsBitfields[2], 0x001Fu);

  // The screen starts in its default 16-bit mode, so a bitmap made compatible with it is a 16-bit
  // device bitmap.
  HDC screen = GetDC(nullptr);
  HBITMAP ddb = CreateCompatibleBitmap(screen, 3, 2);
  BITMAP bm{};
  // A device bitmap has no DIBSECTION to give: even offered a DIBSECTION-sized buffer it writes
  // and reports only sizeof(BITMAP), which is what keeps bm, a plain BITMAP, from being overrun.
  ASSERT_EQ(GetObjectW(ddb, sizeof(DIBSECTION), &bm), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmBitsPixel, 16);
  // A device bitmap exposes no pixel pointer, unlike the section above.
  EXPECT_EQ(bm.bmBits, nullptr);
  // 4 bytes cannot hold a BITMAP, so the call returns 0 rather than a partial record.
  EXPECT_EQ(GetObjectW(ddb, 4, &bm), 0);
  EXPECT_EQ(GetObjectType(ddb), static_cast<DWORD>(OBJ_BITMAP));
  DeleteObject(ddb);
  ReleaseDC(nullptr, screen);
}

TEST_F(GdiTest, CompatibleBitmapOfAFreshMemoryDcIsMonochrome) {
  // A memory DC made from nullptr starts monochrome, so a bitmap compatible with it is 1 bit deep;
  // the DC of a 24-bit canvas gives 24 instead.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateCompatibleBitmap(dc, 4, 4);
  BITMAP bm{};
  GetObjectW(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  Canvas colour(2, 2, {24});
  HBITMAP deep = CreateCompatibleBitmap(colour.dc, 4, 4);
  GetObjectW(deep, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 24);
  DeleteObject(mono);
  DeleteObject(deep);
  DeleteDC(dc);
}

TEST_F(GdiTest, ABitmapIsSelectedIntoOneDcAndNotDeletedThere) {
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 1, nullptr);
  // old is the DC's starting bitmap, kept so it can be selected back to release bitmap.
  HGDIOBJ old = SelectObject(a, bitmap);
  ASSERT_NE(old, nullptr);
  // A bitmap already selected into a cannot go into b as well, so the call fails with nullptr.
  EXPECT_EQ(SelectObject(b, bitmap), nullptr);
  // Deletion is refused while a DC holds the bitmap, and it stays current in a.
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(GetCurrentObject(a, OBJ_BITMAP), bitmap);
  // Putting the starting bitmap back hands bitmap out of a, so the next DeleteObject succeeds.
  EXPECT_EQ(SelectObject(a, old), bitmap);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap));  // the handle is gone
  DeleteDC(a);
  DeleteDC(b);
}

TEST_F(GdiTest, RestoringAnOuterSavedStateDropsTheInnerOnesAndSelectsItsBitmapAgain) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP outer = CreateBitmap(2, 2, 1, 1, nullptr), inner = CreateBitmap(2, 2, 1, 1, nullptr);
  HGDIOBJ first = SelectObject(dc, outer);
  SetTextColor(dc, RGB(1, 2, 3));
  ASSERT_EQ(SaveDC(dc), 1);
  SelectObject(dc, inner);
  SetTextColor(dc, RGB(4, 5, 6));
  ASSERT_EQ(SaveDC(dc), 2);
  SetTextColor(dc, RGB(7, 8, 9));
  // SaveDC numbered the states 1 and 2; restoring to 1 brings back outer and RGB(1, 2, 3) and
  // discards state 2 with it, so no saved state is left for -1.
  ASSERT_TRUE(RestoreDC(dc, 1));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), outer);
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_FALSE(RestoreDC(dc, -1)) << "the inner states went with the outer one";
  // inner was selected only in the discarded states; outer is current again and stays undeletable
  // until first is put back.
  EXPECT_TRUE(DeleteObject(inner)) << "the bitmap no state selects any more";
  EXPECT_FALSE(DeleteObject(outer)) << "the bitmap selected again";
  SelectObject(dc, first);
  EXPECT_TRUE(DeleteObject(outer));
  DeleteDC(dc);
}

TEST_F(GdiTest, DeletingASelectedBrushLeavesTheDcDrawingSafely) {
  Canvas c(2, 1, {24});
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  SelectObject(c.dc, brush);
  // Unlike a bitmap, a selected brush can be deleted, and the test expects PATCOPY afterwards to
  // still paint its colour RGB(1, 2, 3).
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(PatBlt(c.dc, 0, 0, 2, 1, PATCOPY));
  EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(1, 2, 3));
}

TEST_F(GdiTest, StockObjectsSurviveDeleteObject) {
  struct Stock {
    int index;
    DWORD type;
  };
  const Stock stock[] = {{WHITE_BRUSH, OBJ_BRUSH}, {BLACK_BRUSH, OBJ_BRUSH}, {NULL_BRUSH, OBJ_BRUSH},
                         {BLACK_PEN, OBJ_PEN},     {NULL_PEN, OBJ_PEN},       {SYSTEM_FONT, OBJ_FONT},
                         {DEFAULT_PALETTE, OBJ_PAL}};
  // Each listed stock object reports its type, gets TRUE from DeleteObject, and still reports the
  // same type afterwards.
  for (const Stock& s : stock) {
    HGDIOBJ object = GetStockObject(s.index);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(GetObjectType(object), s.type);
    EXPECT_TRUE(DeleteObject(object));
    EXPECT_EQ(GetObjectType(object), s.type) << "stock object " << s.index << " was deleted";
  }
  // Index 99 names no stock object.
  EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST_F(GdiTest, SelectObjectHandsBackThePreviousObjectOfEachKind) {
  Canvas c(2, 2, {24});
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(1, 1, 1));
  // A fresh canvas DC holds the stock black pen, which SelectObject hands back; its brush is
  // already the stock white brush, so selecting that brush returns the same handle.
  EXPECT_EQ(SelectObject(c.dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen);
  EXPECT_EQ(SelectObject(c.dc, GetStockObject(WHITE_BRUSH)), GetStockObject(WHITE_BRUSH));
  LOGPEN log{};
  EXPECT_EQ(GetObjectW(pen, sizeof log, &log), static_cast<int>(sizeof log));
  EXPECT_EQ(log.lopnWidth.x, 2);
  // The stock pen goes back in first, so pen is no longer selected when it is deleted.
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
  // A handle that names no object selects nothing, returns nullptr and sets ERROR_INVALID_HANDLE.
  EXPECT_EQ(SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(0x1234)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(GdiTest, CreateDibSectionRefusesBadHeaders) {
  struct Case {
    const char* name;
    LONG width, height;
    WORD bpp;
    DWORD compression;
  };
  // For "too large", 30000 × 30000 pixels × 4 bytes is 3.6e9 bytes; the negative height asks for a
  // top-down section of the same size.
  const Case cases[] = {{"zero width", 0, 4, 16, BI_RGB},     {"zero height", 4, 0, 16, BI_RGB},
                        {"odd depth", 4, 4, 12, BI_RGB},       {"bitfields at 24", 4, 4, 24, BI_BITFIELDS},
                        {"run length", 4, 4, 8, BI_RLE8},      {"too wide", 100000, 4, 16, BI_RGB},
                        {"too large", 30000, -30000, 32, BI_RGB}};
  for (const Case& k : cases) {
    BITMAPINFO info{{sizeof(BITMAPINFOHEADER), k.width, k.height, 1, k.bpp, k.compression, 0, 0, 0, 0, 0}, {}};
    // bits starts non-null, so the check below shows that each refusal writes nullptr into it.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << k.name;
    EXPECT_EQ(bits, nullptr) << k.name;
  }
  // 0xFF00 and 0x0FF0 share the bits 0x0F00, so these masks overlap and the header is refused; no
  // bits pointer is passed here.
  struct {
    BITMAPINFOHEADER h;
    DWORD masks[3];
  } overlapping{{sizeof(BITMAPINFOHEADER), 4, 4, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0}, {0xFF00, 0x0FF0, 0x000F}};
  EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&overlapping), DIB_RGB_COLORS, nullptr, nullptr, 0),
            nullptr);
}

TEST_F(GdiTest, DeviceCapsAndMetricsFollowTheScreenMode) {
  HDC screen = GetDC(nullptr);
  // The default mode is 240 × 320 at 16 bits and 96 dpi, with 16-pixel small icons.
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 240);
  EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 320);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
  ReleaseDC(nullptr, screen);

  // The new mode doubles the dpi to 192 and the small icon to 32; a memory DC made from the screen
  // takes the screen's dpi.
  ASSERT_TRUE(zb::gdi::SetScreenMode({480, 640, 16, 192}));
  screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 480);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 192);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 32);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 26);
  HDC memory = CreateCompatibleDC(screen);
  EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSX), 192);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // A zero width and a 12-bit depth are refused.
  EXPECT_FALSE(zb::gdi::SetScreenMode({0, 640, 16, 96}));
  EXPECT_FALSE(zb::gdi::SetScreenMode({240, 320, 12, 96}));
}

TEST_F(GdiTest, SystemColoursAcceptTheIndexFlag) {
  // OR-ing SYS_COLOR_INDEX_FLAG into an index gives the same colour as the bare index.
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW | SYS_COLOR_INDEX_FLAG));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_STATICTEXT | SYS_COLOR_INDEX_FLAG), RGB(0, 0, 0));
  HBRUSH brush = GetSysColorBrush(COLOR_HIGHLIGHT);
  LOGBRUSH log{};
  GetObjectW(brush, sizeof log, &log);
  EXPECT_EQ(log.lbColor, GetSysColor(COLOR_HIGHLIGHT));
  // A system colour brush, like a stock object, gets TRUE from DeleteObject yet stays a valid
  // brush.
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
}

TEST_F(GdiTest, TheBorderPenIsAsWideAsTheScreensBorderAtEachDpi) {
  for (int dpi : {96, 131, 192}) {
    // Each pass rewrites the profile's dpi before fetching the pen, whose width is dpi / 96 in
    // integer division: 96 gives 1, 131 gives 1 and 192 gives 2, equal to SM_CXBORDER each time.
    device_.WriteProfile("[screen]\ndpi = " + std::to_string(dpi) + "\n");
    HGDIOBJ pen = GetStockObject(BORDERX_PEN);
    ASSERT_NE(pen, nullptr);
    LOGPEN described{};
    ASSERT_EQ(GetObjectW(pen, sizeof described, &described), static_cast<int>(sizeof described));
    EXPECT_EQ(described.lopnWidth.x, GetSystemMetrics(SM_CXBORDER)) << dpi << " dpi";
    EXPECT_EQ(described.lopnWidth.x, dpi / 96) << dpi << " dpi";
    DeleteObject(pen);
    EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN)) << "a stock object outlives DeleteObject";
  }
}

}  // namespace
}  // namespace zb::testing
