// Media the runtime opens: RIFF WAVE streams, read through the runtime's file imports. The
// stated data length gives the duration; a file cut short simply ends early.
#include <cstring>
#include <new>

#include "wmcore.h"
#include "wmcore_imports.h"
#include "wmp_asf_media.h"

// One opened media: a WAVE file read directly through the fields below, or an ASF file whose
// reading is handed to `asf`. In the ASF case WmcAsfOpen fills `format` and asfDurationMs, and the
// WAVE fields stay zero.
struct WmcMedia {
  HANDLE file = INVALID_HANDLE_VALUE;
  WAVEFORMATEX format{};
  DWORD dataStart = 0;
  DWORD dataBytes = 0;  // as the header states it
  DWORD position = 0;   // bytes of data read
  WmcAsfMedia* asf = nullptr;  // ASF media: the rest is its business
  DWORD asfDurationMs = 0;
};

namespace {

// True only when the whole count arrived, so a chunk head or format body cut off by the file's end
// makes ParseWave refuse the file.
bool ReadExact(HANDLE file, void* buffer, DWORD bytes) {
  DWORD got = 0;
  return WMC_CALL(ReadFile, kReadFile)(file, buffer, bytes, &got, nullptr) && got == bytes;
}

// The top byte is widened to DWORD before its shift, so a byte of 128 or more does not shift into
// int's sign bit.
DWORD Le32(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | DWORD(p[3]) << 24; }

// Walks the chunks after "RIFF....WAVE" to "fmt " and "data".
bool ParseWave(WmcMedia& m) {
  BYTE riff[12];
  if (!ReadExact(m.file, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) || std::memcmp(riff + 8, "WAVE", 4))
    return false;
  // Chunks begin after the 12-byte RIFF head. Each one is an 8-byte id and size followed by its
  // body, padded to an even length.
  DWORD offset = 12;
  bool haveFormat = false;
  const DWORD fileSize = WMC_CALL(GetFileSize, kGetFileSize)(m.file, nullptr);
  // The walk stops once no full chunk head fits, and a file that reaches that point without a
  // "data" chunk is refused.
  while (offset + 8 <= fileSize) {
    BYTE head[8];
    if (WMC_CALL(SetFilePointer, kSetFilePointer)(m.file, LONG(offset), nullptr, FILE_BEGIN) != offset ||
        !ReadExact(m.file, head, sizeof head))
      return false;
    const DWORD size = Le32(head + 4);
    if (!std::memcmp(head, "fmt ", 4)) {
      BYTE fmt[18] = {};
      // A format body shorter than 16 bytes is refused. When the chunk is longer, 18 bytes are
      // read, but the last two are not used.
      if (size < 16 || !ReadExact(m.file, fmt, size < 18 ? 16 : 18)) return false;
      m.format.wFormatTag = WORD(fmt[0] | fmt[1] << 8);
      m.format.nChannels = WORD(fmt[2] | fmt[3] << 8);
      m.format.nSamplesPerSec = Le32(fmt + 4);
      m.format.nAvgBytesPerSec = Le32(fmt + 8);
      m.format.nBlockAlign = WORD(fmt[12] | fmt[13] << 8);
      m.format.wBitsPerSample = WORD(fmt[14] | fmt[15] << 8);
      // Zero channels, block align or byte rate would divide by zero in the duration, read and
      // seek arithmetic, so such a format does not count. For example, 16 kHz mono 16-bit gives a
      // block align of 2 and 32000 bytes per second.
      haveFormat = m.format.nChannels && m.format.nBlockAlign && m.format.nAvgBytesPerSec;
    } else if (!std::memcmp(head, "data", 4)) {
      m.dataStart = offset + 8;
      m.dataBytes = size;
      // "data" ends the walk and leaves the file pointer on the first sample. A "data" chunk met
      // before a usable "fmt " fails the parse. The stated size is kept even when the file is
      // shorter, and reads then end early at the file's end.
      return haveFormat && WMC_CALL(SetFilePointer, kSetFilePointer)(m.file, LONG(m.dataStart), nullptr,
                                                                      FILE_BEGIN) == m.dataStart;
    }
    // The size is checked by subtraction so a huge stated size cannot wrap `offset`. The loop
    // condition keeps the subtraction from going below zero. For example, with fileSize 100,
    // offset 12 and size 90, 90 > 80 refuses the file.
    if (size > fileSize - offset - 8) return false;
    // An odd-sized body is followed by a pad byte: a 5-byte chunk at 12 puts the next head at 12 +
    // 8 + 5 + 1 = 26.
    offset += 8 + size + (size & 1);
  }
  return false;
}

}  // namespace

