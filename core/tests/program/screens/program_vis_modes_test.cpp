// The built-in skin's visualisation buttons on a display, as a user taps them while a song plays:
// the small view on the time card steps through the modes in the order the view-mode cycle gives
// (oscilloscope, spectrum, album art, nothing, and round again) on the 240x320 and the 480x640
// screen, for each drawing style of the oscilloscope and the spectrum. Every mode's screen is
// kept as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device_screen.h"
#include "player_process.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

// The small visualisation area of the built-in 240x320 skin, on its time card; the 480x640 skin
// is drawn at twice the size.
constexpr RECT kVis{168, 96, 226, 136};
constexpr POINT kVisCentre{197, 116};
// The card's colour (24, 28, 40) as the 16-bit screen gives it back: its five bits of blue
// widen to 41.
constexpr uint32_t kCard = 0x181C29;

enum class Shows { kNothing, kOscilloscope, kSpectrum, kAlbumArt, kOther };

const char* Name(Shows s) {
  static const char* const kNames[] = {"nothing", "oscilloscope", "spectrum", "album art", "something else"};
  return kNames[static_cast<int>(s)];
}

// What the area shows on a screen `scale` times 240x320: the card alone; album art's dark blue;
// bars standing on the area's bottom row (the spectrum); or a trace that keeps off that row (the
// oscilloscope).
Shows Classify(const zb::screen::Picture& p, int scale) {
  const RECT area{kVis.left * scale, kVis.top * scale, kVis.right * scale, kVis.bottom * scale};
  if (p.width < area.right || p.height < area.bottom) return Shows::kOther;
  auto at = [&p](int x, int y) { return p.pixels[static_cast<size_t>(y) * p.width + x]; };
  int lit = 0, darkBlue = 0, bottomLit = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const uint32_t c = at(x, y);
      if (c == kCard) continue;
      ++lit;
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      if (r < 64 && g < 80 && b > 100) ++darkBlue;
      if (y == area.bottom - 1) ++bottomLit;
    }
  }
  if (lit == 0) return Shows::kNothing;
  if (darkBlue > 40 * scale * scale) return Shows::kAlbumArt;
  if (bottomLit >= 6 * scale) return Shows::kSpectrum;
  return bottomLit <= 2 * scale ? Shows::kOscilloscope : Shows::kOther;
}

class VisModesOnDisplay : public OnXDisplay {
 protected:
  void SetUp() override {
    fs::create_directories(shots);
    CreateDirectoryW(u"\\Music", nullptr);
    fs::copy_file(fs::path(MP3_FIXTURE_FOLDER) / "chord.mp3", device.Host("Music/chord.mp3"));
    fs::copy_file(fs::path(DEFAULT_PICTURE_FOLDER) / "small_album.jpg", device.ProgramFile("small_album.jpg"));
    KeepClosableWhilePlaying();
  }
  void Settings(DWORD style) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    const struct {
      const WCHAR* name;
      DWORD value;
    } kValues[] = {{u"visMode", 1}, {u"visOscilloMode", style}, {u"visSpectrumMode", style}, {u"visSpeed", 10}};
    for (const auto& v : kValues)
      RegSetValueExW(key, v.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v.value), sizeof v.value);
    // No visualisation library: the walk stays with the built-in view.
    RegSetValueExW(key, u"PluginFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), sizeof(WCHAR));
    RegCloseKey(key);
  }
  void Tap(POINT at) {
    const std::string out = RunTool({"xdotool", "getwindowgeometry", shownOn}).out;
    const size_t geometry = out.find("Geometry: ");
    const int scale = geometry == std::string::npos ? 0 : std::stoi(out.substr(geometry + 10)) / 240;
    ASSERT_GT(scale, 0);
    EXPECT_EQ(RunTool({"xdotool", "mousemove", "--window", shownOn, std::to_string(at.x * scale + scale / 2),
                       std::to_string(at.y * scale + scale / 2), "click", "1"})
                  .status,
              0);
  }
  // Waits (bounded) until the area shows `want`, keeps the screen as `name`.png; what it showed.
  Shows ShotOf(Shows want, const std::string& name) {
    Shows seen = Shows::kOther;
    for (int waited = 0; waited < 4000; waited += 50) {
      seen = Classify(DeviceScreen(), scale);
      if (seen == want) break;
      RealSleep(50);
    }
    zb::screen::WritePng(DeviceScreen(), shots / (name + ".png"));
    return seen;
  }
  // Starts the player on the chord with the given styles on a screen `scale` times 240x320;
  // false when it did not come up playing.
  bool Start(DWORD style, int screenScale = 1) {
    scale = screenScale;
    device.WriteProfile("[program]\nhost = /nonexistent/zonbrel-test-program\n[screen]\nwidth = " +
                        std::to_string(240 * scale) + "\nheight = " + std::to_string(320 * scale) + "\n");
    Settings(style);
    player = std::make_unique<PlayerProcess>(std::vector<std::string>{"\\Music\\chord.mp3"});
    window = WaitForShownWindow();
    if (!window) return false;
    const std::optional<std::string> presenter = PresenterWindow();
    if (!presenter) return false;
    shownOn = *presenter;
    return AskUntil(window, 121, 1) == 1;
  }

  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "vis-modes";
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::unique_ptr<PlayerProcess> player;
  HWND window = nullptr;
  std::string shownOn;
  int scale = 1;
};

TEST_F(VisModesOnDisplay, TapsOnTheSmallViewWalkTheModesInTheCyclesOrder) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const Shows walk[] = {Shows::kOscilloscope, Shows::kSpectrum, Shows::kAlbumArt, Shows::kNothing, Shows::kOscilloscope};
  const char* const names[] = {"1-oscilloscope-lines", "2-spectrum-from-the-top", "3-album-art", "4-nothing",
                               "5-oscilloscope-again"};
  for (const int screenScale : {1, 2}) {
    const std::string size = std::to_string(240 * screenScale) + "x" + std::to_string(320 * screenScale);
    ASSERT_TRUE(Start(1, screenScale)) << "the player plays on the " << size << " display";
    for (size_t i = 0; i < std::size(walk); ++i) {
      if (i > 0) Tap(kVisCentre);
      EXPECT_EQ(Name(ShotOf(walk[i], size + "-" + names[i])), std::string(Name(walk[i]))) << size << " step " << i;
    }
    EXPECT_EQ(player->Stop(), 0);
    player.reset();
    window = nullptr;
  }
}

TEST_F(VisModesOnDisplay, EachOscilloscopeAndSpectrumStyleIsShown) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  const char* const styles[] = {"dots", "lines", "filled"};
  const char* const bars[] = {"by-row", "from-the-top", "one-colour"};
  for (DWORD style : {0u, 2u}) {
    ASSERT_TRUE(Start(style)) << "style " << style;
    EXPECT_EQ(ShotOf(Shows::kOscilloscope, std::string("oscilloscope-") + styles[style]), Shows::kOscilloscope);
    Tap(kVisCentre);
    EXPECT_EQ(ShotOf(Shows::kSpectrum, std::string("spectrum-") + bars[style]), Shows::kSpectrum);
    EXPECT_EQ(player->Stop(), 0);
    player.reset();
    window = nullptr;
  }
}

}  // namespace
}  // namespace zb::testing
