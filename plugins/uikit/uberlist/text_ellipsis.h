// One line of text drawn within its rectangle, cut with "..." when it is wider than the
// rectangle (left-aligned text only; centred and right-aligned text is cut without dots).
#pragma once
#include <windows.h>

// `length` -1 draws up to the terminator. Answers what the final DrawTextW answers.
int DrawTextEllipsis(HDC dc, LPCWSTR text, int length, const RECT* rect, UINT format);
