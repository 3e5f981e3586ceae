// Pictures smaller than the size a thumbnail is asked for (see artwork_enlarge.cpp).
#pragma once
#include <windows.h>

// The bitmap stretched to fill width x height as far as its shape allows, when it is smaller on
// both sides; a new bitmap (the old one deleted), or the bitmap itself when it fits already or
// cannot be stretched.
HBITMAP EnlargeToFit(HBITMAP bitmap, int width, int height);
