// The close kept for the program's loop (see deferred_close.h). All of it lives on the thread
// that runs the windows, so each thread keeps its own.
#include "core/common/deferred_close.h"

namespace {

struct Steps {
  int depth = 0;
  const MSG* dispatched = nullptr;  // what the outermost step dispatches
  bool claimed = false;             // its WM_CLOSE runs already
  bool waiting = false;             // a close was kept
  HWND keptFor = nullptr;
  WPARAM keptKind = 0;
  HWND closing = nullptr;
};

thread_local Steps t_steps;

}  // namespace

InterfaceStep::InterfaceStep(const MSG* dispatched) {
  if (t_steps.depth++ == 0) {
    t_steps.dispatched = dispatched;
    t_steps.claimed = false;
  }
}

InterfaceStep::~InterfaceStep() {
  if (--t_steps.depth == 0) t_steps.dispatched = nullptr;
}

void SetClosingWindow(HWND window) { t_steps.closing = window; }

bool CloseRunsHere(HWND window, WPARAM kind) {
  Steps& s = t_steps;
  const MSG* top = s.dispatched;
  const bool ownStep = s.depth == 1 && top && top->message == WM_CLOSE && top->hwnd == window && !s.claimed;
  if (s.depth == 0 || ownStep) {
    s.claimed = ownStep;
    return true;
  }
  s.keptKind = s.waiting && s.keptFor == window ? (s.keptKind | kind) : kind;
  s.keptFor = window;
  s.waiting = true;
  return false;
}

bool CloseWaitsForLoop() { return t_steps.waiting; }

bool TakePostedClose() {
  const HWND window = t_steps.closing;
  bool took = false;
  MSG message;
  while (window && PeekMessageW(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
    DispatchMessageW(&message);
    took = true;
  }
  return took;
}

void CarryOutWaitingClose() {
  Steps& s = t_steps;
  if (!s.waiting || s.depth != 0) return;
  s.waiting = false;
  // A window that went meanwhile (closed by the close that ran) has nothing left to close.
  if (IsWindow(s.keptFor)) SendMessageW(s.keptFor, WM_CLOSE, s.keptKind, 0);
}
