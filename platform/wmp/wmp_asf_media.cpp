// ASF media in the runtime. The header gives the duration, the frame size of a video stream and
// the text attributes; the audio stream is decoded by the player's WMA library over a read
// callback that goes through the runtime's file imports, so a program that rewrites them sees
// every read. Pictures are not decoded: the control only needs their size.
#include "wmp_asf_media.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "asf_guids.h"
#include "asf_objects.h"
#include "wma_lib.h"
#include "wmcore_imports.h"

// `file` belongs to the WmcMedia that opened this, not to it. `cache` is the last window of the
// file given to the library. Samples in `pcm` from pcmRead up to pcmCount are decoded but not yet
// handed out.
struct WmcAsfMedia {
  HANDLE file = INVALID_HANDLE_VALUE;
  std::vector<uint8_t> cache;
  uint32_t cacheOffset = 0, cacheBytes = 0;
  WmaLibState library;
  WORD channels = 0;
  std::vector<int16_t> pcm;  // decoded and not yet read, interleaved
  size_t pcmRead = 0, pcmCount = 0;
  bool ended = false;
  LONG width = 0, height = 0;
  bool video = false;
  std::vector<std::pair<std::u16string, std::u16string>> attributes;
};

namespace {

constexpr uint32_t kCacheBytes = 16384;
constexpr size_t kHeaderHead = 30;  // GUID, size, object count, two reserved bytes
// Frames the library decodes per call; `pcm` holds this many frames times the channel count.
constexpr uint32_t kPcmFrames = 4096;

// `offset` must fit the LONG that SetFilePointer takes. `got` stays 0 when the seek or the read
// fails.
bool ReadAt(HANDLE file, uint32_t offset, void* buffer, uint32_t bytes, uint32_t* got) {
  *got = 0;
  if (WMC_CALL(SetFilePointer, kSetFilePointer)(file, LONG(offset), nullptr, FILE_BEGIN) != offset) return false;
  DWORD n = 0;
  if (!WMC_CALL(ReadFile, kReadFile)(file, buffer, bytes, &n, nullptr)) return false;
  *got = n;
  return true;
}

// The library's read callback hands back a pointer into `cache` rather than a copy. That pointer
// stays valid only until a later call refills the cache. A range wholly inside the cache is served
// from it; otherwise the cache is refilled starting at `offset`.
uint32_t LibraryRead(void* host, uint32_t offset, uint32_t bytes, const uint8_t** data) {
  auto* m = static_cast<WmcAsfMedia*>(host);
  const uint64_t end = uint64_t(offset) + bytes;
  if (m->cacheBytes && offset >= m->cacheOffset && end <= uint64_t(m->cacheOffset) + m->cacheBytes) {
    *data = m->cache.data() + (offset - m->cacheOffset);
    return bytes;
  }
  if (offset > 0x7FFFFFFFu) return 0;
  // For example, a 100-byte request reads 16384 bytes so the next small reads hit the cache. A
  // larger request reads its own size, and both are capped at kWmaMaxPacketSize.
  const uint32_t want = std::min(std::max(bytes, kCacheBytes), kWmaMaxPacketSize);
  // The cache is marked empty before the read, so a failed read leaves no stale window behind.
  m->cacheBytes = 0;
  m->cache.resize(want);
  uint32_t got = 0;
  if (!ReadAt(m->file, offset, m->cache.data(), want, &got) || !got) return 0;
  m->cacheOffset = offset;
  m->cacheBytes = got;
  *data = m->cache.data();
  // Fewer bytes than asked are returned near the end of the file or when the cap is below the
  // request; 0 means nothing could be read.
  return std::min(got, bytes);
}

// The first three fields are printed from their little-endian bytes and the last eight bytes in
// order, with a dash after the first two of them. The test's media class attribute comes out in
// this form.
std::u16string GuidText(const BYTE* g) {
  static const char kHex[] = "0123456789ABCDEF";
  std::u16string text = u"{";
  auto put = [&](unsigned long long v, int digits) {
    for (int i = digits - 1; i >= 0; --i) text += char16_t(kHex[(v >> (4 * i)) & 15]);
  };
  put(asf::Le32(g), 8), text += u'-', put(asf::Le16(g + 4), 4), text += u'-', put(asf::Le16(g + 6), 4), text += u'-';
  for (int i = 8; i < 16; ++i) {
    if (i == 10) text += u'-';
    put(g[i], 2);
  }
  return text + u"}";
}

// Stops at a NUL or when fewer than two bytes remain, so an odd trailing byte is dropped.
std::u16string Utf16(const BYTE* p, size_t bytes) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    const char16_t c = char16_t(asf::Le16(p + i));
    if (!c) break;
    text += c;
  }
  return text;
}

