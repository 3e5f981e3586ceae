// The input method manager of a device without an input method, which is what the host device
// is: no window has an input context, so opening, closing and the escapes change nothing and
// answer as failed, and releasing the missing context is harmless.
#include <imm.h>

extern "C" HIMC ImmGetContext(HWND) { return nullptr; }

extern "C" BOOL ImmReleaseContext(HWND, HIMC) { return TRUE; }

extern "C" BOOL ImmGetOpenStatus(HIMC) { return FALSE; }

extern "C" BOOL ImmSetOpenStatus(HIMC, BOOL) { return FALSE; }

extern "C" LRESULT ImmEscapeW(HKL, HIMC, UINT, LPVOID) { return 0; }
