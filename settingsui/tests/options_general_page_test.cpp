// The General page alone: the crossfade text for each track-bar position, the sleep timer shown
// in whole minutes and stored back in seconds, letters or an out-of-range number typed into the
// number editor leaving the number alone, and the hidden text-size box leaving its setting alone.
#include <gtest/gtest.h>

#include <commctrl.h>

#include "options_test_kit.h"
#include "settingsui/options/number_combo.h"
#include "settingsui/options/options_pages.h"

namespace zb::testing {
namespace {

constexpr int kScreen = 1118, kSleep = 1042, kCrossfade = 1046, kCrossfadeBar = 1045;

class GeneralPage : public ::testing::Test {
 protected:
  void SetUp() override { DestroySettings(); }
  void TearDown() override { DestroySettings(); }
  static std::u16string Text(HWND page, int id) {
    WCHAR text[100] = {};
    GetDlgItemTextW(page, id, text, 100);
    return text;
  }
  static std::u16string Entry(HWND combo, int index) {
    WCHAR text[100] = {};
    SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
  }
  // Opens the combo's number editor with a tap on the number, types, and ends it with Enter.
  static void TypeNumber(HWND combo, LPCWSTR typed) {
    NumberComboState* s = NumberComboStateOf(combo);
    ASSERT_NE(s, nullptr);
    const RECT& r = s->hitRect;
    SendMessageW(combo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    HWND edit = NumberComboEditor(combo);
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, typed);
    SendMessageW(edit, WM_KEYUP, VK_RETURN, 0);
  }
  ProductDevice device_;
};

TEST_F(GeneralPage, CrossfadeTextFollowsTheTrackBar) {
  LonePage page(514, GeneralPageProc);
  struct Case {
    int position;
    const char16_t* text;
  } const cases[] = {{0, u"Crossfade: Gapless"}, {3, u"Crossfade: 1.5s"}, {1, u"Crossfade: 0.5s"}, {20, u"Crossfade: 10.0s"}};
  for (const Case& c : cases) {
    SendMessageW(page.item(kCrossfadeBar), TBM_SETPOS, TRUE, c.position);
    SendMessageW(page.page(), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(page.item(kCrossfadeBar)));
    EXPECT_EQ(Text(page.page(), kCrossfade), c.text) << c.position;
  }
}

TEST_F(GeneralPage, SleepTimeoutShowsWholeMinutesAndIsStoredBackInSeconds) {
  CSettings* s = GetSettings();
  s->enableSleep = 1;
  s->sleepTimeout = 90;
  s->playlistFontSize = -16;
  LonePage page(514, GeneralPageProc);
  EXPECT_EQ(Entry(page.item(kSleep), 1), u"Turn device off after 1 minutes");
  EXPECT_EQ(SendMessageW(page.item(kSleep), CB_GETCURSEL, 0, 0), 1);
  page.Apply();
  EXPECT_EQ(s->sleepTimeout, 60u);
  EXPECT_EQ(s->enableSleep, 1u);
  EXPECT_EQ(s->playlistFontSize, -16);  // the hidden box is empty and changes nothing
}

TEST_F(GeneralPage, TypedNumbersAreTakenOnlyWhenTheyReadAndFitTheRange) {
  CSettings* s = GetSettings();
  s->enableDimming = 1;
  s->dimmingTimeout = 30;
  LonePage page(514, GeneralPageProc);
  struct Case {
    const char16_t* typed;
    DWORD stored;
  } const cases[] = {{u"45", 45}, {u"abc", 45}, {u"-5", 45}, {u"99999", 45}, {u"0", 0}, {u"32767", 32767}};
  for (const Case& c : cases) {
    TypeNumber(page.item(kScreen), c.typed);
    page.Apply();
    EXPECT_EQ(s->dimmingTimeout, c.stored) << std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
  }
}

TEST_F(GeneralPage, TheNumberStateOutlivesAnApplyUntilThePageGoes) {
  GetSettings()->enableDimming = 1;
  LonePage page(514, GeneralPageProc);
  page.Apply();  // another page may refuse the apply: the combo is still there and in use
  ASSERT_NE(NumberComboStateOf(page.item(kScreen)), nullptr);
  TypeNumber(page.item(kScreen), u"12");
  page.Apply();
  EXPECT_EQ(GetSettings()->dimmingTimeout, 12u);
}

}  // namespace
}  // namespace zb::testing
