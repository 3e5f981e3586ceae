// Xlib's headers define macros with common names: they stay in this file.
#include "gwes/presenter/presenter_x11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <type_traits>

#include "device/sdl_library.h"

namespace zb::presenter {
namespace {

// The loader declares this call without SDL_syswm.h; it must be SDL's.
static_assert(std::is_same_v<decltype(sdl::Library::GetWindowWMInfo), decltype(&SDL_GetWindowWMInfo)>);

std::atomic<bool> gone{false};

int NoteGone(Display*) {
  gone = true;
  return 0;
}

void StayAfterGone(Display*, void*) { gone = true; }

}  // namespace

void WatchDisplay(SDL_Window* window) {
  const sdl::Library* sdl = sdl::Load();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl || !sdl->GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // Xlib is SDL's: loaded with it, and asked for by name like SDL.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  auto setHandler = xlib ? reinterpret_cast<decltype(&XSetIOErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler")) : nullptr;
  auto setExitHandler =
      xlib ? reinterpret_cast<decltype(&XSetIOErrorExitHandler)>(dlsym(xlib, "XSetIOErrorExitHandler")) : nullptr;
  if (!setHandler || !setExitHandler) return;
  // The first handler only takes the place of the default one, which prints and exits; the
  // display's own exit handler is what lets Xlib return instead of ending the process.
  setHandler(NoteGone);
  setExitHandler(info.info.x11.display, StayAfterGone, nullptr);
}

bool DisplayGone() { return gone; }

}  // namespace zb::presenter
