// The answering open and the answering run beneath it (see answering_open.h).
#include "core/common/answering_open.h"

namespace {

// Abandoned work's reads give up within a step of their waits; a thread still there after
// this is stuck where it cannot look, and is ended (the last resort: the layer ends a thread at
// its next wait, so a thread stuck on a lock would keep this wait as long as the lock).
constexpr DWORD kAbandonedWaitMs = 5000;

// A line of the debug output about the wait: who waited, then what happened.
void Say(const char16_t* who, const char16_t* what) {
  WCHAR line[192];
  wsprintfW(line, u"%s: %s\r\n", who, what);
  OutputDebugStringW(line);
}

DWORD WINAPI WorkThread(LPVOID parameter) {
  (*static_cast<const std::function<void()>*>(parameter))();
  return 0;
}

}  // namespace

AnswerEnd RunAnswering(const std::function<void()>& work, const std::function<void()>& abandon, const char16_t* who,
                       const char16_t* what) {
  HANDLE thread = CreateThread(nullptr, 0, WorkThread, const_cast<std::function<void()>*>(&work), 0, nullptr);
  if (!thread) {
    Say(who, u"no thread to wait for the server on");
    return AnswerEnd::kBound;
  }
  const AnswerEnd end = WaitAnswering(thread, kStreamOpenBoundMs);
  if (end != AnswerEnd::kSignalled) {
    if (end == AnswerEnd::kBound) {
      WCHAR why[96];
      wsprintfW(why, u"the server gave no %s within %u s", what, static_cast<unsigned>(kStreamOpenBoundMs / 1000));
      Say(who, why);
    }
    if (abandon) abandon();
    if (WaitForSingleObject(thread, kAbandonedWaitMs) != WAIT_OBJECT_0) {
      Say(who, u"the work did not give up and is ended");
      TerminateThread(thread, 0);
      // Ended at its next wait; what it uses goes only once it is gone.
      WaitForSingleObject(thread, INFINITE);
    }
  }
  CloseHandle(thread);
  return end;
}

AnswerEnd OpenAnswering(InputSource* source, const std::function<void()>& open, const char16_t* decoder,
                        const char16_t* what) {
  const auto abandon = [source] {
    if (source && source->Control) source->Control(source, INPUT_CONTROL_ABANDON, nullptr, 0, nullptr, 0);
  };
  return RunAnswering(open, abandon, decoder, what);
}
