// The Skins page: the skin files listed, the preview recoloured live as the hue bar moves,
// "Reset", the same skin with the same colours stored nowhere, another skin stored for the
// screen size, and Cancel putting the colours back.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <filesystem>

#include "options_test_kit.h"
#include "settingsui/options/options_pages.h"
#include "settingsui/options/skin_list.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;
// Control ids on the Skins page dialog.
constexpr int kList = 1040, kPreview = 1035, kAdjust = 1029, kHue = 1044, kReset = 1065;

class SkinsPage : public ::testing::Test {
 protected:
  // Every test starts from new settings with two copies of one skin package under different names.
  // It also writes the main.bmp that their preview falls back to.
  void SetUp() override {
    DestroySettings();
    for (const char* name : {"calm.zsz", "other.zsz"})
      fs::copy_file(fs::path(SKINS_FOLDER) / "calm-240-320.zsz", device_.ProgramFile(name));
    WriteBitmap(device_.ProgramFile("main.bmp"));
  }
  // A 24-bit picture beside the packages, which their preview falls back to: saturated orange,
  // so that a turn of the hue shows.
  static void WriteBitmap(const fs::path& file) {
    constexpr int kSide = 8;
    // 54 header bytes (14 of file header and 40 of info header), then 8 rows of 8 pixels at 3
    // bytes each. A row is 24 bytes, already a multiple of 4, so no padding is needed.
    std::vector<BYTE> bytes(54 + kSide * kSide * 3, 0);
    // Writes v little-endian into n bytes at offset at, as the bitmap format stores its fields.
    auto put = [&](size_t at, DWORD v, int n) {
      for (int i = 0; i < n; ++i) bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    // The fields are at these offsets: 2 file size, 10 start of pixel data, 14 info header size,
    // 18 width, 22 height, 26 planes and 28 bits per pixel. The zero-filled rest leaves the image
    // uncompressed.
    put(2, static_cast<DWORD>(bytes.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, kSide, 4);
    put(22, kSide, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    // Pixels are stored blue, green, red; the p + 2 bound keeps every write inside the buffer.
    for (size_t p = 54; p + 2 < bytes.size(); p += 3) bytes[p] = 0x20, bytes[p + 1] = 0x80, bytes[p + 2] = 0xF0;
    WriteBytes(file, bytes);
  }
  void TearDown() override { DestroySettings(); }
  static COLORREF PreviewPixel(const LonePage& page) {
    // The preview control keeps its current bitmap in GWL_USERDATA; when there is none yet, the
    // result is CLR_INVALID.
    auto bitmap = reinterpret_cast<HBITMAP>(GetWindowLongW(page.item(kPreview), GWL_USERDATA));
    if (!bitmap) return CLR_INVALID;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    HDC dc = CreateCompatibleDC(nullptr);
    // GetPixel needs the bitmap selected into a memory DC. The old object is put back before the
    // DC is deleted, so the bitmap is not left selected.
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The middle of the picture, where the skin has colour.
    const COLORREF pixel = GetPixel(dc, info.bmWidth / 2, info.bmHeight / 4);
    SelectObject(dc, old);
    DeleteDC(dc);
    return pixel;
  }
  static void MoveHue(const LonePage& page, int value) {
    // The vertical bar holds the hue negated. MoveHue(page, 120) sets position -120 and sends it
    // as WORD 65416 in TB_THUMBPOSITION's high word, and the test then expects a hue of 120.
    SendMessageW(page.item(kHue), TBM_SETPOS, TRUE, -value);
    SendMessageW(page.page(), WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, static_cast<WORD>(-value)),
                 reinterpret_cast<LPARAM>(page.item(kHue)));
  }
  ProductDevice device_;
};

TEST_F(SkinsPage, ListsTheSkinFilesOnceEachAndTheBuiltInSkin) {
  LonePage page(131, SkinsPageProc);
  HWND list = page.item(kList);
  // Two files and the built-in skin, listed sorted by name.
  ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 3);
  std::vector<std::u16string> names;
  for (int i = 0; i < 3; ++i) {
    WCHAR name[MAX_PATH] = {};
    SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"calm.zsz", u"default.zsz", u"other.zsz"}))
      << "the built-in skin under the default skin's name, beside the files";
}

