// A program of the device that calls, as any program could, every name of the layer's libraries
// that takes a process, a thread, a kernel object, a window or the device's clock, each with the
// values of another running program: its id and start time, its threads, its process record,
// the kernel table's slots, its windows. For the tests that the other program lives on whatever
// values a program passes. Its tables are grouped by library.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "device/kernel_objects.h"

namespace zb::sweep {

// What the sweep knows of the other program.
struct Other {
  int32_t pid = 0;
  uint64_t startTime = 0;
  std::vector<int32_t> threads;  // its main thread first
  std::vector<HWND> windows;     // every window of it, top-level ones first
  HWND main = nullptr;           // its first shown top-level window
  kernel::ObjectRef record;      // its process record, opened as OpenProcess does
};

struct Call {
  const char* name;
  std::function<void(const Other&)> call;
  bool wakes = false;  // wakes the other's threads as a post to them does: left out of the repeats
};

// A call made once on each window of the other program.
template <class F>
Call ForEachWindow(const char* name, F f) {
  return {name, [f](const Other& o) {
            for (HWND w : o.windows) f(o, w);
          }};
}

// The names of libzbdevice and libcoredll: none of them sends the other program anything, so
// the test may have them called again and again to see what they cost it.
std::vector<Call> KernelCalls();
std::vector<Call> CoreCalls();
// The names of libgwes, libaygshell, libcommctrl and libmmsystem.
std::vector<Call> WindowCalls();
std::vector<Call> ShellCalls();

// A dialog template of no items: the header, then no menu, the default class and no caption; and
// a dialog procedure that handles only its cancel, which ends it.
struct alignas(4) EmptyDialog {
  DLGTEMPLATE head{WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 0, 80, 40};
  WORD menu = 0, cls = 0, title = 0, pad = 0;
};
INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);

// Runs `modal` (a box, dialog, sheet or menu of this program over the other's window) while this
// program's own shown windows are told to close, so that it returns.
void WhileClosingOwnBoxes(const std::function<void()>& modal);

// Handle values as the layer gives them out in any process (the other's, as guessed) and the
// kernel table's slot references of the first generations, on the device's segment.
std::vector<HANDLE> GuessedHandles();
std::vector<kernel::ObjectRef> GuessedReferences(kernel::Segment* segment);

}  // namespace zb::sweep
