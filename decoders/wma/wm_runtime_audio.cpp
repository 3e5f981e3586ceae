// The runtime's sound, redirected: with gapless playback the runtime's device is emulated and
// its PCM goes through the visualisation and the sample chain into the player's output module,
// which stays open from one item to the next; otherwise the runtime keeps the real device and
// each buffer still passes the sample chain.
#include <algorithm>
#include <cstring>

#include "core/window/trusted_buffers.h"
#include "wm_decoder.h"
#include "wm_runtime_hooks.h"

namespace {

// Replaces the runtime's wave-out calls. Without gapless playback, open records the format and the
// calls go to the saved entries, with write first feeding the visualisation and the sample chain.
// With gapless playback only PCM is accepted, and the handle given back is the output module's
// pointer, which IsEmulated recognises once routedOutput holds it. Written headers are queued and
// handed back through the runtime's callback as the output plays them; a flush returns all of
// them. Close leaves the output open, and only CloseRoutedOutput ends it.
constexpr DWORD kMaxBufferBytes = 16u << 20;
// Non-PCM tags in this list are refused quietly. Any other non-PCM tag also marks the item
// unsupported and starts the watchdog.
constexpr WORD kQuietTags[] = {10, 0x160, 0x161, 0x162, 0x163};

// The emulated handle is the output module's pointer, so it stays the same from one item to the
// next.
HWAVEOUT Emulated() { return reinterpret_cast<HWAVEOUT>(WmHost().outModule); }
bool IsEmulated(HWAVEOUT h) {
  // A handle counts as emulated only while routedOutput is set; after CloseRoutedOutput even the
  // same pointer goes to the saved entries.
  return h && h == reinterpret_cast<HWAVEOUT>(WmModuleState().routedOutput.load());
}

void Notify(UINT message, WAVEHDR* header) {
  WmState& s = WmModuleState();
  if (!s.callback) return;
  // Calls the stored callback as a wave-out function callback, passing the emulated handle and the
  // runtime's instance value.
  reinterpret_cast<void (*)(HWAVEOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)>(s.callback)(
      reinterpret_cast<HWAVEOUT>(s.routedOutput.load()), message, s.instance, reinterpret_cast<DWORD_PTR>(header), 0);
}

// Returns headers whose sound has played (all of them for a flush), in order, then queues `header`.
void ReleaseDoneHeaders(WAVEHDR* header) {
  WmState& s = WmModuleState();
  OutputModule* out = WmHost().outModule;
  std::deque<WAVEHDR*> done;
  {
    std::lock_guard held(s.queueLock);
    const DWORD frame = FrameBytes(s);
    int64_t played = 0;
    // Bytes played are the bytes queued minus what the output still holds. For example, with
    // 100000 queued and 250 ms buffered at 44100 Hz and 4-byte frames: 100000 - 250*44100/1000*4 =
    // 55900.
    if (header && out && s.sampleRate && frame) {
      played = int64_t(s.bytesQueued) -
               int64_t(out->GetWrittenTime() - out->GetOutputTime()) * s.sampleRate / 1000 * frame;
    }
    while (!s.queue.empty()) {
      WAVEHDR* front = s.queue.front();
      // end is the byte offset where front finishes, counted from the last flush through
      // returnedTotal.
      const int64_t end = int64_t(s.returnedTotal + front->dwBufferLength);
      // A header goes back on a flush, when it has fully played, or, with more than 3 queued and
      // no video, when it ends within earlyMargin bytes of the play point.
      const bool release = !header || end <= played ||
                           (s.queue.size() > 3 && !s.videoPlaying && end <= played + int64_t(s.earlyMargin));
      // Stops at the first header that is still playing, so headers are returned in the order they
      // were written.
      if (!release) break;
      s.returnedTotal += front->dwBufferLength;
      s.queue.pop_front();
      done.push_back(front);
    }
    if (!header) {
      // A flush restarts the offsets to match the now-empty queue.
      s.returnedTotal = 0;
    } else {
      s.queue.push_back(header);
    }
  }
  // The runtime's callback runs outside the lock: it may write again.
  for (WAVEHDR* h : done) {
    // Marked done and prepared before the callback, so the runtime may reuse or unprepare the
    // header.
    h->dwFlags = WHDR_DONE | WHDR_PREPARED;
    Notify(WOM_DONE, h);
  }
}

void StoreCallback(DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  WmState& s = WmModuleState();
  // Only function callbacks are kept. With any other kind none is stored, and no headers or open
  // and close notices are sent.
  if (callback && flags == CALLBACK_FUNCTION) {
    s.callback = callback;
    s.instance = instance;
  }
}

}  // namespace

