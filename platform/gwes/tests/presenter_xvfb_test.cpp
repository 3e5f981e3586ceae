// The presenter on a real X server (Xvfb, on a display number of its own choosing): the device's
// program shows its screen in a window twice its size, clicks, drags and keys sent to that
// window reach the program's window procedure as stylus and button messages at device
// coordinates, the window follows drawing by other processes, closing it closes the program,
// and zbdev's screenshot of it equals the headless rendering. The dialog of standard controls
// shows on X as its golden rendering and takes clicks and keys there.
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "canvas.h"
#include "screen_support.h"

// After gtest and the device's headers: Xlib defines macros with common names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zb::testing {
namespace {

std::string Which(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const auto candidate = std::filesystem::path(folder) / program;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// A private X server, ended with SIGTERM so it removes its socket and lock file.
class Xvfb {
 public:
  explicit Xvfb(const std::string& program)
      : server_(program, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}) {
    if (auto number = server_.ReadLine(30s)) display_ = ":" + *number;
  }
  ~Xvfb() { server_.Terminate(); }
  const std::string& display() const { return display_; }

 private:
  Child server_;
  std::string display_;
};

// Reads the pixels of a window on the test's X server, and closes it as a window manager would.
class XClient {
 public:
  explicit XClient(const std::string& display) : x_(XOpenDisplay(display.c_str())) {}
  ~XClient() {
    if (x_) XCloseDisplay(x_);
  }
  bool open() const { return x_ != nullptr; }

  std::optional<screen::Picture> Capture(Window window) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x_, window, &a)) return std::nullopt;
    XImage* image = XGetImage(x_, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    screen::Picture p{a.width, a.height, {}};
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) p.pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return p;
  }

  void Close(Window window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, window, False, NoEventMask, &e);
    XFlush(x_);
  }

 private:
  Display* x_;
};

