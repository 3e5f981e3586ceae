// Between the guarded regions and the signal handler: each thread's chain of regions, innermost
// first, and the filling of a context from the host's saved registers.
#pragma once
#include <csetjmp>
#include <windows.h>
#include <winbase_except.h>

namespace zb::seh {

struct Frame {
  sigjmp_buf landing;
  Frame* outer = nullptr;
  PEXCEPTION_FILTER filter = nullptr;
  void* filterContext = nullptr;
  EXCEPTION_RECORD record{};
  CONTEXT context{};
  bool fault = false;  // a processor fault: its filter is asked at the landing
};

// The calling thread's innermost region, null outside any.
Frame*& Top();

// Puts the fault handlers in place (once) and gives the calling thread a stack of its own for
// them, so that a fault on an exhausted stack is caught as well.
void PrepareThread();

// The host registers of a ucontext_t, under the device's names.
void ContextFromHost(const void* ucontext, CONTEXT* context);

// No region took it: what the device does with an unhandled exception, ending the process.
[[noreturn]] void Unhandled(const EXCEPTION_RECORD& record, int signal);

}  // namespace zb::seh
