// Modal loops (message boxes, modal dialogs, popup menus) and the program's Exit from outside:
// a signal must end the program whatever question is open, and nobody may be there to answer.
// Each loop registers its window while it runs; an end request wakes every loop, each ends as
// if refused, and the close that was asked follows once the last one has returned.
#pragma once
#include <windows.h>

#include <functional>

namespace zb::wm {

// Registers a modal loop's window for its lifetime. Entering one while holding a critical section
// that another thread takes is reported (`what` names the loop: see coredll/sync/held_sections.h).
class ModalLoop {
 public:
  ModalLoop(HWND window, const char* what);
  ~ModalLoop();
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

 private:
  HWND window_;
};

// True once the program was asked to end: loops running now and loops opened later end at once.
bool ModalLoopsEnding();

// Asks every modal loop of the process to end as refused, now and from now on. True when loops
// were running: `then` runs once the last has ended, on its thread. False when none runs; `then`
// is not run and the caller goes on at once.
bool EndModalLoopsThen(std::function<void()> then);

}  // namespace zb::wm
