// The playlist colour scheme: blending, the skin's colour text over the system defaults (keys,
// flags, fonts, the platform version, the user's tint), the scheme reaching the views, and the
// colours each kind of row is drawn with.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "playlist.h"
#include "playlist_colors.h"
#include "playlist_view_sink.h"
#include "skin/images/bitmap_helpers.h"
#include "skin/state/skin_settings.h"
#include "testing/test_device.h"

namespace {

struct BlendCase {
  COLORREF a, b;
  int weight;
  COLORREF expected;
};

// As these rows work out, each channel is a + (b − a) × weight / 256 rounded down. Weight 0 gives
// a and 256 gives b. Blending white towards black at 64 gives 255 − 63.75, which becomes 191. The
// middle row gives 127.5 → 127 and 1.5 → 1.
TEST(PlaylistColors, BlendWeighsEachChannelAndTruncates) {
  const BlendCase cases[] = {
      {RGB(10, 20, 30), RGB(200, 100, 50), 0, RGB(10, 20, 30)},
      {RGB(0, 0, 0), RGB(255, 255, 255), 256, RGB(255, 255, 255)},
      {RGB(0, 0, 0), RGB(255, 128, 3), 128, RGB(127, 64, 1)},
      {RGB(255, 255, 255), RGB(0, 0, 0), 64, RGB(191, 191, 191)},
      {RGB(100, 0, 200), RGB(0, 100, 0), 1, RGB(99, 0, 199)},
  };
  for (const BlendCase& c : cases) EXPECT_EQ(BlendColor(c.a, c.b, c.weight), c.expected) << c.weight;
}

// Stands in for window messaging. Every handle counts as a view window, so the made-up handle 0x51
// is accepted. Only PLM_COLORS messages are recorded, and every message returns 0.
class Recorder : public IPlaylistViewSink {
 public:
  BOOL IsViewWindow(HWND) override { return TRUE; }
  LRESULT SendViewMessage(HWND view, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == PLM_COLORS) sent.push_back({view, wParam, lParam});
    return 0;
  }
  struct Sent {
    HWND view;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Sent> sent;
};

class Scheme : public ::testing::Test {
 protected:
  // The profile gives platform major version 5, and the gradient tests rely on a version of at
  // least four. The sink and one view are installed before any load, so each load is recorded.
  void SetUp() override {
    device_.WriteProfile("[os]\nmajor = 5\n");
    SetPlaylistViewSink(&views_);
    playlist_.AddView(reinterpret_cast<HWND>(0x51));
  }
  void TearDown() override {
    // The sink is removed before the closing reload, so that reload reaches no recorder. The tint
    // is reset first, so the defaults are loaded untinted.
    SetPlaylistViewSink(nullptr);
    CurrentSkinSettings() = SkinSettings{};
    // The scheme is the process's: later tests' windows start from a fresh player's.
    LoadPlaylistColorScheme(nullptr, nullptr, 0);
  }
  // Returns the process's single scheme, so a reference held from an earlier load sees every later
  // load.
  const PlaylistColorScheme& Load(LPCWSTR text, int height = 12) {
    LoadPlaylistColorScheme(&playlist_, text, height);
    return GetPlaylistColorScheme();
  }

