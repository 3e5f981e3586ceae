// The core's own stream sources and the copies it binds. "rtsp://" and "mms://" go to a
// pass-through source (the decoder opens the URL itself) and a missing path to an empty source.
// A registered source record is never opened: whoever reads takes a copy, inits it, opens and
// closes it, and releases it; CSourceCopy keeps that pairing. A copy a thread stuck beyond reach
// still reads (a decoder's stop or open had to leave it, decode_stop.h) stays whole for it: its
// holder takes a copy of its own, and the kept one is released once the thread lets go of it.
#pragma once
#include <windows.h>

#include "core/interface/input_source.h"

InputSource* NetworkPassThroughSource();
InputSource* EmptySource();

class CSourceCopy {
 public:
  CSourceCopy() = default;
  ~CSourceCopy() { Reset(nullptr); }
  CSourceCopy(const CSourceCopy&) = delete;
  CSourceCopy& operator=(const CSourceCopy&) = delete;

  // Releases the copy held (or leaves it to the thread that keeps it) and takes a fresh,
  // initialised copy of `record` (none for null, or when there is no room for one).
  void Reset(const InputSource* record, DWORD openFlags = 0);
  // The copy, or null when there is none.
  InputSource* get() { return copy_; }

 private:
  InputSource* copy_ = nullptr;
};

// Keeps `source` whole for a thread stuck beyond reach that reads it: the CSourceCopy holding it
// neither releases nor reuses it. A source that is no CSourceCopy's is its owner's as before.
void KeepSourceForThread(InputSource* source);
// The thread is gone: a kept copy its holder has let go of meanwhile is released now.
void SourceLetGoByThread(InputSource* source);
