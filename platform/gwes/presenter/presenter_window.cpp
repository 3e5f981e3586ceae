// The presenter's SDL2 window. It polls the shared screen's change counter between events and,
// when it moved, shows the rectangles that changed since it last looked; the screen's size sets
// the window's, so a screen whose mode changes gets a window of its new size.
#include "gwes/presenter/presenter_window.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/device.h"
#include "device/sdl_library.h"
#include "gwes/presenter/presenter_input.h"
#include "gwes/presenter/presenter_x11.h"
#include "gwes/screen/screen_changes.h"
#include "gwes/screen/screen_picture.h"
#include "gwes/screen/shared_screen.h"

namespace zb::presenter {
namespace {

constexpr Uint32 kFrameMs = 15;
// A screen that has not changed and a user who has not touched it for this long are looked at
// less often: the wait between looks is what a shown but idle player costs.
constexpr Uint32 kIdleAfterMs = 250, kIdleFrameMs = 50;

// SDL, once Video has loaded it: nothing here runs before.
const sdl::Library& Sdl() { return *sdl::Load(); }

void Log(const std::string& what) { device::DebugLog("presenter: " + what + ": " + Sdl().GetError() + "\r\n"); }

void Send(const std::optional<input::Event>& event) {
  if (event) input::Deliver(*event);
}

void Send(const std::vector<input::Event>& events) {
  for (const input::Event& e : events) input::Deliver(e);
}

struct SdlDeleter {
  void operator()(SDL_Window* w) const { Sdl().DestroyWindow(w); }
};

// The window, sized for the screen it shows. The screen's pixels are enlarged straight into the
// window's own surface, and only the rectangles that changed are converted and sent.
class View {
 public:
  // Shows `rects` of `screen` (all of it when the window is new or takes another size).
  bool Show(const gdi::Surface& screen, std::vector<RECT> rects) {
    if (!window_ || screen.width != width_ || screen.height != height_) {
      if (!Resize(screen.width, screen.height)) return false;
      rects = {RECT{0, 0, width_, height_}};
    }
    SDL_Surface* target = Sdl().GetWindowSurface(window_.get());
    if (!target) return Log("cannot draw in the window"), false;
    if (SDL_MUSTLOCK(target) && Sdl().LockSurface(target) != 0) return Log("cannot draw in the window"), false;
    std::vector<SDL_Rect> sent;
    for (const RECT& r : rects) {
      const int n = r.right - r.left, wide = n * scale_;
      if (n <= 0 || r.bottom <= r.top) continue;
      line_.resize(n);
      enlarged_.resize(wide);
      for (int y = r.top; y < r.bottom; ++y) {
        screen::PictureRow(screen, y, r.left, n, line_.data());
        for (int i = 0; i < n; ++i) std::fill_n(&enlarged_[static_cast<size_t>(i) * scale_], scale_, line_[i]);
        for (int k = 0; k < scale_; ++k) {
          auto* row = static_cast<uint8_t*>(target->pixels) + static_cast<ptrdiff_t>(y * scale_ + k) * target->pitch +
                      static_cast<ptrdiff_t>(r.left) * scale_ * target->format->BytesPerPixel;
          Sdl().ConvertPixels(wide, 1, SDL_PIXELFORMAT_RGB888, enlarged_.data(), wide * 4, target->format->format, row,
                            target->pitch);
        }
      }
      sent.push_back(SDL_Rect{r.left * scale_, r.top * scale_, wide, (r.bottom - r.top) * scale_});
    }
    if (SDL_MUSTLOCK(target)) Sdl().UnlockSurface(target);
    if (!sent.empty() && Sdl().UpdateWindowSurfaceRects(window_.get(), sent.data(), static_cast<int>(sent.size())) != 0)
      return Log("cannot show the window"), false;
    return true;
  }

  Stylus& stylus() { return *stylus_; }
  bool open() const { return window_ != nullptr; }
  // Forgets the window without a word to the display, which is no longer there to hear it.
  void Abandon() { static_cast<void>(window_.release()); }

 private:
  bool Resize(int width, int height) {
    scale_ = ScaleFor(width, height);
    if (!window_) {
      window_.reset(Sdl().MakeWindow("Zonbrel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale_,
                                     height * scale_, SDL_WINDOW_SHOWN));
      if (!window_) return Log("cannot open the window"), false;
      WatchDisplay(window_.get());
    } else {
      Sdl().SetWindowSize(window_.get(), width * scale_, height * scale_);
    }
    width_ = width;
    height_ = height;
    stylus_.emplace(width, height, scale_);
    return true;
  }

