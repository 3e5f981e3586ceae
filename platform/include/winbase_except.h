// Structured exceptions: the exception record, the processor context, RaiseException and the
// guarded region that stands in for __try/__except. A region's filter sees every exception raised
// in its body, software ones and processor faults alike, and decides whether the region takes it.
// The few places that guard include it after <windows.h>.
#pragma once
#include "windef.h"

#define EXCEPTION_MAXIMUM_PARAMETERS 15
#define EXCEPTION_NONCONTINUABLE 0x1

#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0
#define EXCEPTION_CONTINUE_EXECUTION (-1)

#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002UL
#define EXCEPTION_ACCESS_VIOLATION 0xC0000005UL
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006UL
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001DUL
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008EUL
#define EXCEPTION_FLT_INEXACT_RESULT 0xC000008FUL
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090UL
#define EXCEPTION_FLT_OVERFLOW 0xC0000091UL
#define EXCEPTION_FLT_UNDERFLOW 0xC0000093UL
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094UL
#define EXCEPTION_INT_OVERFLOW 0xC0000095UL
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDUL

typedef struct _EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  struct _EXCEPTION_RECORD* ExceptionRecord;
  PVOID ExceptionAddress;
  DWORD NumberParameters;
  // An access violation gives 0 (read) or 1 (write), then the address it touched.
  ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
} EXCEPTION_RECORD, *PEXCEPTION_RECORD;

#define CONTEXT_CONTROL 0x1
#define CONTEXT_INTEGER 0x2
#define CONTEXT_FULL (CONTEXT_CONTROL | CONTEXT_INTEGER)

// The device's register names, holding the registers of the processor the code runs on, each
// full width. On x86-64: R0..R12 are rax, rbx, rcx, rdx, rsi, rdi, rbp, r8..r13; Sp rsp, Pc rip,
// Psr the flags, and Lr 0, as that processor keeps return addresses on the stack. On AArch64:
// R0..R12 are x0..x12, Sp, Lr (x30), Pc and Psr (pstate) themselves.
typedef struct _CONTEXT {
  DWORD ContextFlags;
  ULONG_PTR R0, R1, R2, R3, R4, R5, R6, R7, R8, R9, R10, R11, R12;
  ULONG_PTR Sp;
  ULONG_PTR Lr;
  ULONG_PTR Pc;
  ULONG_PTR Psr;
} CONTEXT, *PCONTEXT;

typedef struct _EXCEPTION_POINTERS {
  PEXCEPTION_RECORD ExceptionRecord;
  PCONTEXT ContextRecord;
} EXCEPTION_POINTERS, *PEXCEPTION_POINTERS, *LPEXCEPTION_POINTERS;

// A region's filter: EXCEPTION_EXECUTE_HANDLER takes the exception (the body is left where it
// was), EXCEPTION_CONTINUE_SEARCH leaves it to the enclosing region, EXCEPTION_CONTINUE_EXECUTION
// returns from RaiseException (a processor fault cannot be resumed: it goes on searching).
typedef LONG (*PEXCEPTION_FILTER)(EXCEPTION_POINTERS* pointers, void* context);
typedef void (*PGUARDED_BODY)(void* context);

extern "C" {

// Raises a software exception; returns only when a filter continues execution.
void RaiseException(DWORD code, DWORD flags, DWORD argumentCount, const ULONG_PTR* arguments);

// Runs body(bodyContext) as a guarded region. TRUE when the body returned; FALSE when the
// region's filter took an exception, whose code goes to *code when given. An exception that no
// region takes ends the process, as an unhandled one does on the device.
BOOL TryExcept(PGUARDED_BODY body, void* bodyContext, PEXCEPTION_FILTER filter, void* filterContext, DWORD* code);

}  // extern "C"

#ifdef __cplusplus
// The same with callables: GuardedRegion([&] { ... }, [&](EXCEPTION_POINTERS* p) { return ...; }).
template <class Body, class Filter>
BOOL GuardedRegion(Body&& body, Filter&& filter, DWORD* code = nullptr) {
  return TryExcept([](void* b) { (*static_cast<Body*>(b))(); }, &body,
                   [](EXCEPTION_POINTERS* p, void* f) { return static_cast<LONG>((*static_cast<Filter*>(f))(p)); },
                   &filter, code);
}
#endif
