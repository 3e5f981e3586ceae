// Xlib's headers define macros with common names: they stay in this file.
#include "gwes/presenter_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace zb::presenter {
namespace {

std::atomic<bool> gone{false};

int NoteGone(Display*) {
  gone = true;
  return 0;
}

void StayAfterGone(Display*, void*) { gone = true; }

}  // namespace

void WatchDisplay(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // The first handler only takes the place of the default one, which prints and exits; the
  // display's own exit handler is what lets Xlib return instead of ending the process.
  XSetIOErrorHandler(NoteGone);
  XSetIOErrorExitHandler(info.info.x11.display, StayAfterGone, nullptr);
}

bool DisplayGone() { return gone; }

}  // namespace zb::presenter
