// The end-of-stream report of the decode threads.
#include "end_of_stream.h"

void PostEndOfStream(HWND window, int status) {
  PostMessageW(window, DECODER_END_OF_STREAM_MESSAGE, static_cast<WPARAM>(status), 0);
}

int SourceEndStatusAt(InputSource* source, DWORD position) {
  const DWORD length = source->GetLength(source);
  if (length == 0 || length == 0xFFFFFFFFu) return 0;  // a live stream answers 0xFFFFFFFF
  return position < length ? 1 : 0;
}

int SourceEndStatus(InputSource* source) { return SourceEndStatusAt(source, static_cast<DWORD>(source->Tell(source))); }
