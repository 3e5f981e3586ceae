// The answering open (see answering_open.h).
#include "core/common/answering_open.h"

namespace {

// An abandoned source's reads give up within a step of their waits; a thread still there after
// this is stuck where it cannot look, and is ended (the last resort: the layer ends a thread at
// its next wait, so a thread stuck on a lock would keep this wait as long as the lock).
constexpr DWORD kAbandonedWaitMs = 5000;

// A line of the debug output about the open: the decoder's name, then what happened.
void Say(const char16_t* decoder, const char16_t* what) {
  WCHAR line[192];
  wsprintfW(line, u"%s: %s\r\n", decoder, what);
  OutputDebugStringW(line);
}

DWORD WINAPI OpenThread(LPVOID parameter) {
  (*static_cast<const std::function<void()>*>(parameter))();
  return 0;
}

}  // namespace

AnswerEnd OpenAnswering(InputSource* source, const std::function<void()>& open, const char16_t* decoder,
                        const char16_t* what) {
  HANDLE thread = CreateThread(nullptr, 0, OpenThread, const_cast<std::function<void()>*>(&open), 0, nullptr);
  if (!thread) {
    Say(decoder, u"no thread for the stream's open");
    return AnswerEnd::kBound;
  }
  const AnswerEnd end = WaitAnswering(thread, kStreamOpenBoundMs);
  if (end != AnswerEnd::kSignalled) {
    if (end == AnswerEnd::kBound) {
      WCHAR why[96];
      wsprintfW(why, u"the stream gave no %s within %u s", what, static_cast<unsigned>(kStreamOpenBoundMs / 1000));
      Say(decoder, why);
    }
    if (source && source->Control) source->Control(source, INPUT_CONTROL_ABANDON, nullptr, 0, nullptr, 0);
    if (WaitForSingleObject(thread, kAbandonedWaitMs) != WAIT_OBJECT_0) {
      Say(decoder, u"the stream's open did not give up and is ended");
      TerminateThread(thread, 0);
      // Ended at its next wait; what it reads goes only once it is gone.
      WaitForSingleObject(thread, INFINITE);
    }
  }
  CloseHandle(thread);
  return end;
}
