// The player under a private X server, as tools/run shows it on a desktop: the server on a
// display number it chooses, ended with the test, and the window that shows the device's screen.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "device/device.h"
#include "device_screen.h"
#include "player_process.h"
#include "testing/env_scope.h"

namespace zb::testing {

// An X server of its own on a display number it chooses, ended with the test.
class XServer {
 public:
  XServer() : out_(std::tmpfile()), server_("Xvfb", {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"}, out_) {
    for (const Deadline deadline; !deadline.Passed() && display_.empty() && server_.Wait(0) == -1;) {
      RealSleep(20);
      // Read where it lies, never moving the offset the server shares: it writes the number
      // and its newline apart, and a newline written after a rewind took the number's place.
      char line[32] = {};
      const ssize_t n = ::pread(fileno(out_), line, sizeof line - 1, 0);
      const std::string text(line, n > 0 ? static_cast<size_t>(n) : 0);
      const size_t end = text.find('\n');
      if (end != std::string::npos && end > 0) display_ = ":" + text.substr(0, end);
    }
  }
  ~XServer() {
    server_.Stop();
    std::fclose(out_);
  }
  const std::string& Display() const { return display_; }
  // Ends the server now, as a desktop session ends, with its clients still on it.
  void Stop() { server_.Stop(); }

 private:
  FILE* out_;
  ChildProcess server_;
  std::string display_;
};

// The window that shows the device's screen, once it is mapped.
inline std::optional<std::string> PresenterWindow() {
  for (const Deadline deadline;;) {
    const std::string found = RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Zonbrel$"}).out;
    if (!found.empty()) return found.substr(0, found.find('\n'));
    if (deadline.Passed()) break;
    RealSleep(50);
  }
  // Which process took the screen, or why none could show it, is in the device's log; what the
  // display holds instead says whether the window went elsewhere.
  std::ifstream log(zb::device::StateFolder() / "debug.log");
  std::string said, line;
  while (std::getline(log, line))
    if (line.find("presenter") != std::string::npos) said += "\n  " + line;
  const ToolRun all = RunTool({"xdotool", "search", "--name", "."});
  std::string windows;
  std::istringstream ids(all.out);
  for (std::string id; std::getline(ids, id);) {
    std::string name = RunTool({"xdotool", "getwindowname", id}).out;
    if (!name.empty() && name.back() == '\n') name.pop_back();
    windows += "\n  " + id + " \"" + name + "\"";
  }
  ADD_FAILURE() << "no window on the display shows the device's screen; the device's log:" << said
                << "\nthe display \"" << std::getenv("DISPLAY") << "\" (xdotool status " << all.status << ": "
                << all.err << ") holds:" << windows;
  return std::nullopt;
}

// The stylus put where the device's screen has `at`, on the presenter's window `shownOn` at its
// scale: "click" taps there, "mousedown" presses and holds (let go with "mouseup").
inline bool StylusOnScreen(const std::string& shownOn, POINT at, const char* action) {
  const std::string out = RunTool({"xdotool", "getwindowgeometry", shownOn}).out;
  const size_t geometry = out.find("Geometry: ");
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int scale = geometry == std::string::npos || width <= 0 ? 0 : std::stoi(out.substr(geometry + 10)) / width;
  if (scale <= 0) return false;
  return RunTool({"xdotool", "mousemove", "--window", shownOn, std::to_string(at.x * scale + scale / 2),
                  std::to_string(at.y * scale + scale / 2), action, "1"})
             .status == 0;
}

inline bool TapScreen(const std::string& shownOn, POINT at) { return StylusOnScreen(shownOn, at, "click"); }

// The player's main window once it is shown and on the display, with the presenter's window that
// shows it in `shownOn`; null when either did not come.
inline HWND ShownPlayerWindow(std::string* shownOn) {
  HWND window = WaitForShownWindow();
  if (!window) {
    ADD_FAILURE() << "the player's main window was never shown";
    return nullptr;
  }
  const std::optional<std::string> presenter = PresenterWindow();
  if (!presenter) return nullptr;
  *shownOn = *presenter;
  return window;
}

// Where on the presenter window `shownOn` the device's screen has `at`, for xdotool: the middle
// of the window's pixels that show that device pixel (the device's width as the test's own
// process sees the device). Empty when the window's size cannot be read.
inline std::vector<std::string> OnPresenter(const std::string& shownOn, POINT at) {
  // The window follows a turned screen a little after the device: its size is read once it has
  // the screen's shape, or a point would be mapped by the screen it showed before.
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  int shownWidth = 0;
  ReadUntil(
      [&] {
        const std::string out = RunTool({"xdotool", "getwindowgeometry", shownOn}).out;
        const size_t geometry = out.find("Geometry: "), by = out.find('x', geometry);
        if (geometry == std::string::npos || by == std::string::npos) return LRESULT{0};
        shownWidth = std::stoi(out.substr(geometry + 10));
        return LRESULT{static_cast<long long>(shownWidth) * height == std::stoll(out.substr(by + 1)) * width};
      },
      [](LRESULT same) { return same != 0; });
  if (shownWidth <= 0 || width <= 0) return {};
  auto shown = [&](int device) { return std::to_string((2 * device + 1) * shownWidth / (2 * width)); };
  return {"mousemove", "--window", shownOn, shown(at.x), shown(at.y)};
}

// A tap on the presenter window where the device's screen has `at`.
inline void TapOnDisplay(const std::string& shownOn, POINT at) {
  std::vector<std::string> args = OnPresenter(shownOn, at);
  ASSERT_FALSE(args.empty()) << "the presenter's size";
  args.insert(args.begin(), "xdotool");
  args.insert(args.end(), {"click", "1"});
  ASSERT_EQ(RunTool(args).status, 0);
}

// A press held there as long as a tap-and-hold takes, then let go.
inline void HoldOnDisplay(const std::string& shownOn, POINT at) {
  std::vector<std::string> args = OnPresenter(shownOn, at);
  ASSERT_FALSE(args.empty()) << "the presenter's size";
  args.insert(args.begin(), "xdotool");
  args.insert(args.end(), {"mousedown", "1", "sleep", "1.5", "mouseup", "1"});
  ASSERT_EQ(RunTool(args).status, 0);
}

// Runs `script`, Python with Xlib as `x` and the test's display opened as `d`, given `arg` as
// sys.argv[1]; true when it ended well.
inline bool RunOnDisplay(const std::string& script, const std::string& arg) {
  return RunTool({"/usr/bin/python3", "-c",
                  "import ctypes, sys\n"
                  "x = ctypes.cdll.LoadLibrary('libX11.so.6')\n"
                  "x.XOpenDisplay.restype = ctypes.c_void_p\n"
                  "d = ctypes.c_void_p(x.XOpenDisplay(None))\n"
                  "if not d.value: sys.exit(1)\n" +
                      script,
                  arg})
             .status == 0;
}

// Gives each character of `text` beyond ASCII a key of its own on the display's keyboard, as a
// keyboard that has them would (Latin-1 keysyms are their code points, the others Unicode's):
// xdotool would type such a character on a key it maps for the moment and unmaps once sent, and
// a player that took the key late would read nothing there.
inline bool GiveKeysFor(const std::string& text) {
  return RunOnDisplay("x.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)\n"
                      "lo, hi, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()\n"
                      "x.XDisplayKeycodes(d, ctypes.byref(lo), ctypes.byref(hi))\n"
                      "n = hi.value - lo.value + 1\n"
                      "m = x.XGetKeyboardMapping(d, ctypes.c_ubyte(lo.value), n, ctypes.byref(per))\n"
                      "free = [lo.value + i for i in range(n) if not any(m[i * per.value + j] for j in range(per.value))]\n"
                      "wanted = [c for c in dict.fromkeys(sys.argv[1]) if ord(c) >= 0x80]\n"
                      "if len(free) < len(wanted): sys.exit(2)\n"
                      "for code, c in zip(free, wanted):\n"
                      "    sym = ord(c) if ord(c) < 0x100 else 0x1000000 + ord(c)\n"
                      "    x.XChangeKeyboardMapping(d, code, 1, (ctypes.c_ulong * 1)(sym), 1)\n"
                      "x.XSync(d, 0)\n",
                      text);
}

// Waits until the thread of every shown top-level window of the device has come back to its
// message loop twice: a paint it had pending before has been made by then, however long a loaded
// machine kept it from running (paints come after sent messages, and the second send is taken
// only once the loop has looked for work again).
inline void AwaitShownWindowsLoops() {
  std::vector<HWND> shown;
  HWND any = FindWindowW(nullptr, nullptr);
  for (HWND window = any ? GetWindow(any, GW_HWNDFIRST) : nullptr; window; window = GetWindow(window, GW_HWNDNEXT))
    if (IsWindowVisible(window)) shown.push_back(window);
  const Deadline deadline;
  for (int round = 0; round < 2; ++round)
    for (HWND window : shown) {
      DWORD_PTR ignored = 0;
      if (!deadline.Passed()) SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kLoadedMachineMs, &ignored);
    }
}

// The device's screen once two looks a tenth of a second apart, with the shown windows' loops
// run in between, find it the same (within 5 s of looks): the screen to keep for a person to look
// at. It is no picture to compare with: a screen stands still as well before a state is drawn.
inline zb::screen::Picture StillPicture() {
  zb::screen::Picture p, last;
  for (int waited = 0; waited < 5000; waited += 100) {
    AwaitShownWindowsLoops();
    p = DeviceScreen();
    if (!p.pixels.empty() && p.pixels == last.pixels) break;
    last = p;
    RealSleep(100);
  }
  return p;
}

// The screen once it stood still, kept as `png` (as zbdev screenshot writes it) for a person to
// look at; nothing to compare with comes back.
inline void KeepScreen(const std::string& png) { zb::screen::WritePng(StillPicture(), png); }

// The screen once `shows` is true of it, looked at each time after the shown windows' loops ran
// (so what they had to paint for the state seen is painted), as long as a loaded machine needs;
// kept as `png`. A picture that others are compared with must show the state the test asked for,
// which `shows` tells from the content that will be compared; a screen that never comes to show
// it fails the test. An empty `png` keeps nothing.
template <class Shows>
zb::screen::Picture ScreenShowing(const std::string& png, Shows shows) {
  zb::screen::Picture p;
  bool shown = false;
  for (const Deadline deadline; !shown && !deadline.Passed();) {
    AwaitShownWindowsLoops();
    p = DeviceScreen();
    shown = !p.pixels.empty() && shows(p);
    if (!shown) RealSleep(100);
  }
  EXPECT_TRUE(shown) << png << ": the screen never came to show what the test waits for";
  if (!png.empty()) zb::screen::WritePng(p, png);
  return p;
}

// The profile of a device with this screen and no program folder of the binaries' own, for
// tests that show the player at each size.
inline std::string ScreenProfile(int width, int height, int dpi) {
  return "[program]\nhost = /nonexistent/zonbrel-test-program\n[screen]\nwidth = " + std::to_string(width) +
         "\nheight = " + std::to_string(height) + "\ndpi = " + std::to_string(dpi) + "\n";
}

// A screen a test runs at, of the dpi a device of that size has (96 at 240 pixels wide).
struct ScreenSize {
  int width, height;
};
inline void PrintTo(const ScreenSize& s, std::ostream* out) { *out << s.width << "x" << s.height; }
inline std::string SizeName(const ScreenSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// A test parameter's name from a screen's name, which may hold dashes ("builtin-240x320").
template <class Param>
std::string ScreenTestName(const ::testing::TestParamInfo<Param>& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

// A screen a test shows the player at, named for the test's name and its pictures.
struct NamedScreen {
  const char* name;
  int width, height, dpi;
};
inline void PrintTo(const NamedScreen& s, std::ostream* out) { *out << s.name; }
// The small device's screen and the large one's, of twice its pixels and dots per inch.
inline constexpr NamedScreen kSmallScreen{"240x320", 240, 320, 96}, kLargeScreen{"480x640", 480, 640, 192};

// A point of the built-in skin's 240x320 layout on the device's screen.
inline POINT OnSkin(POINT at) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  return POINT{at.x * width / 240, at.y * width / 240};
}

// The time on the built-in skin's time card, on the device's screen.
inline RECT BuiltInSkinTime() {
  const POINT a = OnSkin(POINT{10, 94}), b = OnSkin(POINT{163, 124});
  return RECT{a.x, a.y, b.x, b.y};
}

// The player's playing screen once its refresh drew the state the test has asked the player
// for, kept as `png`: the time in `time` moves on from what it showed when asked, and the refresh
// that moves it draws the title line, the count and the play/pause button in the same pass.
inline zb::screen::Picture PlayingScreen(const std::string& png, RECT time = BuiltInSkinTime()) {
  AwaitShownWindowsLoops();
  const zb::screen::Picture asked = DeviceScreen();
  return ScreenShowing(png, [&](const zb::screen::Picture& p) { return RegionDiffers(asked, p, time); });
}

// Gives the test's device that screen, its program folder kept.
inline void UseScreen(ProductDevice& device, ScreenSize s) {
  device.WriteProfile(ScreenProfile(s.width, s.height, 96 * s.width / 240));
  CreateDirectoryW(u"\\Program Files", nullptr);
  CreateDirectoryW(u"\\Program Files\\Zonbrel", nullptr);
}

// A test's device whose programs show their screen on the private server.
class OnXDisplay : public ::testing::Test {
 protected:
  ProductDevice device;
  XServer server;
  EnvScope display{"DISPLAY", server.Display()};
  EnvScope shown{"ZONBREL_DISPLAY", "sdl"};
  EnvScope wayland{"WAYLAND_DISPLAY", nullptr};
  // The private server has no session bus, and SDL's input-method support would look for one.
  EnvScope bus{"DBUS_SESSION_BUS_ADDRESS", "disabled:"};
};

}  // namespace zb::testing
