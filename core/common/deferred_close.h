// The program's close frees the core, the main window and with them whatever the code beneath it
// on the interface thread still holds. So it runs only with nothing beneath it: asked inside a
// step of the program's loop (a message it dispatches, a call it runs) or inside a wait that
// answers other programs, it is kept, every such wait ends at it, and the loop carries it out as
// soon as the step is over.
#pragma once
#include <windows.h>

// Something the interface thread is in the middle of, for its lifetime: a step of the program's
// loop (with the message it dispatches, if any) or a wait that takes messages.
class InterfaceStep {
 public:
  explicit InterfaceStep(const MSG* dispatched = nullptr);
  ~InterfaceStep();
  InterfaceStep(const InterfaceStep&) = delete;
  InterfaceStep& operator=(const InterfaceStep&) = delete;
};

// The window whose WM_CLOSE closes the program (its main window); null when it is gone.
void SetClosingWindow(HWND window);

// Asked by the closing window's WM_CLOSE handler: true when the close may run now (the handler
// then holds an InterfaceStep while it runs, so that a close asked inside it is kept); false when
// it was kept for the loop. `kind` is the message's wParam: an Exit (1) kept stays one.
bool CloseRunsHere(HWND window, WPARAM kind);

// Whether a close waits for the loop; a wait that answers other programs ends at it.
bool CloseWaitsForLoop();

// Inside a wait: a close posted to the closing window is taken now, as a sent one is, so that it
// is kept (or refused by the window) and the wait ends at it; the true ones.
bool TakePostedClose();

// Between the steps of the program's loop: a kept close is carried out.
void CarryOutWaitingClose();
