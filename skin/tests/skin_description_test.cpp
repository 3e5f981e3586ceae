// Sectioned skin descriptions: a description with magenta-keyed images beside it imports to the
// elements the player looks for, with masks where the images are magenta; reference files are
// followed, but one that leads back to a file already read is an error; the information-only
// pass reads no image and stops after the bitmaps; track bars are bounded by the background.
#include "skin/script/skin_description.h"

#include "bmp_files.h"
#include "skin/elements/skin_button.h"
#include "skin/elements/skin_label.h"
#include "skin/script/skin_package.h"
#include "skin/elements/skin_slider.h"
#include "skin/cache/ui_cache.h"
#include "skin_window_support.h"

namespace zb::testing {
namespace {

// The key colour: a pixel of exactly this value is transparent in the mask built for its image
// (white in the mask, as the mask test checks), while the image itself keeps it.
const COLORREF kMagenta = RGB(255, 0, 255);

// A 24-bit BMP of w x h in `fill`, with the rectangle `key` in magenta.
std::vector<uint8_t> KeyedBmp(int w, int h, COLORREF fill, RECT key) {
  // A negative height is the BMP convention for top-down rows, so row y of `rows` is the y-th row
  // from the top, the same direction GetPixel and the key rectangle use.
  BmpLayout l(w, -h, 24);
  std::vector<std::vector<uint32_t>> rows;
  for (int y = 0; y < h; ++y) {
    std::vector<uint32_t> row;
    for (int x = 0; x < w; ++x) {
      // The key rectangle is half-open, so RECT{4, 2, 8, 6} keys x 4..7 and y 2..5 (16 pixels) and
      // RECT{0, 0, 0, 0} keys none.
      const bool keyed = x >= key.left && x < key.right && y >= key.top && y < key.bottom;
      const COLORREF c = keyed ? kMagenta : fill;
      // COLORREF keeps red in its low byte; this repacks it as 0xRRGGBB, so blue RGB(0, 0, 255)
      // becomes 0x0000FF.
      row.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    }
    rows.push_back(row);
  }
  l.pixels = PackRows(rows, 24);
  return MakeBmp(l);
}

// Copies the characters byte for byte, with no terminator and no change of encoding.
std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

const char kDescription[] =
    "[Skin v2.1]\r\n"
    "[Description]\r\n"
    "Dimensions, 240, 320 // the screen it is made for\r\n"
    "[Bitmaps] // the images\r\n"
    "Background, back.bmp, 0, 0\r\n"
    "Buttons, keys.bmp, 2, 1 ' offset of the source points\r\n"
    "[Buttons]\r\n"
    // name, -, x, y, w, h, bitmap, -, srcX, srcY, seven more
    "Play,0,10,20,16,8,Buttons,0,0,0,0,0,0,0,0,0,0\r\n"
    "Prev,0,30,20,16,8,Buttons,0,16,0,0,0,0,0,0,0,0\r\n"
    "RepeatPlaylist,0,50,20,16,8,Buttons,0,0,0,0,0,0,0,0,0,0\r\n"
    "Shuffle,0,70,20,16,8,Buttons,0,0,0,0,0,0,0,0,0,0,Buttons,0,16,0\r\n"
    "Mute,0,90,20,16,8,Buttons,0,0,0,0,0,0,0,0,0,0,Buttons,0,16,0,Buttons,0,0,0\r\n"
    "Stars,0,10,40,16,8,Buttons,0,0,0,0,0,0,0,0,0,0,Buttons,0,16,0,Buttons,0,0,0,Buttons,0,16,0,Buttons,0,0,0\r\n"
    "Odd,0,10,60,16,8,Buttons,0,0,0,0,0,0,0,0,0,0,Buttons,0,16,0\r\n"
    "Short,0,10,60,16,8,Buttons,0,0,0,0,0,0,0,0,0,0,Buttons,0\r\n"
    "[Text]\r\n"
    "Author,10,100,100,12,Right,Tahoma,9,B,255,255,255\r\n"
    "Time,10,120,60,12,Center,Tahoma,9,R,200,200,200\r\n"
    "[Trackbars]\r\n"
    "Seek,10,150,200,6,0,0,0,0,thumb.bmp,8,6\r\n"
    "[AlbumArt]\r\n"
    "120,160,100,100\r\n"
    "[Marquee]\r\n"
    "10,80,200,12,Tahoma,10,BE,255,200,0,extra\r\n";

class Descriptions : public SkinWindowTest {
 protected:
  // Every test reads its images beside the description at the root, so `demo.skn` is loaded as
  // "\\demo.skn" and its bitmap names resolve to "\\back.bmp" and the like.
  void SetUp() override {
    SkinWindowTest::SetUp();
    // An empty key rectangle: the background has no magenta at all.
    PutFile("back.bmp", KeyedBmp(240, 320, RGB(40, 40, 40), RECT{0, 0, 0, 0}));
    // Blue keys with a 4 x 4 magenta hole at (4, 2); the drawing and mask tests probe both sides
    // of it.
    PutFile("keys.bmp", KeyedBmp(40, 12, RGB(0, 0, 255), RECT{4, 2, 8, 6}));
    // The thumb's two left columns are magenta.
    PutFile("thumb.bmp", KeyedBmp(16, 6, RGB(200, 200, 200), RECT{0, 0, 2, 6}));
    PutFile("demo.skn", Text(kDescription));
  }
  // The cast is unchecked; `kind` has to match T, since FindElement filters by kind only.
  template <typename T>
  T* Find(int kind, const char16_t* name) {
    return static_cast<T*>(skin_->FindElement(kind, name));
  }
};

TEST_F(Descriptions, ImportToTheConventionalElements) {
  // Two refused lines do not fail the load: each leaves a message and processing continues.
  ASSERT_TRUE(skin_->Load(u"\\demo.skn"));
  const std::vector<std::u16string>& messages = skin_->LoadMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], u"odd number of states for ODD, line 14.  Continue processing script?");
  EXPECT_EQ(messages[1], u"wrong amount of tokens for Buttons, line 15.  Continue processing script?");

