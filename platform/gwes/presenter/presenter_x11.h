// The presenter's X connection. Xlib ends the whole process when its display goes away (the
// server stops, the session ends), from the presenter's thread and under the feet of every
// other thread. The presenter takes that end over: the program closes as when asked from outside.
#pragma once
#include <SDL.h>

namespace zb::presenter {

// Takes over the end of the X connection that `window` is shown on. Xlib's first word of a lost
// connection is the process's, so any lost connection counts as the display gone; only this
// one's exit is taken over (the presenter is the process's only X client).
void WatchDisplay(SDL_Window* window);

// Whether the display of a watched window has gone away. Xlib then answers every call on that
// connection without doing anything.
bool DisplayGone();

}  // namespace zb::presenter
