// The effects' colours in fixed point (1.0 = 16383, a hue circle of 16383 units): HSL to RGB and
// the 256-entry palette that runs from black through one hue to white, rebuilt every 30 frames.
#pragma once
#include <windows.h>

// `hsl`: lightness in bits 0..7, saturation in bits 8..15, hue in the upper 16 bits (a full turn).
COLORREF HslToRgb(DWORD hsl);
// Each channel weighted from `a` (weight 0) to `b` (weight 256).
COLORREF BlendColour(COLORREF a, COLORREF b, int weight);
// The palette's entries for frame `frame`: black to the frame's hue (0..215), on to white.
void EffectPaletteEntries(unsigned frame, PALETTEENTRY (&entries)[256]);
// Whether frame `frame` turns the palette (or none was made yet).
inline bool EffectPaletteDue(unsigned frame, bool havePalette) { return !havePalette || frame % 30 == 0; }