TEST_F(SkinsPage, TheHueBarRecoloursThePreviewLiveAndResetPutsItBack) {
  // Colour adjustment is on, so the hue bar changes the preview.
  GetSettings()->adjustColors = 1;
  LonePage page(131, SkinsPageProc);
  SendMessageW(page.item(kList), CB_SETCURSEL, 0, 0);
  // CB_SETCURSEL sends no notification, so CBN_SELCHANGE is sent to make the page build the
  // preview for entry 0.
  SendMessageW(page.page(), WM_COMMAND, MAKEWPARAM(kList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(page.item(kList)));
  const COLORREF plain = PreviewPixel(page);
  ASSERT_NE(plain, CLR_INVALID);
  MoveHue(page, 120);
  EXPECT_EQ(GetSettings()->adjustColorsHue, 120);
  // The hue is stored at once, before any apply, and the preview pixel now differs from the
  // unadjusted one.
  EXPECT_NE(PreviewPixel(page), plain);
  SendMessageW(page.page(), WM_COMMAND, MAKEWPARAM(kReset, BN_CLICKED), reinterpret_cast<LPARAM>(page.item(kReset)));
  EXPECT_EQ(GetSettings()->adjustColorsHue, 0);
  EXPECT_EQ(GetSettings()->adjustColorsSat, 0);
  // Reset zeroes both hue and saturation, giving back the unadjusted pixel.
  EXPECT_EQ(PreviewPixel(page), plain);
}

TEST_F(SkinsPage, TheSameSkinWithTheSameColoursIsNotStoredAgain) {
  // The current skin is calm.zsz before the page opens, so the page shows it chosen.
  GetSettings()->SaveSkin(u"calm.zsz", FALSE);
  GetSettings()->Save();
  const auto before = SettingsLines();
  {
    LonePage page(131, SkinsPageProc);
    WCHAR shown[MAX_PATH] = {};
    GetWindowTextW(page.item(kList), shown, MAX_PATH);
    EXPECT_EQ(std::u16string(shown), u"calm.zsz");
    RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);  // anything the apply writes shows
    page.Apply();
  }
  // With the key deleted, anything the apply wrote would be the only lines in the dump.
  EXPECT_TRUE(SettingsLines().empty());
}

TEST_F(SkinsPage, AnotherSkinIsStoredForTheScreenSize) {
  {
    LonePage page(131, SkinsPageProc);
    SendMessageW(page.item(kList), CB_SETCURSEL, 2, 0);  // after "calm.zsz" and the built-in "default.zsz"
    page.Apply();
  }
  WCHAR stored[MAX_PATH] = {};
  // The stored path is expected to name other.zsz.
  GetSettings()->LoadSkin(stored);
  EXPECT_NE(std::u16string(stored).find(u"other.zsz"), std::u16string::npos);
}

TEST_F(SkinsPage, CancelPutsTheColoursBack) {
  CSettings* s = GetSettings();
  s->adjustColors = 0;
  s->adjustColorsHue = 30;
  LonePage page(131, SkinsPageProc);
  // The hue is set to -90 while the box is unticked; the click then turns adjustment on.
  MoveHue(page, -90);
  CheckDlgButton(page.page(), kAdjust, BST_CHECKED);
  SendMessageW(page.page(), WM_COMMAND, MAKEWPARAM(kAdjust, BN_CLICKED), reinterpret_cast<LPARAM>(page.item(kAdjust)));
  EXPECT_EQ(s->adjustColorsHue, -90);
  // PSN_RESET, which the sheet sends on Cancel, brings back the hue and the adjust flag that were
  // set before the page opened.
  page.Notify(PSN_RESET);
  EXPECT_EQ(s->adjustColorsHue, 30);
  EXPECT_EQ(s->adjustColors, 0u);
}

// Without skin files the player wears its built-in skin as the default skin: the page lists it
// under the default skin file's name, chosen, with its preview, and applying it changes nothing.
TEST(SkinsPageWithoutFiles, ListsTheBuiltInSkinAsTheDefaultOneAndStoresNothing) {
  // A device with no skin files copied, unlike the fixture's.
  ProductDevice device;
  DestroySettings();
  GetSettings()->Save();
  const auto before = SettingsLines();
  {
    LonePage page(131, SkinsPageProc);
    HWND list = page.item(kList);
    ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 1);
    WCHAR shown[MAX_PATH] = {};
    GetWindowTextW(list, shown, MAX_PATH);
    WCHAR defaultSkin[MAX_PATH] = {};
    GetSettings()->GetSkinPath(defaultSkin);
    // The list text is the file name after the last backslash of the default skin path.
    EXPECT_EQ(std::u16string(shown), std::u16string(wcsrchr(defaultSkin, u'\\') + 1));
    EXPECT_NE(GetWindowLongW(page.item(kPreview), GWL_USERDATA), 0) << "the built-in skin's preview";
    page.Apply();
  }
  EXPECT_TRUE(NewLines(before, SettingsLines()).empty());
  DestroySettings();
}

// A square fitted to 2:1 keeps width 100 and takes height 50, centred at top 25. Fitted to 1:2, it
// keeps its height and takes width 50 at left 25. A zero-width rectangle collapses to its centre
// point, (10, 30).
TEST(FitRectToAspect, KeepsTheAspectCentredAndCollapsesAnEmptyRectangle) {
  struct Case {
    RECT in;
    int w, h;
    RECT out;
  } const cases[] = {
      {{0, 0, 100, 100}, 200, 100, {0, 25, 100, 75}},
      {{0, 0, 100, 100}, 50, 100, {25, 0, 75, 100}},
      {{10, 10, 10, 50}, 20, 20, {10, 30, 10, 30}},
  };
  for (const Case& c : cases) {
    RECT r = c.in;
    FitRectToAspect(&r, c.w, c.h);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
}

}  // namespace
}  // namespace zb::testing
