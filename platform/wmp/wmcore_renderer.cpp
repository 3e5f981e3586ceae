// The runtime's renderer: a pool of sound buffers written through the runtime's waveOut
// imports, returned by the device's callback. The pool grows while the device keeps buffers
// (an emulated device may hold several before it returns one), up to a fixed bound.
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "wmcore.h"
#include "wmcore_imports.h"

namespace {
// The most bytes one write can carry. WmcRender splits larger data into pieces of this size,
// trimmed to whole frames.
constexpr DWORD kBufferBytes = 16384;
constexpr size_t kMaxBuffers = 32;
constexpr DWORD kWaitStepMs = 20;
// With kWaitStepMs this allows at most 500 waits of 20 ms for a free buffer.
constexpr DWORD kFreeBufferLimitMs = 10000;  // a device that returns nothing for this long is stuck

// One pool entry. header.dwUser points back to the entry so the callback can clear `busy` when the
// device returns the header.
struct Buffer {
  WAVEHDR header{};
  std::unique_ptr<char[]> data;
  std::atomic<bool> busy{false};
};
}  // namespace

struct WmcRenderer {
  HWAVEOUT device = nullptr;
  DWORD blockAlign = 1;
  std::vector<std::unique_ptr<Buffer>> pool;
  std::mutex lock;  // the pool's vector; the buffers' busy flags are atomic
  // Auto-reset event set on every returned buffer; waiters wake and then recheck the pool
  // themselves.
  HANDLE returned = nullptr;
};

namespace {

// Runs on the device's callback thread and touches only the atomic flag and the event, never the
// pool vector, so it takes no lock.
void CALLBACK DeviceCallback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  if (message != WOM_DONE) return;
  auto* r = reinterpret_cast<WmcRenderer*>(instance);
  auto* header = reinterpret_cast<WAVEHDR*>(param1);
  if (header && header->dwUser) reinterpret_cast<Buffer*>(header->dwUser)->busy = false;
  SetEvent(r->returned);
}

// Reuses the first idle buffer, else adds one while fewer than 32 exist. Entries are held by
// unique_ptr, so their headers keep their addresses when the vector grows. nullptr means full or
// out of memory, and the caller then waits.
Buffer* FreeBuffer(WmcRenderer& r) {
  std::lock_guard held(r.lock);
  for (auto& b : r.pool)
    if (!b->busy) return b.get();
  if (r.pool.size() >= kMaxBuffers) return nullptr;
  auto b = std::make_unique<Buffer>();
  b->data.reset(new (std::nothrow) char[kBufferBytes]);
  if (!b->data) return nullptr;
  b->header.lpData = b->data.get();
  b->header.dwUser = reinterpret_cast<DWORD_PTR>(b.get());
  r.pool.push_back(std::move(b));
  return r.pool.back().get();
}

bool AnyBusy(WmcRenderer& r) {
  std::lock_guard held(r.lock);
  for (auto& b : r.pool)
    if (b->busy) return true;
  return false;
}

}  // namespace

extern "C" MMRESULT WmcOpenRenderer(const WAVEFORMATEX* format, WmcRenderer** renderer) {
  if (!format || !renderer) return MMSYSERR_INVALPARAM;
  *renderer = nullptr;
  auto r = std::make_unique<WmcRenderer>();
  // A zero block align is taken as 1 so the piece arithmetic in WmcRender never divides by zero.
  r->blockAlign = format->nBlockAlign ? format->nBlockAlign : 1;
  r->returned = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!r->returned) return MMSYSERR_NOMEM;
  HWAVEOUT device = nullptr;
  // The renderer itself is the callback's instance. It is released from the unique_ptr only after
  // a good open, so every failure frees it.
  const MMRESULT opened = WMC_CALL(waveOutOpen, kWaveOutOpen)(
      &device, WAVE_MAPPER, format, reinterpret_cast<DWORD_PTR>(&DeviceCallback),
      reinterpret_cast<DWORD_PTR>(r.get()), CALLBACK_FUNCTION);
  if (opened != MMSYSERR_NOERROR) {
    CloseHandle(r->returned);
    return opened;
  }
  r->device = device;
  *renderer = r.release();
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT WmcRender(WmcRenderer* r, const void* data, DWORD bytes) {
  if (!r || !data) return MMSYSERR_INVALPARAM;
  const char* from = static_cast<const char*>(data);
  // For example, a block align of 6 gives 16384 - 4 = 16380, so no frame is split across two
  // buffers.
  const DWORD piece = kBufferBytes - kBufferBytes % r->blockAlign;
  while (bytes) {
    Buffer* b = nullptr;
    // Each wait ends early when any buffer comes back, and FreeBuffer is then asked again.
    for (DWORD waited = 0; !(b = FreeBuffer(*r)); waited += kWaitStepMs) {
      if (waited >= kFreeBufferLimitMs) return MMSYSERR_ERROR;
      WaitForSingleObject(r->returned, kWaitStepMs);
    }
    const DWORD n = bytes < piece ? bytes : piece;
    std::memcpy(b->header.lpData, from, n);
    MMRESULT result = MMSYSERR_NOERROR;
    if (!(b->header.dwFlags & WHDR_PREPARED)) {
      // Prepared once, when the buffer joins the pool, with its full length.
      b->header.dwBufferLength = kBufferBytes;
      result = WMC_CALL(waveOutPrepareHeader, kWaveOutPrepareHeader)(r->device, &b->header, sizeof(WAVEHDR));
      if (result != MMSYSERR_NOERROR) return result;
    }
    // After preparing, the length is lowered to this piece's bytes for the write.
    b->header.dwBufferLength = n;
    b->header.dwFlags &= ~WHDR_DONE;
    // `busy` is set before the write because the device may return the buffer before waveOutWrite
    // returns, and a later set would undo the callback's clearing.
    b->busy = true;
    result = WMC_CALL(waveOutWrite, kWaveOutWrite)(r->device, &b->header, sizeof(WAVEHDR));
    if (result != MMSYSERR_NOERROR) {
      b->busy = false;
      return result;
    }
    from += n;
    bytes -= n;
  }
  return MMSYSERR_NOERROR;
}

// Returns once no buffer is busy or after about `limitMs` in 20 ms steps, without saying which.
extern "C" void WmcDrainRenderer(WmcRenderer* r, DWORD limitMs) {
  if (!r) return;
  for (DWORD waited = 0; AnyBusy(*r) && waited < limitMs; waited += kWaitStepMs)
    WaitForSingleObject(r->returned, kWaitStepMs);
}

extern "C" void WmcPauseRenderer(WmcRenderer* r, BOOL pause) {
  if (!r) return;
  if (pause) {
    WMC_CALL(waveOutPause, kWaveOutPause)(r->device);
  } else {
    WMC_CALL(waveOutRestart, kWaveOutRestart)(r->device);
  }
}

extern "C" void WmcCloseRenderer(WmcRenderer* r) {
  if (!r) return;
  // The reset returns every queued buffer first, so each prepared header can then be unprepared.
  WMC_CALL(waveOutReset, kWaveOutReset)(r->device);
  for (auto& b : r->pool) {
    if (b->header.dwFlags & WHDR_PREPARED)
      WMC_CALL(waveOutUnprepareHeader, kWaveOutUnprepareHeader)(r->device, &b->header, sizeof(WAVEHDR));
  }
  WMC_CALL(waveOutClose, kWaveOutClose)(r->device);
  CloseHandle(r->returned);
  delete r;
}
