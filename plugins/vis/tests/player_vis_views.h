// vis_omnia's module view in the running player on a private X display, as a user meets it at
// 240x320 and 480x640: two songs playing with the spectrum in the small view, taps and keys where
// a user gives them, the module's overlay window as the device's window table lists it, and the
// screens kept as PNG files for a person.
#pragma once
#include <gtest/gtest.h>

#include <commctrl.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "device_screen.h"
#include "player_process.h"
#include "product_device.h"
#include "x_display.h"

namespace zb::testing {

inline constexpr int kWaterfall = 3;

// Places of the built-in skin at 240x320; its 480x640 images are drawn at twice the size.
inline constexpr RECT kSmallView{168, 96, 226, 136};
inline constexpr POINT kSmallViewCentre{197, 116};

// Pixels that differ between two screens inside `r`; -1 when `r` does not fit both.
inline int Changed(const zb::screen::Picture& a, const zb::screen::Picture& b, const RECT& r) {
  if (a.width != b.width || a.height != b.height || a.width < r.right || a.height < r.bottom) return -1;
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += At(a, x, y) != At(b, x, y);
  return n;
}

// The player's visible children of class "STATIC" that never take the focus: the module view's
// overlay window (the playlist's list lies in a plain "STATIC" of its own).
inline std::vector<RECT> Overlays(HWND window) {
  std::vector<RECT> found;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    WCHAR name[32] = {};
    GetClassNameW(child, name, 32);
    RECT r{};
    if (std::u16string_view(name) != u"STATIC" || !(GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_NOACTIVATE) ||
        !IsWindowVisible(child) || !GetWindowRect(child, &r))
      continue;
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    found.push_back(r);
  }
  return found;
}

inline std::string Describe(const std::vector<RECT>& rects) {
  std::string s;
  for (const RECT& r : rects)
    s += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ") ";
  return s.empty() ? "none" : s;
}

