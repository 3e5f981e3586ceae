/*
 * Opens the host's SDL2 with dlopen and fills a Library table with one dlsym pointer for each call
 * the layer makes. Load runs Open under std::call_once, so callers racing on the first use wait
 * for a single attempt, and every later call gets the same table. A failure is kept as well: there
 * is no retry, and each caller gets null with the same saved reason. Open goes on after a missing
 * symbol so that every pointer is tried, but any miss makes the whole table unusable.
 */
#include "device/sdl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace zb::sdl {
namespace {

constexpr const char* kFile = "libSDL2-2.0.so.0";

struct Loaded {
  Library calls{};
  std::string why;
  bool ok = false;
};

// Casts the dlsym result to the field's own pointer type. A null result counts as a miss, and only
// the first miss writes `why`, so the reason names the earliest absent symbol.
template <typename Call>
bool Find(void* handle, const char* name, Call* call, std::string& why) {
  *call = reinterpret_cast<Call>(dlsym(handle, name));
  if (!*call && why.empty()) {
    // Appended in place: g++ 12 misreads the bounds of a moved temporary's inline buffer.
    why = kFile;
    why.append(" has no ").append(name);
  }
  return *call != nullptr;
}

Loaded Open() {
  Loaded l;
  // Never closed: SDL's audio and event threads run until the process ends.
  void* handle = dlopen(kFile, RTLD_NOW | RTLD_LOCAL);
  // When dlerror has a message, that becomes the reason; when it has none, the reason is the file
  // name followed by " does not load".
  if (!handle) {
    const char* error = dlerror();
    l.why = error ? error : kFile;
    if (!error) l.why += " does not load";
    return l;
  }
  Library& c = l.calls;
  bool all = true;
// Pastes "SDL_" in front of the field name, so each line looks up the symbol that matches its
// member.
#define ZB_SDL_CALL(name) all &= Find(handle, "SDL_" #name, &c.name, l.why)
  ZB_SDL_CALL(InitSubSystem);
  ZB_SDL_CALL(QuitSubSystem);
  ZB_SDL_CALL(WasInit);
  ZB_SDL_CALL(Quit);
  ZB_SDL_CALL(GetError);
  ZB_SDL_CALL(SetError);
  ZB_SDL_CALL(SetHint);
  ZB_SDL_CALL(GetTicks);
  ZB_SDL_CALL(GetCurrentVideoDriver);
  // Looked up by hand because the field's name, MakeWindow, differs from the symbol's.
  all &= Find(handle, "SDL_CreateWindow", &c.MakeWindow, l.why);
  ZB_SDL_CALL(DestroyWindow);
  ZB_SDL_CALL(SetWindowSize);
  ZB_SDL_CALL(GetWindowSurface);
  ZB_SDL_CALL(UpdateWindowSurfaceRects);
  ZB_SDL_CALL(GetWindowWMInfo);
  ZB_SDL_CALL(LockSurface);
  ZB_SDL_CALL(UnlockSurface);
  ZB_SDL_CALL(ConvertPixels);
  ZB_SDL_CALL(WaitEventTimeout);
  ZB_SDL_CALL(PollEvent);
  ZB_SDL_CALL(StartTextInput);
  ZB_SDL_CALL(GetCurrentAudioDriver);
  ZB_SDL_CALL(GetNumAudioDevices);
  ZB_SDL_CALL(OpenAudioDevice);
  ZB_SDL_CALL(PauseAudioDevice);
  ZB_SDL_CALL(CloseAudioDevice);
#undef ZB_SDL_CALL
  l.ok = all;
  return l;
}

}  // namespace

const Library* Load(std::string* why) {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = Open(); });
  if (!loaded.ok) {
    if (why) *why = loaded.why;
    return nullptr;
  }
  return &loaded.calls;
}

}  // namespace zb::sdl
