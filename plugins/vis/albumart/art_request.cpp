// Building the album-art request (see art_request.h). Each pair must fit the value budget and
// leave room for the check at the end, so the URL always fits its buffer whole.
#include "plugins/vis/albumart/art_request.h"

#include <cstdio>


// The keys in the order BuildArtRequest appends them; the first three (album, albumartist, artist)
// are the ones the album length, and so the hash and album key, cover.
const char* const kArtKeys[kArtKeyCount] = {"album", "albumartist", "artist", "track", "title"};
// Matched to kArtKeys by index: entry k is the tag that key k's value is read from.
const DWORD kArtTags[kArtKeyCount] = {0x00010006, 0x00010008, 0x00010005, 0x000203E9, 0x00010007};

namespace {

// "&c1=" and three more, each with its 24-bit or 12-bit number at most.
constexpr int kCheckTailUnits = 4 * 4 + 8 + 8 + 8 + 4;

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Every byte kept here is ASCII, and so are '%', '+' and the hex escapes, so ArtUrlEncode's output
// is pure ASCII; Widened relies on that.
bool Kept(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '*';
}

// Each byte becomes one UTF-16 unit unchanged. That is exact only for ASCII, so it is given only
// the fixed keys, encoder output and the numeric tail.
std::u16string Widened(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace

std::string ArtUrlEncode(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (Kept(c)) {
      out += static_cast<char>(c);
    } else if (c == '%' && i + 2 < utf8.size() && IsHex(utf8[i + 1]) && IsHex(utf8[i + 2])) {
      out += '%';
    } else if (c == ' ') {
      out += '+';
    } else {
      char hex[8];
      // Any other byte becomes '%' and its value in upper-case hex, e.g. 0xC3 gives "%C3".
      std::snprintf(hex, sizeof hex, "%%%X", c);
      out += hex;
    }
  }
  return out;
}

DWORD ArtHash(const std::u16string& text, int n) {
  DWORD h = 0;
  // Stops at the first of three limits: n units, the string's end, or a zero unit. The mask keeps
  // h at 24 bits on every step.
  for (int i = 0; i < n && i < static_cast<int>(text.size()) && text[i]; ++i)
    h = ((h * 512) ^ text[i] ^ (h >> 15)) & 0xFFFFFF;
  return h;
}

DWORD ArtScramble(DWORD a) {
  return (((((a ^ 0x3C71E4) << 20) | ((a >> 12) ^ 0xE9C)) + (a >> 16)) ^ 0x2D19A7) & 0xFFFFFF;
}

DWORD ArtCheck(DWORD hash, DWORD salt) {
  DWORD v = (hash ^ salt) & 0xFFFFFF;
  // Lifts small values above 1000: 0 becomes 1024 and 999 becomes 2023. Results stay within 24
  // bits.
  if (v < 1000) v += 1024;
  return v;
}

ArtRequest BuildArtRequest(const std::u16string& host, const std::optional<std::string> (&values)[kArtKeyCount],
                           DWORD salt) {
  ArtRequest r;
  r.url = u"http://" + host + u"/services/albumart/?v=1";
  for (int k = 0; k < kArtKeyCount; ++k) {
    if (values[k] && !values[k]->empty()) {
      const std::u16string key = Widened(kArtKeys[k]);
      const std::u16string value = Widened(ArtUrlEncode(*values[k]));
      // With host "h" the base URL is 31 units. For key "album" (5), room = 991 - 31 - 5 = 955, so
      // the value must be at most 954 units.
      const long long room = kArtValueBudget - static_cast<long long>(r.url.size()) - static_cast<long long>(key.size());
      const size_t after = r.url.size() + 2 + key.size() + value.size();
      // A pair that fails either bound is skipped whole, never cut. The second bound keeps 44
      // units free so the check tail always fits in 1024.
      if (!value.empty() && static_cast<long long>(value.size()) < room &&
          after + kCheckTailUnits < static_cast<size_t>(kArtUrlUnits)) {
        r.url += u"&" + key + u"=" + value;
        ++r.pairs;
      }
    }
    // Re-read after keys 0, 1 and 2 whether or not their pair was added. For example, after
    // "&album=Abc" on a 31-unit base, the URL is 41 units long, so L = 41 - 31 - 1 = 9, the length
    // of "album=Abc".
    if (k < 3) {
      const size_t amp = r.url.find(u'&');
      r.albumLength = amp == std::u16string::npos ? 0 : static_cast<int>(r.url.size() - amp - 1);
    }
  }
  const size_t amp = r.url.find(u'&');
  r.query = amp == std::u16string::npos ? std::u16string() : r.url.substr(amp + 1);
  // With no pairs there is no tail: query is empty and albumKey stays 0.
  if (r.pairs == 0) return r;
  // The hash covers only the first L query units, the album-level pairs. albumKey is therefore the
  // same for every track, while c1 adds the 12-bit salt.
  const DWORD hash = ArtHash(r.query, r.albumLength);
  const DWORD c1 = ArtCheck(hash, salt & 0xFFF);
  char tail[96];
  std::snprintf(tail, sizeof tail, "&c1=%lu&r1=%lu&l1=%d&s1=%lu", static_cast<unsigned long>(c1),
                static_cast<unsigned long>(ArtScramble(c1)), r.albumLength, static_cast<unsigned long>(salt & 0xFFF));
  r.url += Widened(tail);
  r.albumKey = ArtCheck(hash, 0);
  return r;
}
