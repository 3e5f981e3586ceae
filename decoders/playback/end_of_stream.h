// How a decode thread tells the main window that its stream ended: message 1123 posted to the
// record's host window, wParam 0 for a normal end, 1 when it ended early.
#pragma once
#include <windows.h>

#include "core/interface/input_source.h"

#define DECODER_END_OF_STREAM_MESSAGE (WM_USER + 99)

void PostEndOfStream(HWND window, int status);

// The end a decode thread reports once its source gave no more: 1 (early) when the source gave out
// before the length it told, as a card taken out, a file cut while it played or a body cut short
// leave it; 0 at its whole end, or where it tells no length.
int SourceEndStatus(InputSource* source);
// The same for a source that found nothing at `position` (where it stands, or was asked to go).
int SourceEndStatusAt(InputSource* source, DWORD position);
