// The end of a decode thread at a stop (see decode_stop.h).
#include "decode_stop.h"

#include "core/common/thread_end.h"

bool EndDecodeThread(HANDLE* thread, InputSource* source, const char16_t* decoder) {
  if (!thread || !*thread) return true;
  // The reads give up as at a close; the source stays whole until the thread is gone.
  if (source && source->Control) source->Control(source, INPUT_CONTROL_ABANDON, nullptr, 0, nullptr, 0);
  const bool gone = EndThreadWithin(*thread, kDecodeStopWaitMs, decoder);
  CloseHandle(*thread);
  *thread = nullptr;
  return gone;
}
