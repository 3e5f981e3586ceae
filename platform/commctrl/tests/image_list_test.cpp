// Image lists: adding strips with a mask bitmap or a mask colour, drawing opaque, transparent,
// mask only and selected, growing past the first capacity, and refusing bad handles.
#include <commctrl.h>
#include <gtest/gtest.h>

#include "testing/test_device.h"

namespace zb::testing {
namespace {

// A 24-bit bitmap of n 4x4 images; image k is filled with colours[k], with a magenta centre.
HBITMAP Strip(const std::vector<COLORREF>& colours) {
  // The n images sit side by side in one strip 4n pixels wide and 4 high.
  const int n = static_cast<int>(colours.size());
  // The negative height makes the DIB top-down, so row y = 0 is the top row that SetPixel
  // addresses.
  BITMAPINFO info{{sizeof(BITMAPINFOHEADER), 4 * n, -4, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, {}};
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int k = 0; k < n; ++k)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        // The centre is the 2x2 block at x and y of 1 or 2; everything else in the image gets that
        // image's colour.
        const bool centre = (x == 1 || x == 2) && (y == 1 || y == 2);
        SetPixel(dc, 4 * k + x, y, centre ? RGB(255, 0, 255) : colours[k]);
      }
  // The strip is deselected before it is returned, because ABitmapSelectedElsewhereIsRefused shows
  // that a list refuses a bitmap still held by a DC.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

// A 16x8 grey drawing surface. Any pixel still RGB(90, 90, 90) after a draw was not painted.
struct Target {
  Target() {
    BITMAPINFO info{{sizeof(BITMAPINFOHEADER), 16, -8, 1, 24, BI_RGB, 0, 0, 0, 0, 0}, {}};
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    // The previous object is kept so the destructor can put it back before deleting the bitmap.
    old = SelectObject(dc, bitmap);
    HBRUSH grey = CreateSolidBrush(RGB(90, 90, 90));
    RECT all{0, 0, 16, 8};
    FillRect(dc, &all, grey);
    DeleteObject(grey);
  }
  ~Target() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) { return GetPixel(dc, x, y); }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

class ImageListTest : public ::testing::Test {
 protected:
  TestDevice device_;
};

TEST_F(ImageListTest, AddMaskedMakesTheMaskColourTransparent) {
  // With a capacity of 1 and growth of 1, the two-image strip already exceeds the first capacity.
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
  ASSERT_NE(list, nullptr);
  HBITMAP strip = Strip({RGB(255, 0, 0), RGB(0, 0, 255)});
  EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 255)), 0);
  // The first add made images 0 and 1, so the second one starts at index 2 and the list now holds
  // four images.
  EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 255)), 2);  // two more, past the first capacity
  Target t;
  // Image 3 is the blue one, drawn with its corner at (2,1). Its magenta centre therefore covers
  // (3,2) to (4,3).
  ASSERT_TRUE(ImageList_Draw(list, 3, t.dc, 2, 1, ILD_TRANSPARENT));
  EXPECT_EQ(t.At(2, 1), RGB(0, 0, 255));
  EXPECT_EQ(t.At(3, 2), RGB(90, 90, 90));  // the centre shows through
  // (1,1) lies left of the drawn image and is never touched.
  EXPECT_EQ(t.At(1, 1), RGB(90, 90, 90));
  ASSERT_TRUE(ImageList_Draw(list, 0, t.dc, 8, 0, ILD_NORMAL));
  EXPECT_EQ(t.At(8, 0), RGB(255, 0, 0));
  // Image 0 is drawn at (8,0), so (9,1) is its centre. Even ILD_NORMAL on a masked list lets the
  // grey show through there.
  EXPECT_EQ(t.At(9, 1), RGB(90, 90, 90));
  // Only indexes 0 to 3 exist, so 4 and -1 are refused.
  EXPECT_FALSE(ImageList_Draw(list, 4, t.dc, 0, 0, ILD_NORMAL));
  EXPECT_FALSE(ImageList_Draw(list, -1, t.dc, 0, 0, ILD_NORMAL));
  DeleteObject(strip);
  EXPECT_TRUE(ImageList_Destroy(list));
}

// Lists asked for with 4 or 8 bits (as ImageList_LoadImage makes them for palette bitmaps) keep
// their images' colours.
TEST_F(ImageListTest, ListsOfFourAndEightBitsKeepTheirColours) {
  for (UINT depth : {ILC_COLOR4, ILC_COLOR8}) {
    HIMAGELIST list = ImageList_Create(4, 4, depth | ILC_MASK, 1, 1);
    ASSERT_NE(list, nullptr);
    HBITMAP strip = Strip({RGB(255, 0, 0), RGB(0, 255, 0)});
    EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 255)), 0);
    Target t;
    // Image 1 is the green one. (0,0) is its corner and (1,1) its centre.
    ASSERT_TRUE(ImageList_Draw(list, 1, t.dc, 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(t.At(0, 0), RGB(0, 255, 0)) << depth;
    EXPECT_EQ(t.At(1, 1), RGB(90, 90, 90)) << depth;
    DeleteObject(strip);
    ImageList_Destroy(list);
  }
}