// The menu bar a window owns: a visible toolbar among the top-level windows.
inline HWND MenuBarOf(HWND owner) {
  for (HWND w = GetWindow(owner, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT)) {
    WCHAR name[64] = {};
    GetClassNameW(w, name, 64);
    if (std::u16string(name) == TOOLBARCLASSNAMEW && GetWindow(w, GW_OWNER) == owner && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

class VisViews : public OnXDisplay {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    std::filesystem::create_directories(shots);
    std::filesystem::copy_file(VIS_OMNIA_PATH, device.ProgramFile("vis_omnia.dll"));
    std::filesystem::copy_file(std::filesystem::path(VIS_PICTURES) / "default_album.jpg",
                               device.ProgramFile("default_album.jpg"));
    KeepClosableWhilePlaying();
    CreateDirectoryW(u"\\Music", nullptr);
    for (const Song& song : kSongs)
      ASSERT_TRUE(MakeChord(device.Host(std::string("Music/") + song.name + ".mp3"), song))
          << "sox and lame made " << song.name;
  }
  // Two songs of a chord that swells and moves for 40 s, made by sox and encoded by lame with
  // their tags. The first, which the tests watch, plays it over and over for longer than a test
  // takes on a loaded machine: at a song's end the host unloads the module until the next song
  // brings it back, and a test watching the view would see it go.
  struct Song {
    const char* name;
    int repeats;
  };
  static constexpr Song kSongs[] = {{"first", 3 * kLoadedMachineMs / 40000}, {"second", 0}};
  // The song at `mp3`, encoded once a build tree (the long one takes seconds).
  static bool MakeChord(const std::filesystem::path& mp3, const Song& song) {
    const auto sox = [&](const std::string& wav) {
      return std::vector<std::string>{"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "40",
                                      "sine", "220-660", "sine", "330-990", "tremolo", "3", "80", "vol", "0.4",
                                      "repeat", std::to_string(song.repeats)};
    };
    const auto lame = [&](const std::string& wav, const std::string& out) {
      return std::vector<std::string>{"lame", "--quiet", "-b", "96", "--ta", "The Test Signals", "--tt",
                                      std::string(song.name) + " Chord", "--tl", "Sine Waves at Dusk", wav, out};
    };
    std::string key = "chord";
    for (const std::vector<std::string>& args : {sox("WAV"), lame("WAV", "MP3")})
      for (const std::string& arg : args) key += " " + arg;
    return CachedFixture(key, mp3, [&](const std::filesystem::path& made) {
      const std::filesystem::path wav = std::filesystem::path(made).concat(".source.wav");
      const bool ok = RunTool(sox(wav.string())).status == 0 && RunTool(lame(wav.string(), made.string())).status == 0;
      std::filesystem::remove(wav);
      return ok;
    });
  }
  void Set(const WCHAR* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }
  // The player on a screen `scale` times 240x320 (a Smartphone's when `os` says so) playing the
  // first song with the second queued, module `index` of vis_omnia chosen and the spectrum in the
  // small view, wearing `skin` when one is given; false when it did not come up playing.
  bool Start(int screenScale, int index, const std::string& os = "", const std::u16string& skin = u"") {
    scale = screenScale;
    size = std::to_string(240 * scale) + "x" + std::to_string(320 * scale);
    // At the dpi a device of that size has: the task bar covers the skin's top row.
    device.WriteProfile(ScreenProfile(240 * scale, 320 * scale, 96 * scale) + os);
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    const std::u16string file = u"vis_omnia.dll";
    RegSetValueExW(key, u"PluginFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                   static_cast<DWORD>((file.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    const struct {
      const WCHAR* name;
      DWORD value;
    } kValues[] = {{u"PluginIndex", static_cast<DWORD>(index)}, {u"visMode", 2}, {u"visOscilloMode", 0},
                   {u"visSpectrumMode", 0}, {u"visSpeed", 10}, {u"visFullscreen", 0}};
    for (const auto& v : kValues) Set(v.name, v.value);
    if (!skin.empty()) ChooseSkin(skin);
    player = std::make_unique<PlayerProcess>(std::vector<std::string>{"\\Music\\first.mp3"});
    window = WaitForShownWindow();
    if (!window) return false;
    const std::optional<std::string> presenter = PresenterWindow();
    if (!presenter) return false;
    shownOn = *presenter;
    if (AskUntil(window, 121, 1) != 1) return false;
    PlayerProcess queue({"/ENQUEUE", "\\Music\\second.mp3"});
    if (queue.Wait(kLoadedMachineMs) != 0) return false;
    return ReadUntil([this] { return SendMessageW(window, 1428, 125, 3); }, [](LRESULT n) { return n == 2; }) == 2;
  }
  void Stop() {
    EXPECT_EQ(player->Stop(), 0);
    player.reset();
    window = nullptr;
  }
  // A tap at a place of the 240x320 layout, as the display's mouse gives it.
  void Tap(POINT at) {
    const std::string out = RunTool({"xdotool", "getwindowgeometry", shownOn}).out;
    const size_t geometry = out.find("Geometry: ");
    const int zoom = geometry == std::string::npos ? 0 : std::stoi(out.substr(geometry + 10)) / 240;
    ASSERT_GT(zoom, 0);
    EXPECT_EQ(RunTool({"xdotool", "mousemove", "--window", shownOn, std::to_string(at.x * zoom + zoom / 2),
                       std::to_string(at.y * zoom + zoom / 2), "click", "1"}).status, 0);
  }
  void Key(const char* key) {
    EXPECT_EQ(RunTool({"xdotool", "key", "--window", shownOn, key}).status, 0);
    RealSleep(150);
  }
  LRESULT Ask(WORD command, WORD argument = 0) { return SendMessageW(window, 1428, MAKELONG(command, argument), 3); }
  // Waits (bounded) until `done` holds.
  template <class Done>
  bool Within(int ms, Done done) {
    for (int waited = 0; waited < ms; waited += 50) {
      if (done()) return true;
      RealSleep(50);
    }
    return done();
  }
  bool ModuleLoaded() { return Ask(126, 2) == 1; }
  // Taps (at most `tries` times) until `done` holds, each tap waited for until the small view has
  // stepped on: on a loaded machine a tap taken late, with the next one queued behind it, would
  // walk past the view sought.
  template <class TapFn, class Done>
  bool StepUntil(int tries, TapFn tap, Done done) {
    auto state = [this] { return std::tuple{Ask(126, 0), ModuleLoaded(), FullScreen()}; };
    for (int i = 0; i < tries && !done(); ++i) {
      const auto before = state();
      tap();
      Within(kLoadedMachineMs, [&] { return done() || state() != before; });
    }
    return done();
  }
  // Whether the module's one overlay window covers most of the main window: the full-screen view.
  bool FullScreen() {
    const std::vector<RECT> overlays = Overlays(window);
    RECT client{};
    GetClientRect(window, &client);
    return overlays.size() == 1 && overlays[0].bottom - overlays[0].top > (client.bottom - client.top) * 3 / 4;
  }
  // Taps on the small view until the module runs there: album art, then the module.
  void ToSmallArea() {
    StepUntil(3, [this] { Tap(kSmallViewCentre); }, [this] { return ModuleLoaded(); });
    ASSERT_TRUE(ModuleLoaded()) << size;
  }
  // Taps on the small view until the module fills the screen (through album art, no picture and
  // the module in its area, whichever the view shows now).
  void ToFullScreen() {
    StepUntil(6, [this] { Tap(kSmallViewCentre); }, [this] { return FullScreen(); });
    ASSERT_TRUE(FullScreen()) << size << ": " << Describe(Overlays(window));
  }
  std::string Png(const std::string& name) const { return (shots / (size + "-" + name + ".png")).string(); }
  // The screen kept for a person to look at.
  void Shot(const std::string& name) { KeepScreen(Png(name)); }
  // The screen once `shows` is true of it, kept.
  template <class Shows>
  zb::screen::Picture ShotShowing(const std::string& name, Shows shows) {
    return ScreenShowing(Png(name), shows);
  }
  // The built-in skin's playing screen once the player's refresh drew it (see PlayingScreen).
  zb::screen::Picture ShotPlaying(const std::string& name) {
    return PlayingScreen(Png(name), RECT{10 * scale, 94 * scale, 163 * scale, 124 * scale});
  }
  std::filesystem::path shots = std::filesystem::path(SCREENSHOT_FOLDER) / "vis_views";
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::unique_ptr<PlayerProcess> player;
  HWND window = nullptr;
  std::string shownOn, size;
  int scale = 1;
};

}  // namespace zb::testing
