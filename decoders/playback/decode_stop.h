// The end of a decode thread at a stop. Stop runs on the interface thread, and the decode thread
// may be waiting in a read that a stalled server never answers: the read is abandoned, so that it
// returns at once, and the wait for the thread has a bound (thread_end.h). A thread stuck beyond
// reach still uses the decoder's play state and the source it read: the decoder plays nothing
// more until it is gone, and only then lets go of what it used. Nor does it write to the output
// once it comes back: that was closed at the stop, or opened again for the next song.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <shared_mutex>

#include "core/interface/dec_module.h"
#include "core/interface/input_source.h"

// How long a stop waits for a thread whose read was abandoned: it looks at its stop flag within a
// poll of its waits; one still running after this is stuck where it cannot look.
constexpr DWORD kDecodeStopWaitMs = 2000;  // within a plain wait's bound (thread_end.h)

// Ends *thread, whose stop flag the caller has already raised: the flag first, so that a read the
// abandon cuts short is taken for the stop and never for the stream's end. Abandons `source`,
// waits, and ends a thread still there as the last resort (the layer ends it at its next wait or
// sleep, which every decode thread's poll reaches). Closes and clears the handle. `release` lets
// go of what the thread used (the source, its buffers): at once when the thread is gone or there
// was none, else once DecodeThreadLeft finds the stuck thread gone; while one is stuck, what a
// later stop would let go is still its own and stays. True when no thread is left.
bool EndDecodeThread(HANDLE* thread, InputSource* source, const DecModule& module, const char16_t* decoder,
                     std::function<void()> release);

// Lets go of what `thread` used by `release`: at once when there is no thread, else once
// DecodeThreadLeft finds it gone. The thread is stuck beyond reach; its handle becomes this rule's,
// and `source`, which it reads, stays whole until then though the core binds another item.
void ReleaseWhenGone(HANDLE thread, const DecModule& module, const char16_t* decoder, InputSource* source,
                     std::function<void()> release);

// Whether a thread that the module's last stop or open left stuck beyond reach is still there; a Play
// then fails, as a file that cannot be opened does, rather than take the play state and the
// source from under it. What any decoder's left threads kept is let go here once they are gone.
bool DecodeThreadLeft(const DecModule& module);

// A decode thread's hold of the output while it writes: the stop's close waits for a write under
// way (within a bound) and none begins after it, so a thread that comes back from a call that did
// not end (a sample plug-in's, say) finds its stop flag raised before it reaches the output. Each
// decoder has a gate of its own: a thread left stuck in the output's Write holds up no other
// decoder's stop.
class DecodeOutputPass {
 public:
  explicit DecodeOutputPass(const DecModule& module);
  ~DecodeOutputPass();
  DecodeOutputPass(const DecodeOutputPass&) = delete;
  DecodeOutputPass& operator=(const DecodeOutputPass&) = delete;

 private:
  std::shared_timed_mutex& gate_;
};

// The decode thread's write of PCM to `out`, unless its stop flag is raised: the bytes the output
// took, or all of them when they went nowhere.
template <class Flag>
int WriteDecodedPcm(const DecModule& module, OutputModule* out, const std::atomic<Flag>& stopped, void* data,
                    int bytes) {
  const DecodeOutputPass pass(module);
  return !out || stopped.load() ? bytes : out->Write(data, bytes);
}

// The stop's close of the module's output, once the decode thread's stop flag is raised. A thread
// the stop left stuck had its bound already: a write it is stuck in is not waited for again.
void CloseDecodedOutput(const DecModule& module);
