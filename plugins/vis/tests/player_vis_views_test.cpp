// vis_omnia's module view in the running player, as a user meets it on a display at 240x320 and
// 480x640: a skin change moves a running module to the new skin's area; the full-screen view
// keeps the task bar unless it is forced over the whole screen. The screens are kept as PNG files
// for a person.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "device_screen.h"
#include "player_process.h"
#include "product_device.h"
#include "x_display.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kWaterfall = 3;

// Places of the built-in skin at 240x320; its 480x640 images are drawn at twice the size.
constexpr RECT kSmallView{168, 96, 226, 136};
constexpr POINT kSmallViewCentre{197, 116};

// Pixels that differ between two screens inside `r`.
int Changed(const zb::screen::Picture& a, const zb::screen::Picture& b, const RECT& r) {
  if (a.width != b.width || a.height != b.height || a.width < r.right || a.height < r.bottom) return -1;
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += At(a, x, y) != At(b, x, y);
  return n;
}

// The player's visible children of class "STATIC" that never take the focus: the module view's
// overlay window (the playlist's list lies in a plain "STATIC" of its own).
std::vector<RECT> Overlays(HWND window) {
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

std::string Describe(const std::vector<RECT>& rects) {
  std::string s;
  for (const RECT& r : rects)
    s += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ") ";
  return s.empty() ? "none" : s;
}

class VisViews : public OnXDisplay {
 protected:
  void SetUp() override {
    fs::create_directories(shots);
    fs::copy_file(VIS_OMNIA_PATH, device.ProgramFile("vis_omnia.dll"));
    fs::copy_file(fs::path(VIS_PICTURES) / "default_album.jpg", device.ProgramFile("default_album.jpg"));
    KeepClosableWhilePlaying();
    CreateDirectoryW(u"\\Music", nullptr);
    // Two songs of a chord that swells and moves, made by sox and encoded by lame with their tags.
    const fs::path wav = device.Host("Music/song.wav");
    ASSERT_EQ(RunTool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav.string(), "synth", "40", "sine", "220-660",
                       "sine", "330-990", "tremolo", "3", "80", "vol", "0.4"}).status, 0);
    for (const char* name : {"first", "second"})
      ASSERT_EQ(RunTool({"lame", "--quiet", "-b", "96", "--ta", "The Test Signals", "--tt", std::string(name) + " Chord",
                         "--tl", "Sine Waves at Dusk", wav.string(), device.Host(std::string("Music/") + name + ".mp3").string()})
                    .status, 0);
    fs::remove(wav);
  }
  void Set(const WCHAR* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }
  // The player on a screen `scale` times 240x320 playing the first song with the second queued,
  // module `index` of vis_omnia chosen and the spectrum in the small view; false when it did not
  // come up playing.
  bool Start(int screenScale, int index) {
    scale = screenScale;
    size = std::to_string(240 * scale) + "x" + std::to_string(320 * scale);
    device.WriteProfile("[program]\nhost = /nonexistent/zonbrel-test-program\n[screen]\nwidth = " +
                        std::to_string(240 * scale) + "\nheight = " + std::to_string(320 * scale) + "\n");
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
    player = std::make_unique<PlayerProcess>(std::vector<std::string>{"\\Music\\first.mp3"});
    window = WaitForShownWindow();
    if (!window) return false;
    const std::optional<std::string> presenter = PresenterWindow();
    if (!presenter) return false;
    shownOn = *presenter;
    if (AskUntil(window, 121, 1) != 1) return false;
    PlayerProcess queue({"/ENQUEUE", "\\Music\\second.mp3"});
    if (queue.Wait(20000) != 0) return false;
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
  // Taps on the small view until the module runs there: album art, then the module.
  void ToSmallArea() {
    for (int i = 0; i < 3 && !ModuleLoaded(); ++i) {
      Tap(kSmallViewCentre);
      Within(2000, [this] { return ModuleLoaded(); });
    }
    ASSERT_TRUE(ModuleLoaded()) << size;
  }
  zb::screen::Picture Shot(const std::string& name) {
    RealSleep(300);
    const zb::screen::Picture p = DeviceScreen();
    RunTool({ZBDEV_PATH, "screenshot", (shots / (size + "-" + name + ".png")).string()});
    return p;
  }
  fs::path shots = fs::path(SCREENSHOT_FOLDER) / "vis_views";
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::unique_ptr<PlayerProcess> player;
  HWND window = nullptr;
  std::string shownOn, size;
  int scale = 1;
};

