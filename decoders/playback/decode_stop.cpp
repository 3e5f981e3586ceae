// The end of a decode thread at a stop (see decode_stop.h).
#include "decode_stop.h"

#include <chrono>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "core/common/thread_end.h"

namespace {

// A thread a stop or an open left stuck beyond reach, and what it used, let go once it is gone.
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

// Taken shared by the decode threads' writes, and whole by the stops' closes.
std::shared_timed_mutex& OutputGate() {
  static std::shared_timed_mutex gate;
  return gate;
}

}  // namespace

DecodeOutputPass::DecodeOutputPass() { OutputGate().lock_shared(); }

DecodeOutputPass::~DecodeOutputPass() { OutputGate().unlock_shared(); }

void CloseDecodedOutput(OutputModule* out) {
  if (!out) return;
  // A write stuck inside the output itself holds the gate: the close then goes ahead past the bound.
  std::unique_lock gate(OutputGate(), std::defer_lock);
  (void)gate.try_lock_for(std::chrono::milliseconds(kDecodeStopWaitMs));
  out->Close();
}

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

void ReleaseWhenGone(HANDLE thread, const DecModule& module, const char16_t* decoder, std::function<void()> release) {
  if (!thread) {
    if (release) release();
    return;
  }
  LeftThreads()[&module] = LeftThread{thread, decoder, std::move(release)};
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
  const bool gone = EndThreadWithin(*thread, kDecodeStopWaitMs, decoder);
  if (gone) CloseHandle(*thread);
  ReleaseWhenGone(gone ? nullptr : *thread, module, decoder, std::move(release));
  *thread = nullptr;
  return gone;
}
