// The time line's text: minutes and seconds of the position, or of the time left when the
// remaining-time toggle is on and the item has a length (a stream has none); empty when the
// player gives no time.
#pragma once
#include <windows.h>

void FormatPlayTime(LRESULT positionMs, LRESULT lengthMs, bool remaining, WCHAR* out, size_t chars);
