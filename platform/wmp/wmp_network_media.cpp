// What the control learns of a network item: the head of its WAVE stream (format, stated data
// length, INFO texts), read straight off the connection, and the media item that answers for it.
// The head is read in one pass, as the bytes come: nothing of a stream can be read twice.
#include <cstring>

#include "wmp_network.h"
#include "wmp_dispatch.h"

namespace wmpocx {
namespace {

constexpr DWORD kLargestInfo = 65536;     // a LIST chunk bigger than this is skipped unread
constexpr DWORD kLargestSkipped = 1 << 20;  // chunks before "data" beyond this: not a stream we play

DWORD Le32(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | DWORD(p[3]) << 24; }
WORD Le16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

// INFO text: UTF-8 when it is, else the ANSI page; cut at its first zero.
std::u16string Widen(const BYTE* text, DWORD bytes) {
  DWORD n = 0;
  while (n < bytes && text[n]) ++n;
  if (!n) return {};
  const auto* narrow = reinterpret_cast<const char*>(text);
  std::u16string out(n, u'\0');
  int got = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, narrow, int(n), out.data(), int(n));
  if (got <= 0) got = MultiByteToWideChar(CP_ACP, 0, narrow, int(n), out.data(), int(n));
  out.resize(got > 0 ? size_t(got) : 0);
  return out;
}

void ReadInfo(const BYTE* list, DWORD size, WaveStreamHead& head) {
  if (size < 4 || std::memcmp(list, "INFO", 4)) return;
  for (DWORD at = 4; at + 8 <= size;) {
    const DWORD bytes = Le32(list + at + 4);
    if (bytes > size - at - 8) break;
    const BYTE* text = list + at + 8;
    if (!std::memcmp(list + at, "IART", 4)) head.artist = Widen(text, bytes);
    if (!std::memcmp(list + at, "IPRD", 4)) head.album = Widen(text, bytes);
    if (!std::memcmp(list + at, "INAM", 4)) head.title = Widen(text, bytes);
    at += 8 + bytes + (bytes & 1);
  }
}

class CStreamItem final : public DispatchObject<IWMPMedia> {
 public:
  explicit CStreamItem(StreamItemInfo info) : info_(std::move(info)) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    return Answer(riid, object, {&IID_IDispatch, &IID_IWMPMedia});
  }
  STDMETHODIMP get_sourceURL(BSTR* url) override { return Give(info_.url, url); }
  STDMETHODIMP get_name(BSTR* name) override { return Give(info_.name, name); }
  STDMETHODIMP get_imageSourceWidth(long* width) override { return Zero(width); }
  STDMETHODIMP get_imageSourceHeight(long* height) override { return Zero(height); }
  STDMETHODIMP get_duration(double* seconds) override {
    if (!seconds) return E_POINTER;
    *seconds = info_.durationSeconds;
    return S_OK;
  }
  STDMETHODIMP getItemInfo(BSTR attribute, BSTR* value) override {
    if (!attribute) return Give(u"", value);
    if (!_wcsicmp(attribute, u"Artist")) return Give(info_.artist, value);
    if (!_wcsicmp(attribute, u"Album")) return Give(info_.album, value);
    if (!_wcsicmp(attribute, u"Title")) return Give(info_.title, value);
    return Give(u"", value);
  }

 private:
  static HRESULT Give(const std::u16string& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocString(text.c_str());
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  static HRESULT Zero(long* out) {
    if (!out) return E_POINTER;
    *out = 0;
    return S_OK;
  }
  StreamItemInfo info_;
};

}  // namespace

bool ReadWaveStreamHead(CHttpGet& get, WaveStreamHead& head) {
  BYTE riff[12];
  if (!get.ReadExact(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) || std::memcmp(riff + 8, "WAVE", 4))
    return false;
  bool haveFormat = false;
  DWORD skipped = 0;
  for (;;) {
    BYTE chunk[8];
    if (!get.ReadExact(chunk, sizeof chunk)) return false;
    const DWORD size = Le32(chunk + 4);
    if (size == 0xFFFFFFFF && std::memcmp(chunk, "data", 4)) return false;  // only data may be endless
    const DWORD padded = size + (size & 1);
    if (!std::memcmp(chunk, "data", 4)) {
      head.dataBytes = size;
      return haveFormat;
    }
    if (!std::memcmp(chunk, "fmt ", 4) && size >= 16 && size <= 64) {
      BYTE fmt[64];
      if (!get.ReadExact(fmt, int(padded))) return false;
      head.format.wFormatTag = Le16(fmt);
      head.format.nChannels = Le16(fmt + 2);
      head.format.nSamplesPerSec = Le32(fmt + 4);
      head.format.nAvgBytesPerSec = Le32(fmt + 8);
      head.format.nBlockAlign = Le16(fmt + 12);
      head.format.wBitsPerSample = Le16(fmt + 14);
      haveFormat = head.format.nChannels && head.format.nBlockAlign && head.format.nAvgBytesPerSec;
      continue;
    }
    if (!std::memcmp(chunk, "LIST", 4) && size <= kLargestInfo) {
      std::string list(padded, '\0');
      if (!get.ReadExact(list.data(), int(padded))) return false;
      ReadInfo(reinterpret_cast<const BYTE*>(list.data()), size, head);
      continue;
    }
    if (padded > kLargestSkipped - skipped) return false;
    skipped += padded;
    if (!get.Skip(padded)) return false;
  }
}

IWMPMedia* NewStreamMediaItem(const StreamItemInfo& info) { return new CStreamItem(info); }

}  // namespace wmpocx