  for (int pragma : {1, 4, 5, 6}) EXPECT_EQ(skin_->GetPragma(pragma), 1) << pragma;
  // The Background line ends up in cache slot 101; the Buttons line's keys.bmp is slot 102, which
  // the mask test reads.
  EXPECT_EQ(skin_->GetBackgroundBitmap(), UICache::Get()->GetBitmap(101));

  auto* play = Find<CSkinButton>(SKIN_KIND_BUTTON, u"PLAY");
  ASSERT_NE(play, nullptr);
  // Prev is imported under the name BACK.
  EXPECT_NE(Find<CSkinButton>(SKIN_KIND_BUTTON, u"BACK"), nullptr) << "Prev is BACK";
  for (const char16_t* name : {u"REPEAT", u"SHUFFLE", u"MUTE"})
    EXPECT_NE(Find<CSkinOnOffButton>(SKIN_KIND_ONOFF, name), nullptr) << std::string(name, name + wcslen(name));
  EXPECT_NE(Find<CSkinCountButton>(SKIN_KIND_COUNTBUTTON, u"STARS"), nullptr);
  // Refused lines build no element under any kind.
  EXPECT_EQ(skin_->FindElementByName(u"ODD"), nullptr);
  EXPECT_EQ(skin_->FindElementByName(u"SHORT"), nullptr);
  // MENU and VISLARGE exist after the import although no line of the description names them.
  EXPECT_NE(Find<CSkinButton>(SKIN_KIND_BUTTON, u"MENU"), nullptr);
  EXPECT_NE(Find<CSkinButton>(SKIN_KIND_BUTTON, u"VISLARGE"), nullptr);
  auto* track = Find<CSkinSlider>(SKIN_KIND_SLIDER, u"TRACK");
  ASSERT_NE(track, nullptr);
  EXPECT_TRUE(track->IsHorizontal());
  auto* author = Find<CSkinLabel>(SKIN_KIND_LABEL, u"TAG_5");
  ASSERT_NE(author, nullptr);
  EXPECT_EQ(author->Alignment(), 5);
  EXPECT_TRUE(UICache::Get()->HasGdiFont(author->FontId()));
  ASSERT_NE(Find<CSkinLabel>(SKIN_KIND_LABEL, u"TRACKVIEW"), nullptr);
  EXPECT_EQ(Find<CSkinLabel>(SKIN_KIND_LABEL, u"TRACKVIEW")->Alignment(), 4);
  // The [Marquee] line becomes this label.
  EXPECT_NE(Find<CSkinLabel>(SKIN_KIND_LABEL, u"TAG_7_26_9_3"), nullptr);