// Extended content descriptions: text and GUID values are kept as text.
void ReadDescriptors(WmcAsfMedia& m, const BYTE* p, size_t size) {
  if (size < 2) return;
  const WORD count = asf::Le16(p);
  size_t pos = 2;
  // Each descriptor is a name length, the name, a type, a value length and the value. The checks
  // subtract from the size, so any length that runs past the object stops the walk and keeps the
  // descriptors already read.
  for (WORD i = 0; i < count; ++i) {
    if (size - pos < 2) return;
    const WORD nameBytes = asf::Le16(p + pos);
    if (size - pos - 2 < size_t(nameBytes) + 4) return;
    const std::u16string name = Utf16(p + pos + 2, nameBytes);
    pos += 2 + nameBytes;
    const WORD type = asf::Le16(p + pos), valueBytes = asf::Le16(p + pos + 2);
    pos += 4;
    if (size - pos < valueBytes) return;
    // Type 0 values are kept as text and type 6 values of 16 bytes as GUID text; every other type
    // is skipped.
    if (type == 0) m.attributes.emplace_back(name, Utf16(p + pos, valueBytes));
    if (type == 6 && valueBytes == 16) m.attributes.emplace_back(name, GuidText(p + pos));
    pos += valueBytes;
  }
}

// The header's objects; false when the file has no ASF header.
bool ReadHeader(WmcAsfMedia& m, DWORD* durationMs) {
  BYTE head[kHeaderHead];
  uint32_t got = 0;
  // The 30-byte head must begin with the ASF header GUID; its size is at byte 16 and its object
  // count at byte 24.
  if (!ReadAt(m.file, 0, head, sizeof head, &got) || got != sizeof head || !kAsfHeader.At(head)) return false;
  const unsigned long long size = asf::Le64(head + 16);
  // The stated size includes the 30-byte head, and ASF_MAX_HEADER caps what is allocated for the
  // rest.
  if (size < kHeaderHead || size > ASF_MAX_HEADER) return false;
  std::vector<BYTE> header(size_t(size - kHeaderHead));
  if (!ReadAt(m.file, kHeaderHead, header.data(), uint32_t(header.size()), &got) || got != header.size()) return false;
  *durationMs = 0;
  asf::WalkObjects(header.data(), header.size(), asf::Le32(head + 24), [&](const asf::AsfObject& o) {
    const BYTE* p = o.data;
    if (kAsfFileProperties.At(p) && o.size >= 96) {
      // Play time is in 100-ns units and preroll in milliseconds. For example, 25,000,000 units is
      // 2500 ms, and with a 500 ms preroll the duration is 2000 ms; a preroll at or past the play
      // time gives 0.
      const unsigned long long play = asf::Le64(p + 64) / 10000, preroll = asf::Le64(p + 80);
      *durationMs = play > preroll ? DWORD(std::min(play - preroll, 0xFFFFFFFFull)) : 0;
    } else if (kAsfStreamProperties.At(p) && o.size >= 78 + 8 && kAsfVideoMedia.At(p + 24) &&
               asf::Le32(p + 64) >= 8 && asf::Le32(p + 64) <= o.size - 78) {
      // Only a video stream whose own data length fits inside its object sets the frame size.
      m.video = true;
      m.width = LONG(asf::Le32(p + 78));
      m.height = LONG(asf::Le32(p + 82));
    } else if (kAsfExtendedContent.At(p)) {
      // The descriptors begin after the object's own head.
      ReadDescriptors(m, p + asf::kObjectHead, o.size - asf::kObjectHead);
    }
  });
  return true;
}

