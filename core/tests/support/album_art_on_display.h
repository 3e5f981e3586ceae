// The player on a display with vis_omnia and its covers installed beside it, at 240x320 or
// 480x640, two long songs on the card: what the tests of the album-art views share. The views
// are read as a user sees them (the screen) and as the player reports them (the control message,
// the windows the view draws in).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "album_art_offline.h"
#include "device_screen.h"
#include "player_on_display.h"
#include "player_process.h"
#include "x_display.h"

namespace zb::testing {

class AlbumArtOnDisplay : public PlayerOnDisplay, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  explicit AlbumArtOnDisplay(const std::string& shotsName) : PlayerOnDisplay(shotsName) {}
  void SetUp() override {
    PlayerOnDisplay::SetUp();
    UseScreen(device, GetParam());
    const std::filesystem::path music = device.card() / "Music";
    std::filesystem::create_directories(music);
    for (const char* name : {"First", "Second"})
      ASSERT_TRUE(MakeMp3(music / (std::string(name) + ".mp3"), 300, {"--tt", std::string(name) + " Song"}));
    InstallAlbumArtOffline(device);
    // The title line stands still, so that it can be compared.
    const DWORD still = 0;
    WriteSetting(u"scrollTitle", REG_DWORD, &still, sizeof still);
    KeepClosableWhilePlaying();
  }

  // The first song started and playing, its title known; the plain player once the built-in
  // skin's play button shows (its ring in the accent colour), kept as "1-playing".
  zb::screen::Picture StartPlaying() {
    Start({"\\Storage Card\\Music\\First.mp3"});
    if (HasFatalFailure()) return {};
    EXPECT_EQ(AskUntil(window, 121, 1), 1) << "playing";
    TitleReader reader;
    const auto named = [](const std::u16string& title) { return title.find(u"First Song") != std::u16string::npos; };
    EXPECT_TRUE(named(reader.Until(window, named))) << "the song's title is read";
    const POINT ring = On(POINT{98, 206});
    ShownScreen(0x4C9EFF, ring.x, ring.y);
    // The refresh that moves the time draws the title line, the count and the button with it.
    return ShotPlaying(SizeName(GetParam()) + "-" + shotPrefix + "1-playing");
  }

  // The screen's pixels per point of a 240-wide (or, turned, 240-high) skin.
  int K() const { return GetParam().width / 240; }
  RECT On(RECT r) const { return RECT{r.left * K(), r.top * K(), r.right * K(), r.bottom * K()}; }
  POINT On(POINT p) const { return POINT{p.x * K(), p.y * K()}; }
  // The screen kept as <size>-<shotPrefix><what>.png.
  void ShotOf(const std::string& what) { Shot(SizeName(GetParam()) + "-" + shotPrefix + what); }
  std::string shotPrefix;

  // What the visualisation host reports: 2 whether a module is loaded.
  LRESULT VisValue(int which) { return SendMessageW(window, 1428, static_cast<WPARAM>(which) << 16 | 126, 3); }
  LRESULT ModuleUntil(LRESULT want) {
    return ReadUntil([this] { return VisValue(2); }, [want](LRESULT v) { return v == want; });
  }
  // Whether the window the module draws in (a child of the main window) shows over all of `r`.
  bool ViewShownOver(RECT r) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      WCHAR name[32] = {};
      GetClassNameW(child, name, 32);
      RECT at{};
      if (_wcsicmp(name, u"STATIC") != 0 || !IsWindowVisible(child) || !GetWindowRect(child, &at)) continue;
      if (at.left <= r.left && at.top <= r.top && at.right >= r.right && at.bottom >= r.bottom) return true;
    }
    return false;
  }
  // Whether the view comes to show over `r` (or, `shown` false, to show no longer).
  bool ViewShownOverUntil(RECT r, bool shown) {
    const LRESULT now = ReadUntil([&] { return static_cast<LRESULT>(ViewShownOver(r)); },
                                  [shown](LRESULT v) { return (v != 0) == shown; });
    return (now != 0) == shown;
  }
};

// The share of the pixels in `r` that differ between two screens of one size (1 when the sizes
// differ).
inline double DifferingShare(const zb::screen::Picture& a, const zb::screen::Picture& b, RECT r) {
  if (a.width != b.width || a.height != b.height || a.width < r.right || a.height < r.bottom) return 1;
  long differ = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) differ += At(a, x, y) != At(b, x, y);
  return static_cast<double>(differ) / ((r.right - r.left) * (r.bottom - r.top));
}

}  // namespace zb::testing
