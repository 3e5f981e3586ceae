// The equaliser window in the real player, reached as a user reaches it: the skin's menu, its
// "Equalizer" entry, then "Adjust". Done with no bar moved takes the window's curve as the user's
// own: every row at its bar's step, and the curve named "Custom".
#include "core/tests/support/sheet_in_player.h"
#include "gwes/controls/ctl_common.h"

namespace zb::testing {
namespace {

class EqWindowInPlayer : public SheetInPlayer {
 protected:
  EqWindowInPlayer() : SheetInPlayer("eq-window-in-player") {}
  LRESULT Ask(WORD command, WORD argument = 0) { return SendMessageW(window, 1428, MAKELONG(command, argument), 3); }
  static void SetCurve(const std::u16string& name, const BYTE (&bands)[10]) {
    WriteSettingText(u"eqName", name);
    WriteSetting(u"eqValues", REG_BINARY, bands, sizeof bands);
  }
  static std::u16string EqName() { return SettingText(u"eqName"); }
  // The skin's menu, down to its "Equalizer" entry, and "Adjust" in the menu that opens.
  HWND OpenEqualizerWindow() {
    Tap(OnSkin(kMenuButton));
    EXPECT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 1; }), 1)
        << "the menu opened";
    for (int i = 0; i < 4; ++i) Key("Down");  // Full Screen, Current Track..., Play, Equalizer
    Shot("1-menu");
    Key("Return");
    EXPECT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 1; }), 1)
        << "the equaliser menu opened";
    Key("Down");  // Enabled
    Key("Down");  // Adjust
    Shot("2-eq-menu");
    Key("Return");
    HWND dialog = nullptr;
    ReadUntil([&] { return reinterpret_cast<LRESULT>(dialog = FindWindowW(nullptr, u"Equalizer")); },
              [](LRESULT w) { return w != 0; });
    return dialog;
  }
  // The "ok" of the navigation bar, tapped; the window is gone once Done ran.
  void TapDone(HWND dialog) {
    RECT bar{};
    ASSERT_TRUE(GetWindowRect(FindWindowW(u"HHTaskBar", nullptr), &bar));
    const RECT ok = zb::wm::TitleOkBox(bar);
    Tap(POINT{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2});
    EXPECT_EQ(ReadUntil([dialog] { return static_cast<LRESULT>(IsWindow(dialog)); }, [](LRESULT v) { return !v; }), 0)
        << "the equaliser window closed";
  }
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(EqWindowInPlayer, DoneWithNothingMovedStoresEveryRowAtItsStepAsCustom) {
  // 40 and 20 lie between the bars' steps (37, 43 and 19, 25).
  const BYTE bands[10] = {40, 31, 31, 31, 31, 31, 31, 31, 31, 20};
  SetCurve(u"Rock", bands);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(Ask(114, 0), 40);
  HWND dialog = OpenEqualizerWindow();
  ASSERT_NE(dialog, nullptr) << "\"Adjust\" opened the equaliser window";
  Shot("3-eq-window");
  ASSERT_NO_FATAL_FAILURE(TapDone(dialog));
  EXPECT_EQ(ReadUntil([this] { return Ask(114, 0); }, [](LRESULT v) { return v != 40; }), 37) << "40 at its bar's step";
  EXPECT_EQ(Ask(114, 9), 19);
  EXPECT_EQ(Ask(114, 4), 31);
  EXPECT_EQ(player->Stop(), 0);
  EXPECT_EQ(EqName(), u"Custom");
}

}  // namespace
}  // namespace zb::testing