  zb::testing::TestDevice device_;
  Recorder views_;
  CPlaylist playlist_{nullptr};
};

TEST_F(Scheme, DefaultsComeFromTheSystemColours) {
  const PlaylistColorScheme& s = Load(nullptr, 14);
  const COLORREF window = GetSysColor(COLOR_WINDOW), highlight = GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_EQ(s.normalText, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(s.currentText, highlight);
  EXPECT_EQ(s.normalBackground, window);
  EXPECT_EQ(s.selectedBackground, highlight);
  EXPECT_EQ(s.gradient, 1u);
  // The default gradient is a quarter of the way (64 of 256) from the window colour towards the
  // active caption colour.
  EXPECT_EQ(s.gradientColor, BlendColor(window, GetSysColor(COLOR_ACTIVECAPTION), 64));
  EXPECT_EQ(s.selectedTextSet, 1u);
  EXPECT_EQ(s.selectedText, GetSysColor(COLOR_HIGHLIGHTTEXT));
  // ORing the flags together checks that all of them are clear at once.
  EXPECT_EQ(s.alternateRows | s.currentRowBackground | s.focusHighlight | s.fontFaceSet | s.fontWeightSet, 0u);
  EXPECT_EQ(s.fontHeight, 14);
  EXPECT_EQ(s.fontFace[0], 0);
}

TEST_F(Scheme, TheColourTextIsReadAsTheSkinWritesIt) {
  // Keys match without regard to case, and spaces around keys and values are ignored. "#RRGGBB"
  // puts red first, while a COLORREF holds red in its low byte, so #FF0000 is 0x0000FF. CurrentBG
  // and NormalAltBG also switch on their flags. Unknown keys, lines without "=" and values that
  // are not colours are skipped.
  const PlaylistColorScheme& s =
      Load(u"Normal=#102030\r\nnormalbg=#FF0000\r\n SelectedBG = #00ff00 \r\nCurrentBG=#0000FF\r\n"
           u"NormalAltBG=#010203\r\nFontWeight=700\r\nBackgroundFlags=3\r\nHighlightFlags=9\r\n"
           u"Font=Courier New\r\nMystery=#FFFFFF\r\nno equals sign\r\nCurrent=not a colour");
  EXPECT_EQ(s.normalText, RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(s.normalBackground, 0x0000FFu) << "RRGGBB becomes a COLORREF";
  EXPECT_EQ(s.selectedBackground, RGB(0, 0xFF, 0));
  EXPECT_EQ(s.currentRowBackground, 1u);
  EXPECT_EQ(s.currentBackground, RGB(0, 0, 0xFF));
  EXPECT_EQ(s.alternateRows, 1u);
  EXPECT_EQ(s.alternateBackground, RGB(1, 2, 3));
  EXPECT_EQ(s.fontWeightSet, 1u);
  EXPECT_EQ(s.fontWeight, 700);
  EXPECT_EQ(s.backgroundFlags, 3u);
  EXPECT_EQ(s.highlightFlags, 9u);
  EXPECT_EQ(s.fontFaceSet, 1u);
  EXPECT_EQ(std::u16string(s.fontFace), u"Courier New");
  EXPECT_EQ(s.currentText, GetSysColor(COLOR_HIGHLIGHT)) << "a value that is no colour leaves the default";
}

TEST_F(Scheme, AnyTextClearsTheFlagsItDoesNotSet) {
  // A non-null text clears the default gradient and selected-text flags, and only the keys it
  // names set theirs again.
  const PlaylistColorScheme& s = Load(u"Font=Tahoma");
  EXPECT_EQ(s.gradient, 0u);
  EXPECT_EQ(s.selectedTextSet, 0u);
  EXPECT_EQ(s.fontFaceSet, 1u);
  // Selected rows then take the normal text colour.
  HDC dc = CreateCompatibleDC(nullptr);
  DRAWITEMSTRUCT item{};
  item.hDC = dc;
  item.itemState = ODS_SELECTED;
  ApplyPlaylistItemColors(&item);
  EXPECT_EQ(GetTextColor(dc), s.normalText);
  DeleteDC(dc);
}

TEST_F(Scheme, AnEmptyTextKeepsTheSchemeAndSetsTheHeight) {
  // Null loads the system defaults, while an empty text keeps the current colours and takes only
  // the new height.
  Load(u"Normal=#123456", 12);
  const PlaylistColorScheme& s = Load(u"", 20);
  EXPECT_EQ(s.normalText, RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(s.fontHeight, 20);
}

TEST_F(Scheme, TheGradientNeedsPlatformVersionFour) {
  EXPECT_EQ(Load(u"NormalGradientBG=#808080").gradient, 1u);
  EXPECT_EQ(GetPlaylistColorScheme().gradientColor, RGB(0x80, 0x80, 0x80));
  // Version 3 makes NormalGradientBG ignored: the gradient stays off and its colour stays the
  // default blend.
  device_.WriteProfile("[os]\nmajor = 3\n");
  const PlaylistColorScheme& old = Load(u"NormalGradientBG=#808080");
  EXPECT_EQ(old.gradient, 0u);
  EXPECT_EQ(old.gradientColor, BlendColor(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_ACTIVECAPTION), 64));
}

TEST_F(Scheme, LongFontNamesAreCutAtTheField) {
  const std::u16string name(400, u'F');
  const std::u16string text = u"Font=" + name;
  const PlaylistColorScheme& s = Load(text.c_str());
  // The face field holds 259 characters plus the terminator, so the 400-character name is cut to
  // 259.
  EXPECT_EQ(std::u16string(s.fontFace), name.substr(0, 259));
}

TEST_F(Scheme, TheUsersTintShiftsEveryColour) {
  // With these settings, every colour loaded, whether from the text or from the system defaults,
  // goes through AdjustColour(c, 120, 0).
  CurrentSkinSettings() = SkinSettings{TRUE, 120, 0, FALSE};
  const PlaylistColorScheme& s = Load(u"Normal=#C02010\r\nSelectedFG=#10C020");
  EXPECT_EQ(s.normalText, AdjustColour(RGB(0xC0, 0x20, 0x10), 120, 0));
  EXPECT_NE(s.normalText, RGB(0xC0, 0x20, 0x10));
  EXPECT_EQ(s.selectedText, AdjustColour(RGB(0x10, 0xC0, 0x20), 120, 0));
  EXPECT_EQ(s.normalBackground, AdjustColour(GetSysColor(COLOR_WINDOW), 120, 0));
}

TEST_F(Scheme, EveryLoadReachesTheViews) {
  // Null and empty text each send one PLM_COLORS to the registered view, with wParam 0 and lParam
  // the scheme's address.
  Load(nullptr);
  Load(u"");
  ASSERT_EQ(views_.sent.size(), 2u);
  for (const Recorder::Sent& m : views_.sent) {
    EXPECT_EQ(m.view, reinterpret_cast<HWND>(0x51));
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(&GetPlaylistColorScheme()));
  }
}

struct RowCase {
  const char* what;
  LPCWSTR text;
  UINT state;
  UINT item;
  COLORREF text_, background;
};

TEST_F(Scheme, EachKindOfRowTakesItsColours) {
  constexpr COLORREF kNormal = RGB(1, 1, 1), kCurrent = RGB(2, 2, 2), kNormalBg = RGB(3, 3, 3), kSelBg = RGB(4, 4, 4),
                     kAlt = RGB(6, 6, 6), kCurBg = RGB(7, 7, 7), kSelFg = RGB(8, 8, 8);
  LPCWSTR all =
      u"Normal=#010101\r\nCurrent=#020202\r\nNormalBG=#030303\r\nSelectedBG=#040404\r\nNormalGradientBG=#050505\r\n"
      u"NormalAltBG=#060606\r\nCurrentBG=#070707\r\nSelectedFG=#080808\r\nFocusHighlight=#090909";
  LPCWSTR plain = u"Normal=#010101\r\nCurrent=#020202\r\nNormalBG=#030303\r\nSelectedBG=#040404";
  // The playing row in the background's colour on the selection: readable on a light scheme; on a
  // dark skin's selection the row's text takes a colour that reads there (its selected text, else
  // its normal text) instead of vanishing.
  constexpr COLORREF kLightBg = RGB(250, 250, 250), kPale = RGB(240, 240, 224), kNavy = RGB(0, 0, 128), kGrey = RGB(200, 204, 216),
                     kDarkSel = RGB(40, 48, 64), kWhite = RGB(255, 255, 255);
  LPCWSTR focused = u"NormalBG=#FAFAFA\r\nSelectedBG=#040404\r\nNormalGradientBG=#F0F0E0\r\nFocusHighlight=#000080";
  LPCWSTR light = u"Normal=#010101\r\nCurrent=#020202\r\nNormalBG=#FAFAFA\r\nSelectedBG=#000080";
  LPCWSTR dark = u"Normal=#C8CCD8\r\nCurrent=#489CF8\r\nNormalBG=#101418\r\nSelectedBG=#283040";
  LPCWSTR darkOwn = u"Normal=#C8CCD8\r\nNormalBG=#101418\r\nSelectedBG=#283040\r\nSelectedFG=#FFFFFF";
  // ODS_FOCUS marks the current row here, and the item number's parity picks the alternate
  // background for odd rows only.
  const UINT kSel = ODS_SELECTED, kCur = ODS_FOCUS;
  // In the plain scheme the normal background (3,3,3) does not read on the selection (4,4,4), so
  // the selected current row falls back to the normal text.
  const RowCase cases[] = {
      {"selected current, with focus and gradient", focused, kSel | kCur, 0, kPale, kNavy},
      {"selected current, without them", light, kSel | kCur, 0, kLightBg, kNavy},
      {"selected current on a dark skin", dark, kSel | kCur, 0, kGrey, kDarkSel},
      {"selected current on a dark skin with its selected text", darkOwn, kSel | kCur, 0, kWhite, kDarkSel},
      {"selected current where no colour reads, the one that reads best", plain, kSel | kCur, 0, kNormal, kSelBg},
      {"selected, with its own text colour", all, kSel, 3, kSelFg, kSelBg},
      {"selected, without it", plain, kSel, 3, kNormal, kSelBg},
      {"current, with its own background", all, kCur, 2, kCurrent, kCurBg},
      {"current, without it", plain, kCur, 2, kCurrent, kNormalBg},
      {"odd plain row with alternate rows", all, 0, 5, kNormal, kAlt},
      {"even plain row with alternate rows", all, 0, 4, kNormal, kNormalBg},
      {"odd plain row without them", plain, 0, 5, kNormal, kNormalBg},
  };
  // One memory DC serves every row. Each row loads its scheme first, because
  // ApplyPlaylistItemColors reads the process's current scheme and sets the text and background
  // colours on item.hDC.
  HDC dc = CreateCompatibleDC(nullptr);
  for (const RowCase& c : cases) {
    Load(c.text);
    DRAWITEMSTRUCT item{};
    item.hDC = dc;
    item.itemState = c.state;
    item.itemID = c.item;
    ApplyPlaylistItemColors(&item);
    EXPECT_EQ(GetTextColor(dc), c.text_) << c.what;
    EXPECT_EQ(GetBkColor(dc), c.background) << c.what;
  }
  DeleteDC(dc);
}

}  // namespace
