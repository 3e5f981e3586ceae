// The answering open and the answering run beneath it (see answering_open.h).
#include "core/common/answering_open.h"

#include "core/common/thread_end.h"

namespace {

// Abandoned work's reads give up within a step of their waits; a thread still there after
// this is stuck where it cannot look, and is ended (thread_end.h).
constexpr DWORD kAbandonedWaitMs = 3000;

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
    // What the work uses goes only once it is gone. It reads its caller's frame, which cannot
    // be left to it: work that neither gave up nor ended at a wait (a spin, a host call that
    // never returns) is a fault of its own, and the caller stays with it.
    if (!EndThreadWithin(thread, kAbandonedWaitMs, who)) WaitForSingleObject(thread, INFINITE);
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
