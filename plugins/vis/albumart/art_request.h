// The album-art service's request: "http://" host "/services/albumart/?v=1", then up to five
// URL-encoded tag values and the request check "&c1=..&r1=..&l1=..&s1=..". Pure text work, so
// that the exact bytes on the wire can be checked without a server.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

constexpr int kArtUrlUnits = 1024;    // the request's buffer, terminator included
constexpr int kArtValueBudget = 991;  // what the URL so far and a key leave for a value
constexpr int kArtKeyCount = 5;

// The keys in request order: album, albumartist, artist, track, title.
extern const char* const kArtKeys[kArtKeyCount];
// The tag each key is read from.
extern const DWORD kArtTags[kArtKeyCount];

// Letters, digits and "-_.*" stay, "%" with two hexadecimal digits stays, a space becomes "+",
// every other byte "%" and its value in upper-case hexadecimal.
std::string ArtUrlEncode(const std::string& utf8);
// h = ((h x 512) xor u xor (h >> 15)) and 0xFFFFFF over the first `n` units of `text`.
DWORD ArtHash(const std::u16string& text, int n);
DWORD ArtScramble(DWORD a);
// The check value of a hash and a salt: 24 bits, at least 1000.
DWORD ArtCheck(DWORD hash, DWORD salt);

struct ArtRequest {
  std::u16string url;
  std::u16string query;  // the text after the first "&"
  int albumLength = 0;   // L: the query's length after album, album artist and artist
  int pairs = 0;
  DWORD albumKey = 0;    // the check value without salt: the same for every entry of an album
};

// The request for the UTF-8 values (absent or empty ones skipped) with salt `salt` (12 bits).
ArtRequest BuildArtRequest(const std::u16string& host, const std::optional<std::string> (&values)[kArtKeyCount],
                           DWORD salt);
