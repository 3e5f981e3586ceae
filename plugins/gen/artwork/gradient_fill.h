// The rectangle gradients of the imaging service, painted straight into a DIB's memory.
#pragma once
#include <windows.h>

#include "plugins/gen/artwork/dib_memory.h"

// Mode 0 horizontal, 1 vertical, either with 0x1000000 to write the colours unblended. False for
// another mode, a vertex index past the array, or a rectangle reaching outside the DIB (those
// before it stay painted).
bool FillGradientRects(const DibMemory& dib, const TRIVERTEX* vertices, ULONG vertexCount, const GRADIENT_RECT* rects,
                       ULONG rectCount, ULONG mode);
