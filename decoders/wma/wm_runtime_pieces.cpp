// The emulated device's way from the runtime's buffer to the output module: the visualisation in
// pieces with their own time stamps, the player's sample chain, and the output fed in large
// blocks. A sample chain that lengthens the samples cannot work in the runtime's buffer; its
// pieces go through one static side buffer instead, so no write allocates.
#include <algorithm>
#include <cstring>

#include "wm_decoder.h"
#include "wm_runtime_hooks.h"

namespace {

constexpr DWORD kSideBytes = 9216;
constexpr DWORD kMinPieceFrames = 512;
constexpr DWORD kVisFrames = 576, kVisMs = 66;
constexpr DWORD kWriteFrames = 4096;
constexpr DWORD kWaitMs = 50;

// Used by the runtime's audio thread only, which makes every write.
alignas(16) char g_side[kSideBytes];

DWORD Rate(const WmState& s) { return s.sampleRate ? s.sampleRate : 8000; }

// Frames per piece for a chain that makes `grown` of `frames`: what half the side buffer takes
// once processed; 0 when no piece of 512 frames or more fits.
DWORD PieceFrames(DWORD frame, DWORD frames, DWORD grown) {
  const DWORD half = kSideBytes / frame / 2;
  DWORD piece = DWORD(uint64_t(half) * frames / grown);
  while (piece >= kMinPieceFrames && GrownFrames(piece) > half) piece = piece * 7 / 8;
  return piece >= kMinPieceFrames ? piece : 0;
}

void FeedVisualisation(const char* data, DWORD length) {
  WmState& s = WmModuleState();
  DecModule& host = WmHost();
  if (!host.HostVisAddPCM && !host.HostVisNoop) return;
  const DWORD frame = FrameBytes(s), rate = Rate(s);
  const DWORD piece = std::max(kVisFrames, rate * kVisMs / 1000) * frame;
  for (DWORD offset = 0; offset + piece <= length; offset += piece) {
    const int at = int((s.framesWritten + offset / frame) * 1000 / rate);
    if (host.HostVisAddPCM) host.HostVisAddPCM(data + offset, int(piece), s.channels, s.bitsPerSample, at);
    if (host.HostVisNoop) host.HostVisNoop(data + offset, int(piece), s.channels, s.bitsPerSample, at);
  }
}

}  // namespace

DWORD FrameBytes(const WmState& s) { return DWORD(s.bitsPerSample / 8) * s.channels; }

DWORD GrownFrames(DWORD frames) {
  DecModule& host = WmHost();
  const int grown = host.HostDSPAdjust ? host.HostDSPAdjust(int(frames)) : int(frames);
  return grown > int(frames) ? DWORD(grown) : frames;
}

DWORD ProcessInPlace(char* data, DWORD frames, DWORD limit) {
  WmState& s = WmModuleState();
  DecModule& host = WmHost();
  if (!host.HostProcessSamples) return std::min(frames, limit);
  const int n = host.HostProcessSamples(data, int(frames), s.channels, s.bitsPerSample, int(Rate(s)));
  return n < 0 ? 0 : std::min(DWORD(n), limit);
}

void WriteToOutput(char* data, DWORD bytes, DWORD piece) {
  WmState& s = WmModuleState();
  OutputModule* out = WmHost().outModule;
  const DWORD frame = FrameBytes(s);
  if (!out || !frame) return;
  const DWORD sideFrames = kSideBytes / frame;
  while (bytes >= frame && s.routed) {
    const DWORD room = DWORD(std::max(0, out->CanWrite()));
    const DWORD frames = piece ? std::min(piece, bytes / frame) : 0;
    // A block of 4096 frames, or all that is left when less (processed: what the piece becomes).
    const DWORD wanted = piece ? std::min(sideFrames, GrownFrames(frames)) * frame : bytes;
    if (room < frame * kWriteFrames && room < wanted) {
      Sleep(kWaitMs);
      continue;
    }
    if (piece) {
      std::memcpy(g_side, data, frames * frame);
      const DWORD n = ProcessInPlace(g_side, frames, sideFrames);
      if (n) out->Write(g_side, int(n * frame));
      data += frames * frame;
      bytes -= frames * frame;
      continue;
    }
    DWORD n = std::min(room, bytes);
    n -= n % frame;
    out->Write(data, int(n));
    data += n;
    bytes -= n;
  }
}

void WriteEmulatedBuffer(char* data, DWORD length) {
  WmState& s = WmModuleState();
  DecModule& host = WmHost();
  const DWORD frame = FrameBytes(s);
  if (!frame) return;
  FeedVisualisation(data, length);
  s.framesWritten += length / frame;
  s.lastWrite = GetTickCount();
  if (!s.firstWrite) s.firstWrite = s.lastWrite.load();

  DWORD frames = length / frame, piece = 0;
  if (host.HostDSPAdjust && host.HostProcessSamples) {
    const DWORD grown = GrownFrames(frames);
    if (grown > frames) {
      piece = PieceFrames(frame, frames, grown);  // 0: too long for any piece, written as it is
    } else {
      frames = ProcessInPlace(data, frames, frames);
    }
  }
  if (s.pausedWrites && s.routed) {
    // The runtime writes while the player is paused: keep it, and tell the module so that it
    // pauses the control.
    StartPrebuffering();
    if (host.outModule) host.outModule->Pause(1);
    PostFormatReport(1);
  }
  if (!s.routed) return;
  if (Prebuffering()) {
    KeepInPrebuffer(data, frames, piece);
    return;
  }
  DrainPrebuffer();
  WriteToOutput(data, frames * frame, piece);
}