extern "C" HRESULT WmcOpenMedia(LPCWSTR path, WmcMedia** media) {
  if (!media) return E_POINTER;
  *media = nullptr;
  auto* m = new (std::nothrow) WmcMedia;
  if (!m) return E_OUTOFMEMORY;
  m->file = WMC_CALL(CreateFileW, kCreateFileW)(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                                 nullptr);
  if (m->file == INVALID_HANDLE_VALUE) {
    delete m;
    return E_FAIL;
  }
  // WAVE is tried first, then ASF on the same handle; WmcAsfOpen does its own positioned reads, so
  // where ParseWave left the pointer does not matter. When both fail, `asf` is still null and
  // WmcCloseMedia closes the handle.
  if (!ParseWave(*m) && !(m->asf = WmcAsfOpen(m->file, &m->format, &m->asfDurationMs))) {
    WmcCloseMedia(m);
    return E_UNEXPECTED;
  }
  *media = m;
  return S_OK;
}

extern "C" const WAVEFORMATEX* WmcMediaFormat(const WmcMedia* media) { return media ? &media->format : nullptr; }

extern "C" DWORD WmcMediaDurationMs(const WmcMedia* media) {
  if (media && media->asf) return media->asfDurationMs;
  if (!media || !media->format.nAvgBytesPerSec) return 0;
  // For example, 64000 data bytes at 32000 bytes per second give 2000 ms. The 64-bit product keeps
  // a large data size times 1000 from overflowing.
  return DWORD(uint64_t(media->dataBytes) * 1000 / media->format.nAvgBytesPerSec);
}

extern "C" LONG WmcReadSamples(WmcMedia* media, void* buffer, DWORD bytes) {
  if (!media) return -1;
  if (media->asf) return WmcAsfRead(media->asf, buffer, bytes);
  // `position` only grows by what was read within `left`, so this never goes below zero.
  const DWORD left = media->dataBytes - media->position;
  if (bytes > left) bytes = left;
  // Only whole frames are read. With stereo 16-bit (block align 4), 4999 bytes become 4996, and
  // less than one frame left returns 0, the end.
  bytes -= bytes % media->format.nBlockAlign;
  if (!bytes) return 0;
  DWORD got = 0;
  if (!WMC_CALL(ReadFile, kReadFile)(media->file, buffer, bytes, &got, nullptr)) return -1;
  // At a cut file ReadFile gives fewer bytes, and a trailing partial frame is not counted; a read
  // of nothing returns 0.
  got -= got % media->format.nBlockAlign;
  media->position += got;
  return LONG(got);
}

extern "C" HRESULT WmcSeekMedia(WmcMedia* media, DWORD ms) {
  if (!media) return E_POINTER;
  if (media->asf) return WmcAsfSeek(media->asf, ms);
  // For example, 1000 ms at 32000 bytes per second is byte 32000, rounded down to a block
  // boundary. Seeking exactly to the end is accepted and leaves nothing to read.
  uint64_t at = uint64_t(ms) * media->format.nAvgBytesPerSec / 1000;
  at -= at % media->format.nBlockAlign;
  if (at > media->dataBytes) return E_INVALIDARG;
  const DWORD target = media->dataStart + DWORD(at);
  if (WMC_CALL(SetFilePointer, kSetFilePointer)(media->file, LONG(target), nullptr, FILE_BEGIN) != target)
    return E_FAIL;
  media->position = DWORD(at);
  return S_OK;
}

extern "C" void WmcCloseMedia(WmcMedia* media) {
  if (!media) return;
  // The ASF object shares `file` and does not close it, so the handle is closed once, here.
  WmcAsfClose(media->asf);
  if (media->file != INVALID_HANDLE_VALUE) WMC_CALL(CloseHandle, kCloseHandle)(media->file);
  delete media;
}

// For WAVE media `asf` is null and the ASF call answers FALSE, so a WAVE file has no frame size.
extern "C" BOOL WmcMediaVideoSize(const WmcMedia* media, LONG* width, LONG* height) {
  return media ? WmcAsfVideoSize(media->asf, width, height) : FALSE;
}

// Likewise WAVE media have no attributes: the null `asf` gives nullptr.
extern "C" LPCWSTR WmcMediaAttribute(const WmcMedia* media, LPCWSTR name) {
  return media ? WmcAsfAttribute(media->asf, name) : nullptr;
}
