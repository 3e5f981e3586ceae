// The end of a decode thread at a stop (see decode_stop.h).
#include "decode_stop.h"

#include <map>

#include "core/common/thread_end.h"

namespace {

// A thread a stop left stuck beyond reach, and what it used, let go once it is gone.
struct LeftThread {
  HANDLE thread = nullptr;
  const char16_t* decoder = nullptr;
  std::function<void()> release;
};

// One a decoder; only the interface thread stops and plays.
std::map<const DecModule*, LeftThread>& LeftThreads() {
  static std::map<const DecModule*, LeftThread> left;
  return left;
}

}  // namespace

bool DecodeThreadLeft(const DecModule& module) {
  auto found = LeftThreads().find(&module);
  if (found == LeftThreads().end()) return false;
  LeftThread& left = found->second;
  if (WaitForSingleObject(left.thread, 0) != WAIT_OBJECT_0) {
    WCHAR line[160];
    wsprintfW(line, u"%s: the last song's thread is still stuck; nothing plays until it is gone\r\n", left.decoder);
    OutputDebugStringW(line);
    return true;
  }
  CloseHandle(left.thread);
  const std::function<void()> release = std::move(left.release);
  LeftThreads().erase(found);
  if (release) release();
  return false;
}

bool EndDecodeThread(HANDLE* thread, InputSource* source, const DecModule& module, const char16_t* decoder,
                     std::function<void()> release) {
  if (!thread || !*thread) {
    if (DecodeThreadLeft(module)) return false;
    if (release) release();
    return true;
  }
  // The reads give up as at a close; the source stays whole until the thread is gone.
  if (source && source->Control) source->Control(source, INPUT_CONTROL_ABANDON, nullptr, 0, nullptr, 0);
  if (EndThreadWithin(*thread, kDecodeStopWaitMs, decoder)) {
    CloseHandle(*thread);
    *thread = nullptr;
    if (release) release();
    return true;
  }
  LeftThreads()[&module] = LeftThread{*thread, decoder, std::move(release)};
  *thread = nullptr;
  return false;
}
