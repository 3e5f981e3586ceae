// vis_omnia in the running player, as a user sees it on a display: a song plays with the library
// chosen and the module view full screen; the album-art view shows the default cover, and two
// effects are taken a second apart and move with the music. The screens are kept as PNG files
// for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device_screen.h"
#include "player_process.h"
#include "product_device.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

class VisOnDisplay : public OnXDisplay {
 protected:
  void SetUp() override {
    fs::create_directories(shots);
    fs::copy_file(VIS_OMNIA_PATH, device.ProgramFile("vis_omnia.dll"));
    KeepClosableWhilePlaying();
    CreateDirectoryW(u"\\Music", nullptr);
    // Eight seconds of a chord that swells and moves, made by sox and encoded by lame with its tags.
    const fs::path wav = device.Host("Music/song.wav"), mp3 = device.Host("Music/song.mp3");
    ASSERT_EQ(RunTool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav.string(), "synth", "8", "sine", "220-660",
                       "sine", "330-990", "tremolo", "3", "80", "vol", "0.4"}).status, 0);
    ASSERT_EQ(RunTool({"lame", "--quiet", "-b", "128", "--ta", "The Test Signals", "--tt", "Evening Chord", "--tl",
                       "Sine Waves at Dusk", "--tn", "3", wav.string(), mp3.string()}).status, 0);
    fs::remove(wav);
  }
  // The module view full screen: the settings before the player starts.
  void ViewFullScreen(DWORD index) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    const std::u16string file = u"vis_omnia.dll";
    RegSetValueExW(key, u"PluginFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                   static_cast<DWORD>((file.size() + 1) * sizeof(WCHAR)));
    const struct {
      const WCHAR* name;
      DWORD value;
    } values[] = {{u"PluginIndex", index}, {u"visMode", 0x10}, {u"visFullscreen", 1}, {u"visSpeed", 10}};
    for (const auto& v : values)
      RegSetValueExW(key, v.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v.value), sizeof v.value);
    RegCloseKey(key);
  }
  // Module `index` chosen while the player runs, as its settings page chooses it.
  static void Choose(HWND window, int index) {
    const std::u16string file = u"vis_omnia.dll";
    COPYDATASTRUCT record = {static_cast<ULONG_PTR>(MAKELONG(226, index)), static_cast<DWORD>((file.size() + 1) * sizeof(WCHAR)),
                             const_cast<WCHAR*>(file.c_str())};
    SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
  }
  // The screen once the song has played `ms` and `shows` is true of it, kept as `name`.png.
  template <class Shows>
  zb::screen::Picture ShotAt(HWND window, LRESULT ms, const std::string& name, Shows shows) {
    ReadUntil([window] { return SendMessageW(window, 1428, 105, 3); }, [ms](LRESULT v) { return v >= ms; });
    return ScreenShowing((shots / (name + ".png")).string(), shows);
  }
  static int Differing(const zb::screen::Picture& a, const zb::screen::Picture& b) {
    if (a.width != b.width || a.height != b.height) return a.width * a.height;
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
  }
  // Rows of the screen with at least `count` pixels of the cover's record (12 14 20, which the
  // 16-bit screen gives back as 8 12 16, give or take the picture's compression): the record is
  // a disc of about 184 pixels on a 240-pixel wide screen, crossed by lighter grooves. The
  // skin's own dark colours are lighter than the record, but for its thin status strip.
  static int RecordRows(const zb::screen::Picture& p, int count) {
    int rows = 0;
    for (int y = 0; y < p.height; ++y) {
      int record = 0;
      for (int x = 0; x < p.width; ++x) {
        const uint32_t c = p.pixels[static_cast<size_t>(y) * p.width + x];
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        record += r < 16 && g <= 16 && b <= 24 && b > r;
      }
      rows += record >= count;
    }
    return rows;
  }

  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "vis_omnia";
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(VisOnDisplay, TheAlbumArtViewShowsTheDefaultCoverWhileTheSongPlays) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  for (const int scale : {1, 2}) {
    const int width = 240 * scale, height = 320 * scale;
    device.WriteProfile(ScreenProfile(width, height, 96 * scale));
    // As installed: both covers beside the player; the large screen takes the drawing made for it.
    for (const char* picture : {"default_album.jpg", "default_album_hidpi.jpg"})
      fs::copy_file(fs::path(VIS_PICTURES) / picture, device.ProgramFile(picture), fs::copy_options::overwrite_existing);
    ViewFullScreen(0);
    PlayerProcess player({"\\Music\\song.mp3"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
    Choose(window, 0);
    EXPECT_FALSE(fs::exists(device.ProgramFile("default_album_hidpi.jpg"))) << "used up at the first start";
    const zb::screen::Picture p = ShotAt(window, 2500, "album-art-" + std::to_string(width) + "x" + std::to_string(height),
                                         [&](const zb::screen::Picture& s) { return RecordRows(s, 100 * scale) > 40 * scale; });
    EXPECT_EQ(p.width, width);
    EXPECT_GT(RecordRows(p, 100 * scale), 40 * scale) << "the default cover's record fills the top of the screen";
    EXPECT_EQ(player.Stop(), 0);
  }
}

TEST_F(VisOnDisplay, EffectsMoveWithTheMusic) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  for (const auto& [index, name] : {std::pair{1, "warp"}, std::pair{4, "spiral"}}) {
    ViewFullScreen(static_cast<DWORD>(index));
    PlayerProcess player({"\\Music\\song.mp3"});
    HWND window = WaitForShownWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
    Choose(window, index);
    const zb::screen::Picture first = ShotAt(window, 2000, std::string(name) + "-1", [](const zb::screen::Picture&) { return true; });
    // A loaded machine draws fewer frames in that second: the next one that moved is waited for.
    const zb::screen::Picture second = ShotAt(window, 3000, std::string(name) + "-2-a-second-later", [&](const zb::screen::Picture& p) {
      return Differing(first, p) > first.width * first.height / 20;
    });
    EXPECT_GT(Differing(first, second), first.width * first.height / 20) << name << " moves";
    EXPECT_EQ(player.Stop(), 0);
  }
}

}  // namespace
}  // namespace zb::testing