  std::unique_ptr<SDL_Window, SdlDeleter> window_;
  int width_ = 0, height_ = 0, scale_ = 1;
  std::optional<Stylus> stylus_;
  std::vector<uint32_t> line_, enlarged_;  // a row of the screen, and as wide as the window
};

// Returns true when the screen must be drawn again.
bool Handle(const SDL_Event& e, View& view, Keyboard& keyboard, const std::function<void()>& closeRequested) {
  if (!view.open()) return false;
  Stylus& stylus = view.stylus();
  // A press waiting for its text has it by now unless the text is what comes.
  if (e.type != SDL_TEXTINPUT) Send(keyboard.Flush());
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) Send(stylus.Press(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.state & SDL_BUTTON_LMASK) Send(stylus.Motion(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) Send(stylus.Release(e.button.x, e.button.y));
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      Send(keyboard.Key(e.key.keysym.sym, e.type == SDL_KEYDOWN));
      break;
    case SDL_TEXTINPUT:
      Send(keyboard.Text(e.text.text));
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Send(stylus.Cancel());
      return e.window.event == SDL_WINDOWEVENT_EXPOSED;
    default:
      break;
  }
  return false;
}

// SDL for this thread's use, ended with it.
class Video {
 public:
  Video() {
    std::string why;
    if (!sdl::Load(&why)) {
      device::DebugLog("presenter: no display: " + why + "\r\n");
      return;
    }
    loaded_ = true;
    Sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM belong to the device's close
    // A small bitmap enlarged by a whole factor needs no GPU: the window's own framebuffer in
    // memory works the same on every host, Xvfb included.
    Sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Sdl().SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    Sdl().SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");  // a tap counts even when it focuses the window
    ok_ = Sdl().InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!ok_) {
      Log("no display");
      return;
    }
    // Drivers that show nothing are what SDL falls back to when no display answers.
    const std::string_view driver = Sdl().GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy") {
      Sdl().SetError("only the \"%s\" video driver started", driver.data());
      Log("no display");
      Sdl().QuitSubSystem(SDL_INIT_VIDEO);
      ok_ = false;
      return;
    }
    Sdl().StartTextInput();  // the host's keyboard is the device's: what it types reaches the device
  }
  ~Video() {
    if (ok_) Sdl().QuitSubSystem(SDL_INIT_VIDEO);
    if (loaded_ && Sdl().WasInit(SDL_INIT_EVERYTHING) == 0) Sdl().Quit();  // unless sound still uses SDL
  }
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;
  bool ok() const { return ok_; }
  // Leaves SDL's video as it is: ending it would talk to a display that has gone.
  void Abandon() { ok_ = false; }

 private:
  bool loaded_ = false, ok_ = false;
};

}  // namespace

bool Present(const std::filesystem::path& stateFolder, const std::atomic<bool>& stop,
             const std::function<void()>& closeRequested, const std::function<void(bool)>& shown) {
  Video video;
  if (!video.ok()) return shown(false), false;
  View view;
  Keyboard keyboard;
  std::shared_ptr<screen::SharedScreen> screen;
  screen::ChangeFinder changed;
  std::shared_ptr<gdi::Surface> still;  // the copy each frame is drawn from
  uint32_t drawn = 0;
  bool redraw = true;
  Uint32 lastActive = Sdl().GetTicks();
  while (!stop.load()) {
    if (!screen || screen->Stale()) {
      std::string why;
      screen = screen::SharedScreen::Open(stateFolder, why);
      redraw = true;
    }
    if (screen) {
      const uint32_t changes = screen->Changes();  // read first: drawing during the copy shows next time
      if (redraw || changes != drawn) {
        // A still copy: the rows compared and kept must be the very rows the window gets. Read
        // twice from the live screen, a row drawn over in between (erased, then drawn back as it
        // was) would be kept as drawn yet shown erased, and never sent again.
        const auto live = screen->Pixels();
        const gdi::Surface* pixels = live && live->CopyInto(still) ? still.get() : nullptr;
        if (pixels) {
          const bool first = !view.open();
          if (redraw) changed.Forget();
          std::vector<RECT> rects = changed.Changed(*pixels);
          // Drawing that lays the same pixels again (a clock redrawn as it was) is no activity.
          if (!rects.empty()) lastActive = Sdl().GetTicks();
          if (!view.Show(*pixels, std::move(rects))) return shown(false), false;
          if (first) shown(true);
        }
        drawn = changes;
        redraw = !pixels;
      }
    }
    SDL_Event e;
    const bool idle = Sdl().GetTicks() - lastActive > kIdleAfterMs;
    if (Sdl().WaitEventTimeout(&e, idle ? kIdleFrameMs : kFrameMs)) {
      lastActive = Sdl().GetTicks();
      do {
        redraw |= Handle(e, view, keyboard, closeRequested);
      } while (Sdl().PollEvent(&e));
      Send(keyboard.Flush());
    }
    if (DisplayGone()) {
      // Nobody can see or reach the program any more: it closes as when asked from outside,
      // saving what it keeps, and this process shows nothing from now on.
      device::DebugLog("presenter: the display went away\r\n");
      ::kill(::getpid(), SIGTERM);
      view.Abandon();
      video.Abandon();
      return false;
    }
  }
  return true;
}

}  // namespace zb::presenter
