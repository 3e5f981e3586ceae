// The real player on a private X display (player_on_display.h) and the way to the settings sheet
// through the built-in skin's menu ("..." and the d-pad through "More..." to "Options...").
#pragma once
#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gwes/controls/ctl_common.h"
#include "player_on_display.h"

namespace zb::testing {

class SheetInPlayer : public PlayerOnDisplay {
 protected:
  explicit SheetInPlayer(const std::string& shotsName) : PlayerOnDisplay(shotsName) {}
  // The player started on `item` and playing.
  void PlayItem(const std::string& item) {
    Start({item});
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  }
  // `seconds` of a chord that swells and moves, made by sox and encoded by lame into `mp3` with
  // the `tags` given as lame's options.
  static void MakeChord(const std::filesystem::path& mp3, int seconds, const std::vector<std::string>& tags = {}) {
    std::filesystem::path wav = mp3;
    wav.replace_extension(".wav");
    ASSERT_EQ(RunTool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav.string(), "synth", std::to_string(seconds),
                       "sine", "220-660", "sine", "330-990", "tremolo", "3", "80", "vol", "0.5"}).status, 0);
    std::vector<std::string> lame = {"lame", "--quiet", "-b", "128"};
    lame.insert(lame.end(), tags.begin(), tags.end());
    lame.insert(lame.end(), {wav.string(), mp3.string()});
    ASSERT_EQ(RunTool(lame).status, 0);
    std::filesystem::remove(wav);
  }
  // The device's screen as `width` x `height` at `dpi`, before the player starts.
  void UseScreen(int width, int height, int dpi) { device.WriteProfile(ScreenProfile(width, height, dpi)); }
  // The menu button, then the d-pad: up twice to "More...", into it, down to "Options...".
  HWND OpenSheet() {
    Tap(OnSkin(kMenuButton));
    EXPECT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 1; }), 1)
        << "the menu opened";
    Key("Up");
    Key("Up");
    Key("Right");
    EXPECT_EQ(ReadUntil([] { return static_cast<LRESULT>(PopupsShown()); }, [](LRESULT n) { return n == 2; }), 2)
        << "\"More...\" opened";
    for (int i = 0; i < 6; ++i) Key("Down");  // Visualization, Mute, DSP, Crossfade, Screen Off, Options...
    Shot("1-menu");
    Key("Return");
    HWND sheet = nullptr;
    ReadUntil([&] { return reinterpret_cast<LRESULT>(sheet = FindWindowW(nullptr, u"Zonbrel Settings")); },
              [](LRESULT w) { return w != 0; });
    return sheet;
  }
  // The page at `index` shown as a person shows it: a tap on its tab, after taps on the strip's
  // arrows while the tab lies out of sight; the page the sheet shows then, or nullptr.
  HWND ShowPage(HWND sheet, int index) {
    HWND tabs = ChildOfClass(sheet, WC_TABCONTROLW);
    if (!tabs) return nullptr;
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (const Deadline deadline; !deadline.Passed();) {
      if (SendMessageW(tabs, TCM_GETCURSEL, 0, 0) == index) return ShownPage(sheet);
      RECT client{}, tab{}, first{}, last{};
      GetClientRect(tabs, &client);
      SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tab));
      SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
      SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&last));
      // Tabs wider than the strip scroll by the two square arrows at its right end.
      const int side = tab.bottom - tab.top;
      const int shown = last.right - first.left > client.right ? client.right - 2 * side : client.right;
      POINT at{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
      if (tab.left < 0) at.x = client.right - 2 * side + side / 2;
      if (tab.right > shown) at.x = client.right - side / 2;
      MapWindowPoints(tabs, nullptr, &at, 1);
      Tap(at);
      RealSleep(200);
    }
    return nullptr;
  }
  static HWND ChildOfClass(HWND parent, const char16_t* className) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      WCHAR name[64] = {};
      GetClassNameW(child, name, 64);
      if (_wcsicmp(name, className) == 0) return child;
    }
    return nullptr;
  }

  // The "ok" of the navigation bar, tapped; the sheet is gone once its changes are carried out.
  void TapSheetOk(HWND sheet) {
    RECT bar{};
    ASSERT_TRUE(GetWindowRect(FindWindowW(u"HHTaskBar", nullptr), &bar));
    const RECT ok = zb::wm::TitleOkBox(bar);
    Tap(POINT{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2});
    ASSERT_EQ(ReadUntil([sheet] { return static_cast<LRESULT>(IsWindow(sheet)); }, [](LRESULT v) { return !v; }), 0)
        << "the sheet closed";
  }
  static constexpr POINT kMenuButton{210, 296};  // the built-in skin's "..." on the 240x320 screen
};

}  // namespace zb::testing