void PostFormatReport(DWORD value) {
  // The runtime's threads cannot wait for the window: the report travels as a block the window
  // trusts and frees.
  PostControlBlock(WmHost().hwndParent, kWmFormatReportCommand, 0, &value, sizeof value);
}

// A null header means a flush: every queued header is returned and the offsets are reset.
void ReleaseQueuedHeaders() { ReleaseDoneHeaders(nullptr); }

void CloseRoutedOutput() {
  WmState& s = WmModuleState();
  // exchange ensures only one caller closes the output, even if this is called twice.
  if (OutputModule* out = s.routedOutput.exchange(nullptr)) out->Close();
  ReleaseQueuedHeaders();
}

namespace wm_hooks {

MMRESULT WaveOutOpenHook(LPHWAVEOUT handle, UINT device, LPCWAVEFORMATEX format, DWORD_PTR callback,
                         DWORD_PTR instance, DWORD flags) {
  WmState& s = WmModuleState();
  // Every open forgets the previous callback.
  s.callback = s.instance = 0;
  if (!s.gapless) {
    if (format) {
      s.formatTag = format->wFormatTag, s.channels = format->nChannels, s.bitsPerSample = format->wBitsPerSample;
      // A zero rate is taken as 8000, so later divisions by the rate stay valid.
      s.sampleRate = format->nSamplesPerSec ? format->nSamplesPerSec : 8000;
      s.avgBytesPerSec = format->nAvgBytesPerSec, s.blockAlign = format->nBlockAlign;
      s.formatKnown = true;
      // A format query records the format but posts no report.
      if (!(flags & WAVE_FORMAT_QUERY)) PostFormatReport(2);
    }
    return Saved().waveOpen(handle, device, format, callback, instance, flags);
  }
  if (!format) return MMSYSERR_INVALPARAM;
  if (format->wFormatTag != WAVE_FORMAT_PCM) {
    if (std::find(std::begin(kQuietTags), std::end(kQuietTags), format->wFormatTag) == std::end(kQuietTags)) {
      // A tick of 0 is bumped to 1, so the stored tick is nonzero once set.
      s.unsupported = true;
      DWORD now = GetTickCount();
      s.watchdogTick = now ? now : 1;
    }
    if (handle) *handle = nullptr;
    return WAVERR_BADFORMAT;
  }
  // A PCM format query without a handle succeeds before any state changes.
  if (!handle && (flags & WAVE_FORMAT_QUERY)) return MMSYSERR_NOERROR;
  s.unsupported = false;
  if (!handle) return MMSYSERR_INVALPARAM;
  OutputModule* out = WmHost().outModule;
  if (!out) return MMSYSERR_ERROR;
  // The output is still open from the previous item, so it is reused without Open and only the
  // callback and handle are renewed.
  if (s.routedOutput.load() == out) {
    // Gapless: the output stays open for the runtime's next item.
    *handle = Emulated();
    StoreCallback(callback, instance, flags);
    if (s.callback) {
      ReleaseQueuedHeaders();
      Notify(WOM_OPEN, nullptr);
    }
    out->Pause(0);
    return MMSYSERR_NOERROR;
  }
  s.formatTag = format->wFormatTag, s.channels = format->nChannels, s.bitsPerSample = format->wBitsPerSample;
  s.sampleRate = format->nSamplesPerSec ? format->nSamplesPerSec : 8000;
  s.avgBytesPerSec = format->nAvgBytesPerSec, s.blockAlign = format->nBlockAlign;
  s.formatKnown = true;
  PostFormatReport(2);
  OutputDebugStringW(u"waveOutOpen\n");
  // A negative result fails the open; otherwise the result also sets earlyMargin below.
  const int opened = out->Open(int(s.sampleRate), s.channels, s.bitsPerSample);
  if (opened < 0) return MMSYSERR_INVALPARAM;
  out->SetVolume(-666);
  out->SetPan(-666);
  if (opened == 0x103) return MMSYSERR_ERROR;
  // Three quarters of Open's result; for example, 2000 gives 1500.
  s.earlyMargin = DWORD(opened) * 6 / 8;
  *handle = Emulated();
  // Set only after a successful Open, so IsEmulated starts recognising the handle from here on.
  s.routedOutput = out;
  StoreCallback(callback, instance, flags);
  if (s.callback) {
    ReleaseQueuedHeaders();
    Notify(WOM_OPEN, nullptr);
  }
  // The byte count restarts for the new stream.
  s.bytesQueued = 0;
  if (s.paused) ++s.pausedWrites;
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutWriteHook(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
  if (!handle || !header) return MMSYSERR_INVALHANDLE;
  if (size != sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  // Empty and oversized buffers are refused before any processing.
  if (!header->lpData || header->dwBufferLength < 1 || header->dwBufferLength > kMaxBufferBytes)
    return MMSYSERR_INVALPARAM;
  WmState& s = WmModuleState();
  DecModule& host = WmHost();
  const DWORD frame = FrameBytes(s);
  const DWORD rate = s.sampleRate ? s.sampleRate : 8000;
  if (!IsEmulated(handle)) {
    if (frame && header->dwBufferLength) {
      // Millisecond timestamp for the visualisation. For example, 88200 frames at 44100 Hz gives
      // 2000.
      const int at = int(s.framesWritten * 1000 / rate);
      if (host.HostVisAddPCM && !s.videoPlaying)  // a video's picture takes the visualisation's place
        host.HostVisAddPCM(header->lpData, int(header->dwBufferLength), s.channels, s.bitsPerSample, at);
      int n = int(header->dwBufferLength / frame);
      // The chain runs in place only when HostDSPAdjust says n frames will not grow, because the
      // runtime's buffer cannot get longer. The buffer length is then cut to the frames returned.
      if (host.HostDSPAdjust && host.HostProcessSamples && host.HostDSPAdjust(n) <= n) {
        n = host.HostProcessSamples(header->lpData, n, s.channels, s.bitsPerSample, int(rate));
        header->dwBufferLength = DWORD(n) * frame;
      }
      s.framesWritten += header->dwBufferLength / frame;
    }
    return Saved().waveWrite(handle, header, size);
  }
  // The emulated device can say nothing of a format it never got (no frame size): refuse.
  if (!frame) return MMSYSERR_ERROR;
  const DWORD length = header->dwBufferLength;
  WriteEmulatedBuffer(header->lpData, length);
  if (s.callback) {
    // With a callback the header is queued and handed back later; without one it is never
    // returned.
    ReleaseDoneHeaders(header);
    header->dwFlags = WHDR_PREPARED | WHDR_INQUEUE;
  }
  s.bytesQueued += length;
  const int lengthMs = WmDecoderFns::GetLength();
  // endNear is set once the frames written come within 1.5 s of the item's length. For example,
  // 60000 ms at 44100 Hz is 2646000 frames, reached after 2579850 frames.
  if (lengthMs > 0 && !s.ended &&
      uint64_t(lengthMs) * rate / 1000 <= s.framesWritten + uint64_t(rate) * 3 / 2)
    s.endNear = true;
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutPrepareHeaderHook(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
  if (!IsEmulated(handle)) return Saved().wavePrepareHeader(handle, header, size);
  // Headers that already carry any flag are refused; the rest are marked prepared and unlinked.
  if (!header || !header->lpData || header->dwBufferLength < 1 || header->dwBufferLength > kMaxBufferBytes ||
      header->dwFlags)
    return MMSYSERR_INVALPARAM;
  header->dwFlags = WHDR_PREPARED;
  header->lpNext = nullptr;
  header->reserved = 0;
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutUnprepareHeaderHook(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
  if (!IsEmulated(handle)) return Saved().waveUnprepareHeader(handle, header, size);
  if (!header) return MMSYSERR_INVALPARAM;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

// Closing the emulated device keeps the output open: the next item continues it.
MMRESULT WaveOutCloseHook(HWAVEOUT handle) {
  if (!IsEmulated(handle)) return Saved().waveClose(handle);
  WmState& s = WmModuleState();
  if (s.callback) {
    ReleaseQueuedHeaders();
    Notify(WOM_CLOSE, nullptr);
  }
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutResetHook(HWAVEOUT handle) {
  if (!IsEmulated(handle)) return Saved().waveReset(handle);
  ReleaseQueuedHeaders();
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutPauseHook(HWAVEOUT) { return MMSYSERR_NOERROR; }
MMRESULT WaveOutRestartHook(HWAVEOUT) { return MMSYSERR_NOERROR; }

MMRESULT WaveOutGetVolumeHook(HWAVEOUT handle, LPDWORD volume) {
  // Null handles get the emulated full volume too, not only emulated ones.
  if (!IsEmulated(handle) && handle) return Saved().waveGetVolume(handle, volume);
  if (!volume) return MMSYSERR_INVALPARAM;
  *volume = 0xFFFFFFFF;
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutSetVolumeHook(HWAVEOUT handle, DWORD volume) {
  // While any output is routed, every volume change is ignored, whatever the handle.
  if (IsEmulated(handle) || WmModuleState().routedOutput.load()) return MMSYSERR_NOERROR;
  return Saved().waveSetVolume(handle, volume);
}

MMRESULT WaveOutGetPositionHook(HWAVEOUT handle, LPMMTIME time, UINT size) {
  if (!IsEmulated(handle)) return Saved().waveGetPosition(handle, time, size);
  if (size != sizeof(MMTIME)) return MMSYSERR_INVALHANDLE;
  if (!time) return MMSYSERR_ERROR;
  WmState& s = WmModuleState();
  const DWORD frame = FrameBytes(s);
  const DWORD rate = s.sampleRate ? s.sampleRate : 8000;
  // With a picture the position is what was played, to keep the picture in step.
  OutputModule* out = WmHost().outModule;
  // Without video the position runs 200 ms ahead of the bytes queued. For example, 44100 Hz with
  // 4-byte frames adds 35280 bytes.
  const uint64_t ahead = s.bytesQueued + uint64_t(rate) * 200 / 1000 * frame;
  const uint64_t played = out ? uint64_t(std::max(out->GetOutputTime(), 0)) * rate / 1000 * frame : 0;
  // The position stays 0 until firstWrite is set.
  const uint64_t bytes = s.firstWrite ? (s.videoPlaying ? played : ahead) : 0;
  switch (time->wType) {
    case TIME_BYTES: time->u.cb = DWORD(bytes); return MMSYSERR_NOERROR;
    case TIME_SAMPLES: time->u.sample = frame ? DWORD(bytes / frame) : 0; return MMSYSERR_NOERROR;
    // For example, 88200 bytes with 4-byte frames at 44100 Hz gives 22050 frames, which is 500 ms.
    case TIME_MS: time->u.ms = frame ? DWORD(bytes / frame * 1000 / rate) : 0; return MMSYSERR_NOERROR;
    default: return MMSYSERR_ERROR;
  }
}

}  // namespace wm_hooks