// A skin change while Waterfall runs in the built-in skin's small area: the module moves to the
// classic skin's large area (its playlist), and its overlay window with it.
TEST_F(VisViews, ASkinChangeMovesTheRunningModuleToTheNewSkinsArea) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  ASSERT_TRUE(Start(1, kWaterfall));
  // Beside the device's root, where no search for skins finds it: only the settings name it.
  fs::copy_file(CLASSIC_SKIN_PACKAGE, device.Host("classic.wsz"));
  ToSmallArea();
  ASSERT_EQ(Overlays(window).size(), 1u);
  EXPECT_TRUE(EqualRect(&Overlays(window)[0], &kSmallView));
  Shot("skin-1-built-in");
  ChooseSkin(u"\\classic.wsz");
  PostMessageW(window, 1335, 0, 0);
  // The classic skin's playlist at 240x320, which it gives to the large view.
  const RECT large{10, 201, 223, 263};
  EXPECT_TRUE(Within(10000, [&] {
    const std::vector<RECT> overlays = Overlays(window);
    return ModuleLoaded() && overlays.size() == 1 && EqualRect(&overlays[0], &large);
  })) << "the overlay window lies over the classic skin's large area: " << Describe(Overlays(window));
  const zb::screen::Picture a = Shot("skin-2-classic");
  RealSleep(1000);
  const zb::screen::Picture b = Shot("skin-3-classic-a-second-later");
  EXPECT_GT(Changed(a, b, large), 200) << "Waterfall moves in the new area";
  EXPECT_EQ(Changed(a, b, kSmallView), 0) << "nothing of it stays in the old one";
  Stop();
}

// Full screen keeps the task bar in view unless "visForceFullscreen" is set: the module's area
// then begins under the bar; forced, the bar is hidden and the area is the whole window.
TEST_F(VisViews, FullScreenKeepsTheTaskBarUnlessForced) {
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  for (const int screenScale : {1, 2}) {
    for (const DWORD forced : {0u, 1u}) {
      Set(u"visForceFullscreen", forced);
      ASSERT_TRUE(Start(screenScale, kWaterfall));
      for (int i = 0; i < 3; ++i) {
        Tap(kSmallViewCentre);
        RealSleep(1500);
      }
      ASSERT_TRUE(Within(3000, [this] { return ModuleLoaded() && Overlays(window).size() == 1; })) << size;
      Shot(forced ? "full-screen-forced" : "full-screen-beside-the-task-bar");
      HWND bar = FindWindowW(u"HHTaskBar", nullptr);
      ASSERT_NE(bar, nullptr);
      RECT area = Overlays(window)[0], barRect{}, client{};
      GetWindowRect(bar, &barRect);
      GetClientRect(window, &client);
      MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
      if (forced) {
        EXPECT_FALSE(IsWindowVisible(bar)) << size << ": forced full screen hides the task bar";
        EXPECT_EQ(area.bottom - area.top, client.bottom) << size;
      } else {
        EXPECT_TRUE(IsWindowVisible(bar)) << size << ": the task bar stays";
        EXPECT_GE(area.top, barRect.bottom) << size << ": the view begins under the task bar";
        EXPECT_GT(area.bottom - area.top, (client.bottom - client.top) * 3 / 4) << size << ": and fills the rest";
      }
      Stop();
    }
  }
}

}  // namespace
}  // namespace zb::testing
