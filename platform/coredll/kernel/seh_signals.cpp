// Processor faults as structured exceptions. SIGSEGV, SIGBUS, SIGFPE and SIGILL reach one
// handler, on a stack of the thread's own; inside a guarded region it fills the innermost
// region's record and context from the host's registers and jumps to the region, where the
// filter runs outside the signal. Outside any region the fault goes where it went before.
#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <ucontext.h>

#include "coredll/kernel/seh.h"
#include "device/device.h"

namespace zb::seh {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kAltStackBytes = 64 * 1024;

struct sigaction g_previous[NSIG];

DWORD CodeOf(int signal, int code) {
  switch (signal) {
    case SIGSEGV:
      return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS:
      return code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGILL:
      return EXCEPTION_ILLEGAL_INSTRUCTION;
    default:
      break;
  }
  switch (code) {
    case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
    case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
    case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
    case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
    case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
    case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
    default: return EXCEPTION_FLT_INVALID_OPERATION;
  }
}

// Whether the faulting access wrote (x86-64 says so in the page-fault error code).
ULONG_PTR WasWrite(const ucontext_t* uc) {
#if defined(__x86_64__)
  return (uc->uc_mcontext.gregs[REG_ERR] & 2) ? 1 : 0;
#else
  (void)uc;
  return 0;
#endif
}

// Hands the fault to the previous owner of the signal: its handler, or the default action
// once this handler returns and the instruction faults again.
void PassOn(int signal, siginfo_t* info, void* uc) {
  const struct sigaction& previous = g_previous[signal];
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) return previous.sa_sigaction(signal, info, uc);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    return previous.sa_handler(signal);
  }
  struct sigaction fallback{};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
}

void OnFault(int signal, siginfo_t* info, void* raw) {
  Frame* frame = Top();
  if (!frame) return PassOn(signal, info, raw);
  auto* uc = static_cast<ucontext_t*>(raw);
  EXCEPTION_RECORD& record = frame->record;
  record = EXCEPTION_RECORD{};
  record.ExceptionCode = CodeOf(signal, info->si_code);
  record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  ContextFromHost(uc, &frame->context);
  record.ExceptionAddress = reinterpret_cast<PVOID>(frame->context.Pc);
  if (signal == SIGSEGV || signal == SIGBUS) {
    record.NumberParameters = 2;
    record.ExceptionInformation[0] = signal == SIGSEGV ? WasWrite(uc) : 0;
    record.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info->si_addr);
  }
  frame->fault = true;
  siglongjmp(frame->landing, 1);
}

void InstallHandlers() {
  for (int signal : kSignals) {
    struct sigaction action{};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &g_previous[signal]);
  }
}

// The thread's own signal stack, given back when the thread ends.
struct AltStack {
  void* memory = nullptr;
  ~AltStack() {
    if (!memory) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(memory, kAltStackBytes);
  }
  void Ensure() {
    if (memory) return;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;  // one is there already
    void* block = mmap(nullptr, kAltStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = block;
    stack.ss_size = kAltStackBytes;
    if (sigaltstack(&stack, nullptr) != 0) {
      munmap(block, kAltStackBytes);
      return;
    }
    memory = block;
  }
};

}  // namespace

void PrepareThread() {
  static std::once_flag once;
  std::call_once(once, InstallHandlers);
  static thread_local AltStack stack;
  stack.Ensure();
  Top();  // the thread's slot exists before a signal needs it
  device::PrepareDebugLog();
}

void ContextFromHost(const void* raw, CONTEXT* context) {
  const auto* uc = static_cast<const ucontext_t*>(raw);
  *context = CONTEXT{};
  context->ContextFlags = CONTEXT_FULL;
#if defined(__x86_64__)
  const greg_t* r = uc->uc_mcontext.gregs;
  const greg_t order[] = {r[REG_RAX], r[REG_RBX], r[REG_RCX], r[REG_RDX], r[REG_RSI], r[REG_RDI], r[REG_RBP],
                          r[REG_R8],  r[REG_R9],  r[REG_R10], r[REG_R11], r[REG_R12], r[REG_R13]};
  ULONG_PTR* out[] = {&context->R0, &context->R1, &context->R2, &context->R3,  &context->R4,
                      &context->R5, &context->R6, &context->R7, &context->R8,  &context->R9,
                      &context->R10, &context->R11, &context->R12};
  for (size_t i = 0; i < 13; ++i) *out[i] = static_cast<ULONG_PTR>(order[i]);
  context->Sp = static_cast<ULONG_PTR>(r[REG_RSP]);
  context->Pc = static_cast<ULONG_PTR>(r[REG_RIP]);
  context->Psr = static_cast<ULONG_PTR>(r[REG_EFL]);
#elif defined(__aarch64__)
  const auto& m = uc->uc_mcontext;
  ULONG_PTR* out[] = {&context->R0, &context->R1, &context->R2, &context->R3,  &context->R4,
                      &context->R5, &context->R6, &context->R7, &context->R8,  &context->R9,
                      &context->R10, &context->R11, &context->R12};
  for (size_t i = 0; i < 13; ++i) *out[i] = m.regs[i];
  context->Sp = m.sp;
  context->Lr = m.regs[30];
  context->Pc = m.pc;
  context->Psr = m.pstate;
#else
  (void)uc;
#endif
}

}  // namespace zb::seh
