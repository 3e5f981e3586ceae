// The answering open and the answering run beneath it (see answering_open.h).
#include "core/common/answering_open.h"

#include <memory>

#include "core/common/sharing_thread.h"
#include "core/common/thread_end.h"

namespace {

// A line of the debug output about the wait: who waited, then what happened.
void Say(const char16_t* who, const char16_t* what) {
  WCHAR line[192];
  wsprintfW(line, u"%s: %s\r\n", who, what);
  OutputDebugStringW(line);
}

void Run(std::function<void()>& work) { work(); }

}  // namespace

AnswerEnd RunAnswering(std::function<void()> work, std::function<void()> abandon, const char16_t* who,
                       const char16_t* what, HANDLE* left) {
  if (left) *left = nullptr;
  HANDLE thread = CreateSharingThread(std::make_shared<std::function<void()>>(std::move(work)), Run);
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
    // A thread still there after its end keeps its work and what that holds; the caller goes on.
    if (!EndThreadWithin(thread, kAbandonedWaitMs, who) && left) {
      *left = thread;
      return end;
    }
  }
  CloseHandle(thread);
  return end;
}

AnswerEnd OpenAnswering(InputSource* source, std::function<void()> open, const char16_t* decoder, const char16_t* what,
                        HANDLE* left) {
  const auto abandon = [source] {
    if (source && source->Control) source->Control(source, INPUT_CONTROL_ABANDON, nullptr, 0, nullptr, 0);
  };
  return RunAnswering(std::move(open), abandon, decoder, what, left);
}
