// The playlist's list window around the large visualisation: hidden or shown, or laid out beside it.
#pragma once
#include <windows.h>

// A copy of A cut at the side where it reaches furthest beyond B (extend: a negative right
// margin widens it back); 0 with an empty result or without B (out = A then).
int SubtractRectSide(RECT* out, const RECT* a, const RECT* b, BOOL extend);