// Whether the window shows `device` enlarged by `scale`, pixel for pixel.
::testing::AssertionResult Shows(const screen::Picture& window, const screen::Picture& device, int scale) {
  if (window.width != device.width * scale || window.height != device.height * scale) {
    return ::testing::AssertionFailure() << "window " << window.width << "x" << window.height;
  }
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      if (At(window, x, y) != At(device, x / scale, y / scale)) {
        return ::testing::AssertionFailure() << "differs at " << x << "," << y << ": " << std::hex << At(window, x, y)
                                             << " for " << At(device, x / scale, y / scale);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Whether the window comes to show `device` twice its size; the last difference when it does not.
::testing::AssertionResult ComesToShow(XClient& x, Window window, const screen::Picture& device) {
  std::optional<screen::Picture> shown;
  if (WaitUntil([&] {
        shown = x.Capture(window);
        return shown && Shows(*shown, device, 2);
      })) {
    return ::testing::AssertionSuccess();
  }
  return shown ? Shows(*shown, device, 2) : ::testing::AssertionFailure() << "no picture";
}

class PresenterOnX : public GdiTest {
 protected:
  void SetUp() override {
    xvfb_ = Which("Xvfb");
    xdotool_ = Which("xdotool");
    if (xvfb_.empty() || xdotool_.empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    server_ = std::make_unique<Xvfb>(xvfb_);
    ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
  }

  // The environment of the device's programs on the test's display. The private server has no
  // session bus, and SDL's input-method support would go looking for one.
  std::vector<std::string> Env(const char* choice = "sdl") const {
    return {"DISPLAY=" + server_->display(), std::string("ZONBREL_DISPLAY=") + choice, "WAYLAND_DISPLAY",
            "DBUS_SESSION_BUS_ADDRESS=disabled:"};
  }

  std::unique_ptr<Child> Present(const char* how = "present") {
    return std::make_unique<Child>(SCREEN_PROBE_PATH, std::vector<std::string>{"scene", how}, Env());
  }

  // The presenter's window: xdotool finds it by its title once it is mapped.
  std::optional<Window> FindWindow() {
    for (int tries = 0; tries < 200; ++tries) {
      Child search(xdotool_, {"search", "--onlyvisible", "--name", "^Zonbrel$"}, Env());
      if (auto line = search.ReadLine(10s); line && !line->empty()) return std::stoul(*line);
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

  int Xdotool(std::vector<std::string> args) { return RunToEnd(xdotool_, args, Env()); }

  std::string xvfb_, xdotool_;
  std::unique_ptr<Xvfb> server_;
};

TEST_F(PresenterOnX, TheWindowShowsTheScreenAndTurnsClicksDragsAndKeysIntoDeviceInput) {
  const auto headless = device_.Host("headless.png");
  ASSERT_EQ(RunToEnd(SCREEN_PROBE_PATH, {"scene", "save", headless.string()}, Env("none")), 0);
  auto expected = ReadPng(headless);
  ASSERT_TRUE(expected);

  auto probe = Present();
  EXPECT_EQ(probe->ReadLine(), "presenting yes");
  auto window = FindWindow();
  ASSERT_TRUE(window);
  XClient x(server_->display());
  ASSERT_TRUE(x.open());
  ASSERT_TRUE(ComesToShow(x, *window, *expected));

  ASSERT_EQ(Xdotool({"mousemove", "--window", std::to_string(*window), "101", "61", "click", "1"}), 0);
  EXPECT_EQ(probe->ReadLine(), "WM_LBUTTONDOWN 50 30");
  EXPECT_EQ(probe->ReadLine(), "WM_LBUTTONUP 50 30");

  const std::string w = std::to_string(*window);
  ASSERT_EQ(Xdotool({"mousemove", "--window", w, "20", "20", "mousedown", "1", "mousemove", "--window", w, "60", "100",
                     "mouseup", "1"}),
            0);
  EXPECT_EQ(probe->ReadLine(), "WM_LBUTTONDOWN 10 10");
  EXPECT_EQ(probe->ReadLine(), "WM_MOUSEMOVE 30 50");
  EXPECT_EQ(probe->ReadLine(), "WM_LBUTTONUP 30 50");

  // The buttons, then the keyboard: a letter types what the host's layout makes of it, and a
  // digit outside a text field is an application button.
  ASSERT_EQ(Xdotool({"key", "Return", "F1", "Escape", "Up", "a", "shift+a", "1"}), 0);
  const std::vector<std::string> keyLines = {
      "WM_KEYDOWN 13",  "WM_CHAR 13",     "WM_KEYUP 13",   // Enter
      "WM_KEYDOWN 193", "WM_KEYUP 193",                    // F1
      "WM_KEYDOWN 27",  "WM_CHAR 27",     "WM_KEYUP 27",   // Escape
      "WM_KEYDOWN 38",  "WM_KEYUP 38",                     // Up
      "WM_KEYDOWN 65",  "WM_CHAR 97",     "WM_KEYUP 65",   // a
      "WM_KEYDOWN 16",  "WM_KEYDOWN 65",  "WM_CHAR 65",    "WM_KEYUP 16", "WM_KEYUP 65",  // shift+a
      "WM_KEYDOWN 193", "WM_KEYUP 193",                    // 1, the first application button here
  };
  for (const std::string& line : keyLines) EXPECT_EQ(probe->ReadLine(), line);

  // zbdev reads what the window shows, and it equals the headless rendering.
  const auto shot = device_.Host("shot.png");
  ASSERT_EQ(RunToEnd(ZBDEV_PATH, {"screenshot", shot.string()}), 0);
  auto screenshot = ReadPng(shot);
  ASSERT_TRUE(screenshot);
  EXPECT_EQ(screenshot->width, expected->width);
  EXPECT_EQ(screenshot->height, expected->height);
  EXPECT_TRUE(screenshot->pixels == expected->pixels);

  // Drawing by another process of the device shows in the window.
  ASSERT_EQ(RunToEnd(SCREEN_PROBE_PATH, {"fill", "0", "0", "240", "160", "00FF00"}, Env("none")), 0);
  auto drawn = ReadPng(shot);
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 240; ++x) drawn->pixels[static_cast<size_t>(y) * 240 + x] = 0x00FF00;
  }
  EXPECT_TRUE(ComesToShow(x, *window, *drawn));
  // Small changes anywhere, the window's edges and corners among them, show as they are drawn
  // (the window is sent only what changed).
  const struct {
    int left, top, right, bottom;
    uint32_t rgb;
  } fills[] = {{239, 319, 240, 320, 0xFF0000}, {0, 0, 1, 1, 0x0000FF}, {3, 200, 4, 317, 0xFFFFFF},
               {101, 7, 238, 9, 0xFFFF00},   {0, 170, 240, 171, 0x00FFFF}};
  for (const auto& f : fills) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06X", f.rgb);
    ASSERT_EQ(RunToEnd(SCREEN_PROBE_PATH,
                       {"fill", std::to_string(f.left), std::to_string(f.top), std::to_string(f.right),
                        std::to_string(f.bottom), colour},
                       Env("none")),
              0);
    for (int y = f.top; y < f.bottom; ++y)
      for (int col = f.left; col < f.right; ++col) drawn->pixels[static_cast<size_t>(y) * 240 + col] = f.rgb;
    EXPECT_TRUE(ComesToShow(x, *window, *drawn)) << f.left << "," << f.top;
  }

  EXPECT_EQ(probe->Wait(), 0);
  EXPECT_EQ(probe->ReadLine(1s), std::nullopt) << "no input after the last";
}

TEST_F(PresenterOnX, TheControlsDialogShowsAsItsGoldenAndTakesClicksAndKeys) {
  const auto golden = ReadPng(std::filesystem::path(GOLDEN_DIR) / "standard_controls.png");
  ASSERT_TRUE(golden);
  Child probe(SCREEN_PROBE_PATH, {"dialog"}, Env());
  ASSERT_EQ(probe.ReadLine(), "presenting yes");
  auto window = FindWindow();
  ASSERT_TRUE(window);
  XClient x(server_->display());
  ASSERT_TRUE(x.open());
  ASSERT_TRUE(ComesToShow(x, *window, *golden));

  // The window table is the device's: the test finds the probe's check box and clicks its middle.
  HWND dialog = ::FindWindowW(nullptr, u"Controls");
  ASSERT_NE(dialog, nullptr);
  RECT box;
  ASSERT_TRUE(GetWindowRect(GetDlgItem(dialog, 101), &box));
  const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  ASSERT_EQ(Xdotool({"mousemove", "--window", std::to_string(*window), std::to_string(cx * 2), std::to_string(cy * 2),
                     "click", "1"}),
            0);
  EXPECT_EQ(probe.ReadLine(), "WM_COMMAND 101 0") << "the check box tells its click";
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 101), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // What changed on the device's screen shows in the window: the tick, and the focus leaving
  // Apply for the check box, so OK is the default button again. The command is told before the
  // controls paint again, so the screen is read once both have and a second shot agrees.
  std::vector<RECT> touched;
  for (int id : {101, 105, IDOK}) {
    RECT r;
    ASSERT_TRUE(GetWindowRect(GetDlgItem(dialog, id), &r));
    touched.push_back(r);
  }
  auto differs = [&](const screen::Picture& p, const RECT& r) {
    for (int py = r.top; py < r.bottom; ++py)
      for (int px = r.left; px < r.right; ++px)
        if (At(p, px, py) != At(*golden, px, py)) return true;
    return false;
  };
  const auto shot = device_.Host("clicked.png");
  std::optional<screen::Picture> clicked, before;
  WaitUntil([&] {
    before = clicked;
    clicked = RunToEnd(ZBDEV_PATH, {"screenshot", shot.string()}) == 0 ? ReadPng(shot) : std::nullopt;
    return clicked && before && clicked->pixels == before->pixels && clicked->width == golden->width &&
           clicked->height == golden->height && differs(*clicked, touched[0]) && differs(*clicked, touched[1]);
  });
  ASSERT_TRUE(clicked);
  ASSERT_EQ(clicked->width, golden->width);
  ASSERT_EQ(clicked->height, golden->height);
  int ticks = 0, elsewhere = 0;
  for (int py = 0; py < golden->height; ++py) {
    for (int px = 0; px < golden->width; ++px) {
      if (At(*clicked, px, py) == At(*golden, px, py)) continue;
      const POINT p{px, py};
      if (PtInRect(&touched[0], p)) {
        ++ticks;
      } else if (!PtInRect(&touched[1], p) && !PtInRect(&touched[2], p)) {
        ++elsewhere;
      }
    }
  }
  EXPECT_GT(ticks, 0) << "the tick is gone";
  EXPECT_EQ(elsewhere, 0);
  EXPECT_TRUE(ComesToShow(x, *window, *clicked));

  // Enter goes through the dialog manager to the default button.
  ASSERT_EQ(Xdotool({"key", "Return"}), 0);
  EXPECT_EQ(probe.ReadLine(), "WM_COMMAND 1 0");
  EXPECT_EQ(probe.Wait(), 0);
}

// Drawing that erases the screen and lays it back as it was, again and again while the window
// follows, ends with the window showing what was left: a row the presenter keeps as drawn must
// be the row it sent, not one erased while it was being sent.
TEST_F(PresenterOnX, DrawingOverAndBackAgainEndsShownAsItWasLeft) {
  auto probe = Present();
  ASSERT_EQ(probe->ReadLine(), "presenting yes");
  auto window = FindWindow();
  ASSERT_TRUE(window);
  XClient x(server_->display());
  ASSERT_TRUE(x.open());
  std::vector<std::string> blinks;
  for (int i = 0; i < 1500; ++i) {
    for (const char* colour : {"FFFFFF", "000000"}) blinks.insert(blinks.end(), {"fill", "0", "0", "240", "320", colour});
  }
  ASSERT_EQ(RunToEnd(SCREEN_PROBE_PATH, blinks, Env("none")), 0);
  const screen::Picture black{240, 320, std::vector<uint32_t>(240 * 320, 0)};
  EXPECT_TRUE(ComesToShow(x, *window, black));
  EXPECT_EQ(probe->Wait(), 0);
}

TEST_F(PresenterOnX, ClosingTheWindowAsksTheProgramToClose) {
  XClient x(server_->display());
  ASSERT_TRUE(x.open());
  {
    auto probe = Present();
    ASSERT_EQ(probe->ReadLine(), "presenting yes");
    auto window = FindWindow();
    ASSERT_TRUE(window);
    x.Close(*window);
    EXPECT_EQ(probe->ReadLine(), "closed") << "the program's own close hook";
    EXPECT_EQ(probe->ReadLine(), "WM_CLOSE 0");
    EXPECT_EQ(probe->Wait(), 0);
  }
  auto probe = Present("present-unhooked");
  ASSERT_EQ(probe->ReadLine(), "presenting yes");
  auto window = FindWindow();
  ASSERT_TRUE(window);
  x.Close(*window);
  EXPECT_EQ(probe->ReadLine(), "WM_CLOSE 0") << "without a hook the user's close box asks the program's window";
  EXPECT_EQ(probe->Wait(), 0);
}

// The X server going away (the session ended, the server stopped) closes the program as when it
// is asked from outside: its window hears the program's own Exit and the program ends well.
TEST_F(PresenterOnX, ADisplayThatGoesAwayClosesTheProgramAsFromOutside) {
  auto probe = Present("present-unhooked");
  ASSERT_EQ(probe->ReadLine(), "presenting yes");
  ASSERT_TRUE(FindWindow());
  server_.reset();
  EXPECT_EQ(probe->ReadLine(), "WM_CLOSE 1") << "the program's own Exit";
  EXPECT_EQ(probe->Wait(), 0);
  EXPECT_NE(DebugLogText(device_.root()).find("presenter: the display went away"), std::string::npos);
}

TEST_F(PresenterOnX, OneProcessOfTheDeviceShowsTheScreenAtATime) {
  auto first = Present();
  ASSERT_EQ(first->ReadLine(), "presenting yes");
  {
    auto second = Present();
    EXPECT_EQ(second->ReadLine(), "presenting no");
    EXPECT_EQ(second->Wait(), 0);
  }
  Child asked(SCREEN_PROBE_PATH, {"present"}, Env("none"));
  EXPECT_EQ(asked.ReadLine(), "presenting no") << "ZONBREL_DISPLAY=none keeps the device headless";
  EXPECT_EQ(asked.Wait(), 0);

  EXPECT_EQ(first->Wait(), 0);
  auto third = Present();
  EXPECT_EQ(third->ReadLine(), "presenting yes") << "the screen is free again once its presenter ended";
  EXPECT_EQ(third->Wait(), 0);
}

// The screen is the device's, not the first program's that drew on it: while one program shows
// it, another that shows a window stands by, and once the first has ended the other shows the
// screen in a window of its own, which follows the screen and takes the clicks.
TEST_F(PresenterOnX, AnotherProgramShowsTheScreenOnceItsPresenterHasEnded) {
  auto first = Present();
  ASSERT_EQ(first->ReadLine(), "presenting yes");
  ASSERT_TRUE(FindWindow());
  auto second = Present();
  ASSERT_EQ(second->ReadLine(), "presenting no") << "one program shows the screen at a time";
  EXPECT_EQ(first->Wait(), 0);

  // The new window may have the ended one's X id: the device's log tells the two apart.
  ASSERT_TRUE(WaitUntil(
      [&] { return DebugLogText(device_.root()).find("presenter: the screen is free again") != std::string::npos; }, 60s))
      << "no program took the screen once its first presenter had ended";
  const auto window = FindWindow();
  ASSERT_TRUE(window) << "no window shows the screen";
  const auto shot = device_.Host("shot.png");
  ASSERT_EQ(RunToEnd(ZBDEV_PATH, {"screenshot", shot.string()}), 0);
  auto expected = ReadPng(shot);
  ASSERT_TRUE(expected);
  XClient x(server_->display());
  ASSERT_TRUE(x.open());
  EXPECT_TRUE(ComesToShow(x, *window, *expected));
  ASSERT_EQ(Xdotool({"mousemove", "--window", std::to_string(*window), "101", "61", "click", "1"}), 0);
  EXPECT_EQ(second->ReadLine(), "WM_LBUTTONDOWN 50 30");
  EXPECT_EQ(second->ReadLine(), "WM_LBUTTONUP 50 30");
  EXPECT_EQ(second->Wait(), 0);
}

TEST_F(PresenterOnX, AHostWhoseDisplayDoesNotAnswerStaysHeadless) {
  std::vector<std::string> env = Env();
  env[0] = "DISPLAY=:" + std::to_string(9000 + ::getpid() % 1000);  // no server there
  Child probe(SCREEN_PROBE_PATH, {"present"}, env);
  EXPECT_EQ(probe.ReadLine(), "presenting no");
  EXPECT_EQ(probe.Wait(), 0);
  EXPECT_NE(DebugLogText(device_.root()).find("presenter: no display"), std::string::npos);
}

}  // namespace
}  // namespace zb::testing
