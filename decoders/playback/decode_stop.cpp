// The end of a decode thread at a stop (see decode_stop.h).
#include "decode_stop.h"

namespace {

constexpr DWORD kDecodeEndedWaitMs = 1000;  // for an ended thread to be gone (ended at its next wait)

void SayOfDecodeStop(const char16_t* decoder, const char16_t* what) {
  WCHAR line[160];
  wsprintfW(line, u"%s: %s\r\n", decoder, what);
  OutputDebugStringW(line);
}

}  // namespace

void EndDecodeThread(HANDLE* thread, InputSource* source, const char16_t* decoder) {
  if (!thread || !*thread) return;
  // The reads give up as at a close; the source stays whole until the thread is gone.
  if (source && source->Control) source->Control(source, INPUT_CONTROL_ABANDON, nullptr, 0, nullptr, 0);
  if (WaitForSingleObject(*thread, kDecodeStopWaitMs) != WAIT_OBJECT_0) {
    SayOfDecodeStop(decoder, u"the decode thread did not stop and is ended");
    TerminateThread(*thread, 0);
    if (WaitForSingleObject(*thread, kDecodeEndedWaitMs) != WAIT_OBJECT_0)
      SayOfDecodeStop(decoder, u"the ended decode thread is still there");
  }
  CloseHandle(*thread);
  *thread = nullptr;
}
