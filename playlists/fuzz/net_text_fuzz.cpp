// Fuzz target: the texts of the stream client and the feeds under one input. The first three
// bytes choose an ICY metadata interval and where the body is cut into receives; the rest is
// read as URL, date and Base64 text, and as a stream body with ICY metadata in it.
// Round trips must hold: Base64 and percent encoding decode to what was encoded, and a body
// stripped in pieces gives the same audio and titles as one stripped whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base64.h"
#include "feed_parsers.h"
#include "http_stream.h"
#include "http_text.h"
#include "icy_metadata.h"

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

void UrlTexts(const std::string& text) {
  const int needed = UrlEncode(nullptr, text.c_str());
  std::vector<char> encoded(static_cast<size_t>(needed) + 1, '\x7F');
  Check(UrlEncode(encoded.data(), text.c_str()) == needed && std::strlen(encoded.data()) + 1 == static_cast<size_t>(needed));
  std::string decoded = text;
  UrlDecode(decoded.data(), decoded.c_str());
  Check(std::strlen(decoded.c_str()) <= text.size());

  FILETIME time{};
  ParseHttpDate(text.c_str(), static_cast<int>(text.size()), &time);
  char url[kHttpUrlBytes];
  if (ResolveLocation("http://fuzz.example/dir/list.pls", text.c_str(), url, sizeof url))
    Check(std::memchr(url, 0, sizeof url) && !HasControlBytes(url));
}

void Base64Texts(const std::string& text) {
  const int needed = Base64Encode(text.c_str(), nullptr);
  std::vector<char> encoded(static_cast<size_t>(needed) + 1, 0);
  Check(Base64Encode(text.c_str(), encoded.data()) == 0);
  std::vector<BYTE> back(static_cast<size_t>(Base64Decode(encoded.data(), nullptr)));
  DWORD count = 0;
  Check(Base64Decode(encoded.data(), back.data(), &count) == 0 && count == std::strlen(text.c_str()) &&
        std::memcmp(back.data(), text.c_str(), count) == 0);

  // Any text: decoded or refused, never written past the size it asked for.
  std::vector<BYTE> any(static_cast<size_t>(Base64Decode(text.c_str(), nullptr)));
  if (Base64Decode(text.c_str(), any.data(), &count) == 0) Check(count < any.size());
}

void PercentTexts(const uint8_t* data, size_t size) {
  std::u16string text;
  bool surrogates = false;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    surrogates = surrogates || (c >= 0xD800 && c <= 0xDFFF);
    text += c;
  }
  const std::u16string encoded = PercentEncode(text);
  if (!surrogates) Check(PercentDecode(encoded) == text);
  (void)PercentDecode(text);
}

struct Stripped {
  std::string audio;
  std::vector<std::string> titles;
};

Stripped StripIcy(int interval, const uint8_t* data, size_t size, size_t piece) {
  CIcyMetadata icy;
  icy.Reset(interval);
  Stripped out;
  std::vector<char> buffer(data, data + size);
  for (size_t at = 0; at < size; at += piece) {
    const int n = static_cast<int>(std::min(piece, size - at));
    const int audio = icy.Strip(buffer.data() + at, n, [&](const char* title) {
      Check(std::strlen(title) <= kIcyBlockBytes);
      out.titles.emplace_back(title);
    });
    Check(audio >= 0 && audio <= n);
    out.audio.append(buffer.data() + at, static_cast<size_t>(audio));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int interval = 1 + (data[0] | data[1] << 8) % 512;
  const size_t piece = 1 + data[2] % 97;
  data += 3;
  size -= 3;
  const std::string text(reinterpret_cast<const char*>(data), size);
  UrlTexts(text);
  Base64Texts(text);
  PercentTexts(data, size);

  const Stripped whole = StripIcy(interval, data, size, size ? size : 1);
  const Stripped pieces = StripIcy(interval, data, size, piece);
  Check(whole.audio == pieces.audio && whole.titles == pieces.titles);
  return 0;
}