TEST_F(ImageListTest, AddTakesAMaskBitmapAndIldMaskDrawsIt) {
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR16 | ILC_MASK, 2, 2);
  HBITMAP strip = Strip({RGB(0, 255, 0)});
  const BYTE bits[8] = {0xF0, 0, 0x00, 0, 0x00, 0, 0xF0, 0};  // top and bottom rows transparent
  // A monochrome 4x4 bitmap whose rows are each padded to two bytes, which gives eight bytes for
  // four rows.
  HBITMAP mask = CreateBitmap(4, 4, 1, 1, bits);
  // ImageList_Add takes transparency from the mask bitmap rather than from any colour.
  EXPECT_EQ(ImageList_Add(list, strip, mask), 0);
  Target t;
  ASSERT_TRUE(ImageList_Draw(list, 0, t.dc, 0, 0, ILD_NORMAL));
  EXPECT_EQ(t.At(0, 0), RGB(90, 90, 90));
  EXPECT_EQ(t.At(0, 1), RGB(0, 255, 0));
  EXPECT_EQ(t.At(1, 1), RGB(255, 0, 255));  // the mask, not the colour, decides
  // ILD_MASK draws only the mask: transparent pixels come out white and opaque pixels black.
  ASSERT_TRUE(ImageList_Draw(list, 0, t.dc, 8, 0, ILD_MASK));
  EXPECT_EQ(t.At(8, 0), RGB(255, 255, 255));
  EXPECT_EQ(t.At(8, 1), RGB(0, 0, 0));
  DeleteObject(mask);
  DeleteObject(strip);
  ImageList_Destroy(list);
}

TEST_F(ImageListTest, WithoutAMaskImagesDrawOpaque) {
  // Without ILC_MASK the list keeps no mask.
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24, 1, 1);
  HBITMAP strip = Strip({RGB(10, 20, 30)});
  EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 255)), 0);
  Target t;
  ASSERT_TRUE(ImageList_Draw(list, 0, t.dc, 0, 0, ILD_TRANSPARENT));
  // The magenta centre is drawn as it is, despite the mask colour given to AddMasked and despite
  // ILD_TRANSPARENT.
  EXPECT_EQ(t.At(1, 1), RGB(255, 0, 255));
  // With no mask to draw, ILD_MASK is refused.
  EXPECT_FALSE(ImageList_Draw(list, 0, t.dc, 0, 0, ILD_MASK));
  DeleteObject(strip);
  ImageList_Destroy(list);
}

TEST_F(ImageListTest, SelectedImagesBlendHalfwayToTheHighlightColour) {
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
  HBITMAP strip = Strip({RGB(255, 255, 255)});
  ImageList_AddMasked(list, strip, RGB(255, 0, 255));
  Target t;
  ASSERT_TRUE(ImageList_Draw(list, 0, t.dc, 0, 0, ILD_SELECTED | ILD_TRANSPARENT));
  const COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
  // Each channel moves halfway from 255 toward the highlight, and the integer division truncates
  // toward zero. For example, a highlight red of 0 gives 255 + (-255) / 2 = 128.
  EXPECT_EQ(t.At(0, 0), RGB(255 + (GetRValue(h) - 255) / 2, 255 + (GetGValue(h) - 255) / 2, 255 + (GetBValue(h) - 255) / 2));
  EXPECT_EQ(t.At(1, 1), RGB(90, 90, 90));  // transparent pixels stay untouched
  DeleteObject(strip);
  ImageList_Destroy(list);
}

TEST_F(ImageListTest, IconSizeAndBadHandles) {
  // ILC_COLOR asks for the default colour depth. The 16x12 size is read back below.
  HIMAGELIST list = ImageList_Create(16, 12, ILC_COLOR | ILC_MASK, 4, 4);
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 12);
  HBITMAP narrow = Strip({RGB(1, 1, 1)});  // 4 wide: no whole 16-wide image in it
  // A strip narrower than one image holds no whole image, so nothing is added and -1 comes back.
  EXPECT_EQ(ImageList_Add(list, narrow, nullptr), -1);
  DeleteObject(narrow);
  EXPECT_TRUE(ImageList_Destroy(list));
  // After the first destroy the handle is no longer valid. Destroying it again fails, and so do
  // the calls made on it after that.
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
  // A zero width is refused with no list made.
  EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR, 1, 1), nullptr);
}

TEST_F(ImageListTest, ABitmapSelectedElsewhereIsRefused) {
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24, 1, 1);
  HBITMAP strip = Strip({RGB(1, 2, 3)});
  HDC holder = CreateCompatibleDC(nullptr);
  // The strip is left selected into another DC while it is added.
  HGDIOBJ old = SelectObject(holder, strip);
  EXPECT_EQ(ImageList_Add(list, strip, nullptr), -1);
  SelectObject(holder, old);
  // Once deselected, the same bitmap is accepted as image 0.
  EXPECT_EQ(ImageList_Add(list, strip, nullptr), 0);
  DeleteDC(holder);
  DeleteObject(strip);
  ImageList_Destroy(list);
}

}  // namespace
}  // namespace zb::testing