  // The play button looks like the background until pressed; pressed, it shows the buttons
  // bitmap at its source point moved by the bitmap's offset (2, 1).
  RECT r;
  play->GetRect(&r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 26);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 240, 320);
  HGDIOBJ old = SelectObject(dc, canvas);
  PatBlt(dc, 0, 0, 240, 320, WHITENESS);
  // (12, 22) lies inside Play's rectangle (10, 20)-(26, 28), so the button is pressed when it
  // draws.
  Press(12, 22);
  play->Draw(window_, dc);
  // Canvas (10, 20) is the button's top-left: source (0, 0) plus the bitmap offset (2, 1) gives
  // keys.bmp (2, 1), outside the magenta hole, so it is the blue fill.
  EXPECT_EQ(GetPixel(dc, 10, 20), RGB(0, 0, 255)) << "keys.bmp at (2, 1)";
  // Canvas (12, 21) maps to keys.bmp (4, 2), the hole's first pixel; the canvas was filled white,
  // so white shows only if the mask let it through.
  EXPECT_EQ(GetPixel(dc, 12, 21), RGB(255, 255, 255)) << "keys.bmp's magenta at (4, 2) lets the canvas through";
  Release(12, 22);
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

TEST_F(Descriptions, MagentaPixelsAreTransparentInTheMask) {
  ASSERT_TRUE(skin_->Load(u"\\demo.skn"));
  // Slot 102 holds keys.bmp; its mask is monochrome and as wide as the image.
  HBITMAP mask = UICache::Get()->GetMask(102);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(SizeOf(mask).cx, 40);
  EXPECT_EQ(DepthOf(mask), 1);
  // (5, 3) lies inside the magenta hole, which is white in the mask; (0, 0) is fill, which is
  // black.
  EXPECT_EQ(PixelOf(mask, 5, 3), RGB(255, 255, 255));
  EXPECT_EQ(PixelOf(mask, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(PixelOf(UICache::Get()->GetBitmap(102), 5, 3), kMagenta) << "the bitmap itself is unchanged";
}

TEST_F(Descriptions, AReferenceFileImportsTheFileItNames) {
  // The reference file's content names the file to import after the '#'.
  PutFile("ref.skn", Text("7#\\demo.skn"));
  ASSERT_TRUE(skin_->Load(u"\\ref.skn"));
  EXPECT_NE(skin_->FindElement(SKIN_KIND_BUTTON, u"PLAY"), nullptr);
}

TEST_F(Descriptions, AReferenceBackToAFileAlreadyReadIsAnError) {
  // Three chains: a file that names itself, and a pair that name each other; b.skn's trailing
  // words do not stop the loop from being seen.
  PutFile("self.skn", Text("1#\\self.skn"));
  PutFile("a.skn", Text("1#\\b.skn"));
  PutFile("b.skn", Text("2#\\a.skn  trailing words"));
  for (const char16_t* file : {u"\\self.skn", u"\\a.skn"}) {
    EXPECT_FALSE(skin_->Load(file));
    ASSERT_EQ(skin_->LoadMessages().size(), 1u);
    // rfind at position 0 tests only for the prefix; the message goes on with the name of the file
    // met again.
    EXPECT_EQ(skin_->LoadMessages()[0].rfind(u"skin description refers back to ", 0), 0u);
    // A failed load keeps no elements from the files read before the loop was found.
    EXPECT_EQ(skin_->GetElementCount(), 0);
    WCHAR base[MAX_PATH];
    SIZE size{};
    // The information pass follows the same chain and fails on the same loop.
    EXPECT_FALSE(ReadSkinDescriptionInfo(file, base, &size, nullptr, nullptr));
  }
}

TEST_F(Descriptions, TheInformationPassReadsNoImageAndStopsAfterTheBitmaps) {
  // Description comes after Bitmaps here, so its Dimensions line lies beyond where the information
  // pass stops.
  PutFile("late.skn", Text("[Bitmaps]\r\nBackground,late.bmp,0,0\r\n[Description]\r\nDimensions,480,640\r\n"));
  WCHAR base[MAX_PATH], platform[MAX_PATH], preview[MAX_PATH] = {};
  SIZE size{-1, -1};
  ASSERT_TRUE(ReadSkinDescriptionInfo(u"\\demo.skn", base, &size, platform, preview));
  // `base` receives the file name without its directory, while `preview` gets the background
  // image's full path.
  EXPECT_EQ(std::u16string(base), u"demo.skn");
  EXPECT_EQ(size.cx, 240);
  EXPECT_EQ(size.cy, 320);
  EXPECT_EQ(std::u16string(preview), u"\\back.bmp");
  EXPECT_TRUE(SkinPlatformMatches(platform));
  LPCWSTR name = nullptr;
  // Slot 0 empty: the information pass put nothing in the cache.
  EXPECT_EQ(UICache::Get()->GetNamedBitmap(0, &name), nullptr) << "nothing was loaded";

  size = SIZE{-1, -1};
  ASSERT_TRUE(ReadSkinDescriptionInfo(u"\\late.skn", base, &size, nullptr, preview));
  // `size` keeps the -1 it was given, so a caller cannot take it for a real size.
  EXPECT_EQ(size.cx, -1) << "the Description section after the bitmaps is not read";
  EXPECT_EQ(std::u16string(preview), u"\\late.bmp");

  SkinVariant variant{};
  ASSERT_TRUE(ReadSkinVariant(u"\\demo.skn", &variant));
  EXPECT_EQ(variant.size.cy, 320);
}

// Track bars are composed into a picture of track and thumbs, so their sizes are bounded by the
// background (240 x 320 here): a line asking for more is refused, one up to it is built.
struct TrackCase {
  // The line under [Bitmaps]; the background it names sets the bound.
  const char* bitmaps;  // the [Bitmaps] lines
  const char* track;
  // Whether a TRACK slider is expected to exist after the load.
  bool built;
};

// 240 x 320 is accepted exactly; one pixel over in track width, track height, thumb width or thumb
// height is refused.
const TrackCase kTrackCases[] = {
    {"Background, back.bmp, 0, 0", "Seek,0,0,240,320,0,0,0,0,thumb.bmp,240,320", true},
    {"Background, back.bmp, 0, 0", "Seek,0,0,241,6,0,0,0,0,thumb.bmp,8,6", false},
    {"Background, back.bmp, 0, 0", "Seek,0,0,200,321,0,0,0,0,thumb.bmp,8,6", false},
    {"Background, back.bmp, 0, 0", "Seek,0,0,200,6,0,0,0,0,thumb.bmp,241,6", false},
    {"Background, back.bmp, 0, 0", "Seek,0,0,200,6,0,0,0,0,thumb.bmp,8,321", false},
    {"Background, missing.bmp, 0, 0", "Seek,0,0,8,6,0,0,0,0,thumb.bmp,8,6", false},  // stands in as 1 x 1
};

TEST_F(Descriptions, TrackBarsAreBoundedByTheBackground) {
  for (const TrackCase& k : kTrackCases) {
    // A new skin and an emptied cache for each case, so no element, message or cache slot carries
    // over into the next case.
    skin_ = std::make_unique<CSkin>(window_);  // each case a skin of its own
    UICache::Destroy();
    PutFile("track.skn", Text(std::string("[Bitmaps]\r\n") + k.bitmaps + "\r\n[Trackbars]\r\n" + k.track + "\r\n"));
    ASSERT_TRUE(skin_->Load(u"\\track.skn")) << k.track;
    EXPECT_EQ(skin_->FindElement(SKIN_KIND_SLIDER, u"TRACK") != nullptr, k.built) << k.track;
    const std::vector<std::u16string> refused = {u"bad track bar size for TRACK, line 4.  Continue processing script?"};
    EXPECT_EQ(skin_->LoadMessages(), k.built ? std::vector<std::u16string>{} : refused) << k.track;
  }
}

TEST_F(Descriptions, HeadersAndLinesFollowTheirRules) {
  SkinDescriptionContext c;
  c.infoOnly = true;
  // Blanks alone make no section name; the error text is left in the parse state.
  EXPECT_FALSE(ImportSkinDescription(&c, u"[  ]"));
  EXPECT_EQ(std::u16string(c.parse.error), u"empty section name");
  // A version header with major 0 is accepted as a line but leaves `version` unset.
  EXPECT_TRUE(ImportSkinDescription(&c, u"[Skin v0.5]"));
  EXPECT_FALSE(c.version) << "major 0";
  SkinDescriptionContext v;
  v.infoOnly = true;
  // Any name is taken with a version suffix; the check is on the number only.
  EXPECT_TRUE(ImportSkinDescription(&v, u"[layout v3.0]"));
  EXPECT_TRUE(v.version);
  // Blanks inside the brackets are trimmed and the name's case is ignored.
  EXPECT_TRUE(ImportSkinDescription(&v, u"[ bitmaps ]"));
  // Without commas the line does not split into its fields and is refused.
  EXPECT_FALSE(ImportSkinDescription(&v, u"Background back.bmp 0"));
  EXPECT_TRUE(ImportSkinDescription(&v, u"Background,back.bmp,0,0"));
  // In the information-only pass a Background line records the preview instead of loading an
  // image.
  EXPECT_TRUE(v.previewFound);
  EXPECT_TRUE(ImportSkinDescription(&v, u"[Buttons]"));
  // Reaching a section after the bitmaps ends the information-only pass.
  EXPECT_TRUE(v.done);
}

}  // namespace
}  // namespace zb::testing
