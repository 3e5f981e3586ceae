// The prebuffer: what the runtime writes while the player is paused (it opened its device during
// the pause, or keeps writing until the control pauses) is kept, processed, and goes to the
// output ahead of the first write after the player resumes. It grows a second at a time; a
// prebuffer that cannot grow drops the buffer rather than the frames it holds.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "wm_decoder.h"
#include "wm_runtime_hooks.h"

namespace {

std::mutex g_lock;  // the block and its counts: written by the runtime, freed by Stop
std::unique_ptr<char[]> g_data;
size_t g_bytes = 0, g_capacity = 0;
std::atomic<bool> g_prebuffering{false};

// The old block stays when the bigger one cannot be had.
void Grow(size_t capacity) {
  std::unique_ptr<char[]> bigger(new (std::nothrow) char[capacity]);
  if (!bigger) return;
  if (g_bytes) std::memcpy(bigger.get(), g_data.get(), g_bytes);
  g_data = std::move(bigger);
  g_capacity = capacity;
}

// The bytes the frames can take up once processed.
size_t Needed(DWORD frames, DWORD piece, DWORD frame) {
  if (!piece) return size_t(frames) * frame;
  const DWORD whole = frames / piece, rest = frames % piece;
  return (size_t(whole) * GrownFrames(piece) + (rest ? GrownFrames(rest) : 0)) * frame;
}

}  // namespace

bool Prebuffering() { return g_prebuffering; }
void StartPrebuffering() { g_prebuffering = true; }
void ClearPrebuffering() { g_prebuffering = false; }

void FreePrebuffer() {
  std::lock_guard held(g_lock);
  g_prebuffering = false;
  g_data.reset();
  g_bytes = g_capacity = 0;
}

bool KeepInPrebuffer(const char* data, DWORD frames, DWORD piece) {
  const WmState& s = WmModuleState();
  const DWORD frame = FrameBytes(s);
  if (!frame || !frames) return true;
  std::lock_guard held(g_lock);
  const size_t needed = Needed(frames, piece, frame);
  const DWORD second = s.sampleRate ? s.sampleRate : 8000;
  if (g_capacity - g_bytes < needed) Grow(g_bytes + needed + size_t(second) * frame);
  if (g_capacity - g_bytes < needed) return false;
  if (!piece) {
    std::memcpy(g_data.get() + g_bytes, data, needed);
    g_bytes += needed;
    return true;
  }
  // Each piece is processed where it lies in the prebuffer; it never runs past the block.
  for (DWORD done = 0; done < frames;) {
    const DWORD count = std::min(piece, frames - done);
    const DWORD left = DWORD((g_capacity - g_bytes) / frame);
    if (left < count) return false;
    char* at = g_data.get() + g_bytes;
    std::memcpy(at, data + size_t(done) * frame, size_t(count) * frame);
    g_bytes += size_t(ProcessInPlace(at, count, std::min(GrownFrames(count), left))) * frame;
    done += count;
  }
  return true;
}

void DrainPrebuffer() {
  std::lock_guard held(g_lock);
  if (!g_bytes) return;
  WriteToOutput(g_data.get(), DWORD(g_bytes), 0);
  g_bytes = 0;
}