// The library reads through LibraryRead with this media as host, and only the two WMA codec
// versions are accepted. The output is always 16-bit PCM: stereo at 22050 Hz gives a block align
// of 4 and 88200 bytes per second.
bool OpenLibrary(WmcAsfMedia& m, WAVEFORMATEX* format) {
  m.library.read = LibraryRead;
  m.library.host = &m;
  if (WmaLibCreate(&m.library) != WMA_LIB_OK || WmaLibParseHeader(&m.library) != WMA_LIB_OK) return false;
  WmaFormatInfo info{};
  if (WmaLibGetFormat(&m.library, &info) != WMA_LIB_OK || !info.channels) return false;
  const uint16_t codec = m.library.header.codecVersion;
  if (codec != kWmaCodecV1 && codec != kWmaCodecV2) return false;
  m.channels = info.channels;
  *format = WAVEFORMATEX{};
  format->wFormatTag = WAVE_FORMAT_PCM;
  format->nChannels = info.channels;
  format->nSamplesPerSec = kWmaRates[info.rateIndex];
  format->wBitsPerSample = 16;
  format->nBlockAlign = WORD(2 * info.channels);
  format->nAvgBytesPerSec = format->nSamplesPerSec * format->nBlockAlign;
  m.pcm.resize(size_t(kPcmFrames) * info.channels);
  return true;
}

}  // namespace

WmcAsfMedia* WmcAsfOpen(HANDLE file, WAVEFORMATEX* format, DWORD* durationMs) {
  auto* m = new (std::nothrow) WmcAsfMedia;
  if (!m) return nullptr;
  m->file = file;
  // On failure the object is deleted but `file` is left open for the caller, who owns it.
  if (!ReadHeader(*m, durationMs) || !OpenLibrary(*m, format)) {
    delete m;
    return nullptr;
  }
  return m;
}

LONG WmcAsfRead(WmcAsfMedia* m, void* buffer, DWORD bytes) {
  if (!m || !buffer) return -1;
  // Rounded down to whole 16-bit frames; `channels` is never zero after OpenLibrary. For example,
  // stereo asked for 4999 bytes gets 1249 frames, which is 4996 bytes.
  const size_t samples = bytes / (2u * m->channels) * m->channels;
  auto* out = static_cast<int16_t*>(buffer);
  size_t done = 0;
  while (done < samples) {
    // Samples left from an earlier decode are handed out before anything new is decoded.
    if (m->pcmRead < m->pcmCount) {
      const size_t n = std::min(samples - done, m->pcmCount - m->pcmRead);
      std::copy_n(m->pcm.data() + m->pcmRead, n, out + done);
      m->pcmRead += n;
      done += n;
      continue;
    }
    // Once the stream has ended, reads return what is left and then 0.
    if (m->ended) break;
    // Decoded frames are taken first, and only when none are waiting is the next piece of data
    // decoded.
    const uint32_t frames = WmaLibGetPcm(&m->library, m->pcm.data(), nullptr, kPcmFrames);
    if (frames) {
      m->pcmRead = 0;
      m->pcmCount = size_t(frames) * m->channels;
      continue;
    }
    uint32_t status = 0;
    // The end of the data, or data the library cannot go on with: the stream ends there.
    if (WmaLibDecode(&m->library, &status) != WMA_LIB_OK) m->ended = true;
  }
  // The result is always a byte count, never -1: damaged data ends the stream instead of failing
  // the read.
  return LONG(done * 2);
}

HRESULT WmcAsfSeek(WmcAsfMedia* m, DWORD ms) {
  if (!m) return E_POINTER;
  // The decoded samples are dropped and `ended` is cleared, so reads go on from wherever the
  // library's seek put it.
  WmaLibSeek(&m->library, ms);
  m->pcmRead = m->pcmCount = 0;
  m->ended = false;
  return S_OK;
}

// Deletes only the object; the shared file handle stays open for WmcCloseMedia.
void WmcAsfClose(WmcAsfMedia* m) { delete m; }

BOOL WmcAsfVideoSize(const WmcAsfMedia* m, LONG* width, LONG* height) {
  if (!m || !m->video) return FALSE;
  if (width) *width = m->width;
  if (height) *height = m->height;
  return TRUE;
}

// Names match without regard to case, and among duplicate names the first one in header order
// wins.
LPCWSTR WmcAsfAttribute(const WmcAsfMedia* m, LPCWSTR name) {
  if (!m || !name) return nullptr;
  for (const auto& [key, value] : m->attributes)
    if (_wcsicmp(key.c_str(), name) == 0) return value.c_str();
  return nullptr;
}
