// The input method manager: the input context of a window, opening and closing the input method,
// and its escapes (the input mode). A device without an input method has no contexts.
#pragma once
#include "windows.h"

DECLARE_HANDLE(HIMC);
DECLARE_HANDLE(HKL);

extern "C" {

HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
BOOL ImmGetOpenStatus(HIMC context);
BOOL ImmSetOpenStatus(HIMC context, BOOL open);
LRESULT ImmEscapeW(HKL layout, HIMC context, UINT escape, LPVOID data);

}  // extern "C"
