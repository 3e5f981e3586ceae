// The end of a decode thread at a stop (see decode_stop.h).
#include "decode_stop.h"

#include <chrono>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "core/common/thread_end.h"
#include "core/modules/stream_sources.h"

namespace {

// A thread a stop or an open left stuck beyond reach, and what it used, let go once it is gone.
struct LeftThread {
  HANDLE thread = nullptr;
  const char16_t* decoder = nullptr;
  InputSource* source = nullptr;
  std::function<void()> release;
};

// One a decoder; only the interface thread stops and plays.
std::map<const DecModule*, LeftThread>& LeftThreads() {
  static std::map<const DecModule*, LeftThread> left;
  return left;
}

// Taken shared by a decoder's thread's writes, and whole by its stop's close.
std::shared_timed_mutex& OutputGate(const DecModule& module) {
  static std::mutex lock;
  static std::map<const DecModule*, std::shared_timed_mutex> gates;
  const std::lock_guard hold(lock);
  return gates[&module];
}

// Lets go of what the left threads that are gone kept, whichever decoder left them.
void LetGoOfTheGone() {
  for (auto at = LeftThreads().begin(); at != LeftThreads().end();) {
    if (WaitForSingleObject(at->second.thread, 0) != WAIT_OBJECT_0) {
      ++at;
      continue;
    }
    LeftThread gone = std::move(at->second);
    at = LeftThreads().erase(at);
    CloseHandle(gone.thread);
    if (gone.release) gone.release();
    SourceLetGoByThread(gone.source);
  }
}

}  // namespace

DecodeOutputPass::DecodeOutputPass(const DecModule& module) : gate_(OutputGate(module)) { gate_.lock_shared(); }

DecodeOutputPass::~DecodeOutputPass() { gate_.unlock_shared(); }

void CloseDecodedOutput(const DecModule& module) {
  OutputModule* out = module.outModule;
  if (!out) return;
  // A write stuck inside the output itself holds the gate: the close then goes ahead past the
  // bound, or at once when the stop already left that thread after waiting for it.
  std::unique_lock gate(OutputGate(module), std::defer_lock);
  if (LeftThreads().count(&module)) {
    (void)gate.try_lock();
  } else {
    (void)gate.try_lock_for(std::chrono::milliseconds(kDecodeStopWaitMs));
  }
  out->Close();
}

bool DecodeThreadLeft(const DecModule& module) {
  LetGoOfTheGone();
  const auto found = LeftThreads().find(&module);
  if (found == LeftThreads().end()) return false;
  WCHAR line[160];
  wsprintfW(line, u"%s: the last song's thread is still stuck; nothing plays until it is gone\r\n", found->second.decoder);
  OutputDebugStringW(line);
  return true;
}

void ReleaseWhenGone(HANDLE thread, const DecModule& module, const char16_t* decoder, InputSource* source,
                     std::function<void()> release) {
  if (!thread) {
    if (release) release();
    return;
  }
  KeepSourceForThread(source);
  LeftThreads()[&module] = LeftThread{thread, decoder, source, std::move(release)};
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
  ReleaseWhenGone(gone ? nullptr : *thread, module, decoder, source, std::move(release));
  *thread = nullptr;
  return gone;
}
