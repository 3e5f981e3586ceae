// vis_omnia's album-art view full screen in the running player, as a user meets it: a tap on the
// view's text stands out from its background, Escape leaves the view, and so does a tap, which
// reaches none of the player's buttons beneath (the song keeps playing). On the 240x320 and
// the 480x640 screen; the screens are kept as PNG files for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "device_screen.h"
#include "sheet_in_player.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The built-in skin's play button on the 240x320 screen, and its accent colour.
constexpr POINT kPlayButton{98, 206};
constexpr uint32_t kAccent = 0x4C9EFF;

double Luminance(uint32_t c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((c >> 16) & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF) + 0.0722 * channel(c & 0xFF);
}

double Contrast(uint32_t a, uint32_t b) {
  const double x = Luminance(a) + 0.05, y = Luminance(b) + 0.05;
  return std::max(x, y) / std::min(x, y);
}

class AlbumArtFullView : public SheetInPlayer {
 protected:
  AlbumArtFullView() : SheetInPlayer("album-art-full-view") {}
  void SetUp() override {
    SheetInPlayer::SetUp();
    CreateDirectoryW(u"\\Music", nullptr);
    ASSERT_NO_FATAL_FAILURE(MakeChord(device.Host("Music/song.mp3"), 20, {"--ta", "The Test Signals", "--tt", "Evening Chord", "--tl", "Sine Waves at Dusk"}));
  }
  // vis_omnia beside the player, its album-art view chosen and shown full screen; no cover
  // picture, so that the view shows its text on its own background.
  void StartFullView(ScreenSize size) {
    UseScreen(size.width, size.height, 96 * size.width / 240);
    fs::copy_file(VIS_OMNIA_PATH, device.ProgramFile("vis_omnia.dll"), fs::copy_options::overwrite_existing);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    const std::u16string file = u"vis_omnia.dll";
    RegSetValueExW(key, u"PluginFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                   static_cast<DWORD>((file.size() + 1) * sizeof(WCHAR)));
    const struct {
      const WCHAR* name;
      DWORD value;
    } values[] = {{u"PluginIndex", 0}, {u"visMode", 0x10}, {u"visFullscreen", 1}, {u"visSpeed", 10}};
    for (const auto& v : values)
      RegSetValueExW(key, v.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v.value), sizeof v.value);
    RegCloseKey(key);
    KeepClosableWhilePlaying();
    ASSERT_NO_FATAL_FAILURE(PlayItem("\\Music\\song.mp3"));
    // The module loaded as the Vis page's choice loads it.
    COPYDATASTRUCT record = {static_cast<ULONG_PTR>(MAKELONG(226, 0)), static_cast<DWORD>((file.size() + 1) * sizeof(WCHAR)),
                             const_cast<WCHAR*>(file.c_str())};
    SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
  }
  // The screen once the full view covers the play button and its text, drawn a frame or two after
  // its picture, stands out in more than `readable` pixels; kept as `name`.png.
  zb::screen::Picture FullView(const std::string& name, int readable) {
    const POINT play = OnSkin(kPlayButton);
    const zb::screen::Picture p = ScreenWhere([&](const zb::screen::Picture& s) {
      return s.width > play.x && s.height > play.y && !NearOnScreen(At(s, play.x, play.y), kAccent) &&
             ReadablePixels(s) > readable;
    });
    Shot(name);
    return p;
  }
  // Whether the player's own screen came back: its play button shows.
  bool SkinShown(const std::string& name) {
    const POINT play = OnSkin(kPlayButton);
    const zb::screen::Picture p = ShownScreen(kAccent, play.x, play.y);
    Shot(name);
    return p.width > play.x && NearOnScreen(At(p, play.x, play.y), kAccent);
  }
  // Pixels that stand out from the view's background (its most common colour) at 4.5:1 or more.
  static int ReadablePixels(const zb::screen::Picture& p) {
    std::map<uint32_t, int> counts;
    for (uint32_t c : p.pixels) ++counts[c];
    const uint32_t background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    int n = 0;
    for (uint32_t c : p.pixels) n += Contrast(c, background) >= 4.5;
    return n;
  }
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(AlbumArtFullView, EscapeOrATapLeavesTheViewAndTheTapReachesNoButtonBeneath) {
  for (const ScreenSize size : {ScreenSize{240, 320}, ScreenSize{480, 640}}) {
    SCOPED_TRACE(SizeName(size));
    const std::string name = SizeName(size);
    ASSERT_NO_FATAL_FAILURE(StartFullView(size));
    const int readable = 200 * size.width / 240;
    const zb::screen::Picture view = FullView(name + "-1-full-view", readable);
    EXPECT_GT(ReadablePixels(view), readable) << "the track's text stands out from the background";
    ASSERT_EQ(SendMessageW(window, 1428, 122, 3), 0) << "playing before Escape";
    Key("Escape");
    EXPECT_TRUE(SkinShown(name + "-2-after-escape")) << "Escape leaves the full view";
    EXPECT_EQ(SendMessageW(window, 1428, 122, 3), 0) << "still playing";
    EXPECT_EQ(player->Stop(), 0);
    player.reset();

    ASSERT_NO_FATAL_FAILURE(StartFullView(size));
    FullView(name + "-3-full-view-again", readable);
    ASSERT_EQ(SendMessageW(window, 1428, 122, 3), 0) << "playing before the tap";
    Tap(OnSkin(kPlayButton));
    EXPECT_TRUE(SkinShown(name + "-4-after-a-tap")) << "a tap leaves the full view";
    RealSleep(500);
    EXPECT_EQ(SendMessageW(window, 1428, 122, 3), 0) << "the tap did not reach the pause button beneath";
    EXPECT_EQ(player->Stop(), 0);
    player.reset();
  }
}

}  // namespace
}  // namespace zb::testing
