// Guarded regions and RaiseException. Filters of a software exception run where it was raised,
// innermost region first, as on the device, so one may continue execution; a processor fault
// has already left its frames when its region's filter is asked (see seh_signals.cpp), and a
// region that declines passes it to the enclosing one.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <ucontext.h>

#include "coredll/kernel/seh.h"
#include "device/device.h"

namespace zb::seh {

Frame*& Top() {
  static thread_local Frame* top = nullptr;
  return top;
}

void Unhandled(const EXCEPTION_RECORD& record, int signal) {
  // Written without the heap: whatever the exception left behind may include its locks.
  char line[96];
  const int n = std::snprintf(line, sizeof line, "Unhandled exception %X at %p\r\n",
                              static_cast<unsigned>(record.ExceptionCode), record.ExceptionAddress);
  if (n > 0) zb::device::DebugLog(std::string_view(line, static_cast<size_t>(n) < sizeof line ? n : sizeof line - 1));
  if (signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  std::abort();
}

namespace {

LONG AskFilter(Frame* frame) {
  EXCEPTION_POINTERS pointers{&frame->record, &frame->context};
  // An exception inside the filter belongs to the regions around this one.
  Frame* saved = Top();
  Top() = frame->outer;
  const LONG answer = frame->filter ? frame->filter(&pointers, frame->filterContext) : EXCEPTION_EXECUTE_HANDLER;
  Top() = saved;
  return answer;
}

// A fault landed in `frame`: its filter takes it or it moves on outward.
void SearchFromLanding(Frame* frame) {
  if (AskFilter(frame) == EXCEPTION_EXECUTE_HANDLER) return;
  Frame* outer = frame->outer;
  if (!outer) Unhandled(frame->record, 0);
  outer->record = frame->record;
  outer->context = frame->context;
  outer->fault = true;
  Top() = outer;
  siglongjmp(outer->landing, 1);
}

struct Pop {
  Frame* frame;
  ~Pop() { Top() = frame->outer; }
};

}  // namespace

}  // namespace zb::seh

using zb::seh::Frame;
using zb::seh::Top;

extern "C" BOOL TryExcept(PGUARDED_BODY body, void* bodyContext, PEXCEPTION_FILTER filter, void* filterContext,
                          DWORD* code) {
  zb::seh::PrepareThread();
  Frame frame;
  frame.outer = Top();
  frame.filter = filter;
  frame.filterContext = filterContext;
  zb::seh::Pop pop{&frame};  // also when a C++ exception passes through the body
  if (sigsetjmp(frame.landing, 1) == 0) {
    Top() = &frame;
    if (body) body(bodyContext);
    return TRUE;
  }
  Top() = frame.outer;
  if (frame.fault) {
    frame.fault = false;
    zb::seh::SearchFromLanding(&frame);
  }
  if (code) *code = frame.record.ExceptionCode;
  return FALSE;
}

extern "C" void RaiseException(DWORD code, DWORD flags, DWORD argumentCount, const ULONG_PTR* arguments) {
  EXCEPTION_RECORD record{};
  record.ExceptionCode = code;
  record.ExceptionFlags = flags & EXCEPTION_NONCONTINUABLE;
  record.ExceptionAddress = __builtin_return_address(0);
  if (argumentCount > EXCEPTION_MAXIMUM_PARAMETERS) argumentCount = EXCEPTION_MAXIMUM_PARAMETERS;
  record.NumberParameters = arguments ? argumentCount : 0;
  for (DWORD i = 0; i < record.NumberParameters; ++i) record.ExceptionInformation[i] = arguments[i];
  // getcontext leaves the registers it does not save (the flags among them) as they were: zeros,
  // not whatever the stack held.
  ucontext_t here{};
  getcontext(&here);
  CONTEXT context{};
  zb::seh::ContextFromHost(&here, &context);
  // The device reports the raise at the caller's return address.
  context.Pc = reinterpret_cast<ULONG_PTR>(record.ExceptionAddress);

  for (Frame* frame = Top(); frame; frame = frame->outer) {
    frame->record = record;
    frame->context = context;
    EXCEPTION_POINTERS pointers{&frame->record, &frame->context};
    Frame* saved = Top();
    Top() = frame->outer;
    const LONG answer = frame->filter ? frame->filter(&pointers, frame->filterContext) : EXCEPTION_EXECUTE_HANDLER;
    Top() = saved;
    if (answer == EXCEPTION_EXECUTE_HANDLER) {
      frame->fault = false;
      siglongjmp(frame->landing, 1);
    }
    if (answer == EXCEPTION_CONTINUE_EXECUTION && !(record.ExceptionFlags & EXCEPTION_NONCONTINUABLE)) return;
  }
  zb::seh::Unhandled(record, 0);
}
