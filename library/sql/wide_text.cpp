// The library's text routines on the platform's wide runtime: case folding and the space class
// are the platform's own, so the library compares and trims text as the rest of the device does.
#include "wide_text.h"

#include <winnls_compare.h>

#include <algorithm>
#include <string>

namespace zblib {

namespace {

// The platform's answers for the ASCII range, asked once: the library folds and trims whole
// libraries a character at a time, and a call into the runtime for each dominated its queries.
struct AsciiClasses {
  WCHAR upper[128];
  WCHAR lower[128];
  bool space[128];
  AsciiClasses() {
    for (WCHAR c = 0; c < 128; ++c) {
      upper[c] = towupper(c);
      lower[c] = towlower(c);
      space[c] = iswspace(c) != 0;
    }
  }
};

const AsciiClasses& Ascii() {
  static const AsciiClasses classes;
  return classes;
}

inline WCHAR Upper(const AsciiClasses& ascii, WCHAR c) { return c < 128 ? ascii.upper[c] : towupper(c); }

}  // namespace

WCHAR FoldUpper(WCHAR c) { return Upper(Ascii(), c); }
WCHAR FoldLower(WCHAR c) { return c < 128 ? Ascii().lower[c] : towlower(c); }
bool IsSpace(WCHAR c) { return c < 128 ? Ascii().space[c] : iswspace(c) != 0; }

void AppendReadingKey(std::u16string& out, std::u16string_view text) {
  // The locale's sort key, its bytes two to a unit, high byte first, so that units compare as
  // the bytes do; the key's closing zero (and a zero to fill the last unit) ends it.
  thread_local std::string key;
  const int length = static_cast<int>(std::min<size_t>(text.size(), 0x7FFFFFF));
  key.resize(4 * static_cast<size_t>(length) + 16);
  int bytes = length ? LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, text.data(), length,
                                    reinterpret_cast<LPWSTR>(key.data()), static_cast<int>(key.size()))
                     : 0;
  if (bytes == 0 && length) {
    const int needed = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, text.data(), length, nullptr, 0);
    key.resize(static_cast<size_t>(std::max(needed, 0)));
    bytes = needed > 0 ? LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, text.data(), length,
                                      reinterpret_cast<LPWSTR>(key.data()), needed)
                       : 0;
  }
  if (bytes == 0) {
    // No key to be had: the folded text still sorts, as case-blind comparison would.
    const AsciiClasses& ascii = Ascii();
    for (WCHAR c : text) out.push_back(Upper(ascii, c));
    return;
  }
  for (int i = 0; i < bytes; i += 2) {
    const auto high = static_cast<unsigned char>(key[i]);
    const auto low = i + 1 < bytes ? static_cast<unsigned char>(key[i + 1]) : 0;
    out.push_back(static_cast<WCHAR>(high << 8 | low));
  }
}

int CompareForReading(std::u16string_view a, std::u16string_view b) {
  const int length = static_cast<int>(std::min<size_t>(a.size(), 0x7FFFFFFF));
  const int otherLength = static_cast<int>(std::min<size_t>(b.size(), 0x7FFFFFFF));
  switch (CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), length, b.data(), otherLength)) {
    case CSTR_LESS_THAN: return -1;
    case CSTR_GREATER_THAN: return 1;
    default: return CompareNoCase(a, b);
  }
}

// As _wcsicmp compares, but over counted text that may hold no terminator.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  const AsciiClasses& ascii = Ascii();
  for (size_t i = 0; i < n; ++i) {
    const WCHAR x = Upper(ascii, a[i]), y = Upper(ascii, b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

size_t FindNoCase(std::u16string_view text, std::u16string_view needle, size_t from) {
  if (needle.size() > text.size()) return std::u16string_view::npos;
  const AsciiClasses& ascii = Ascii();
  for (size_t i = from; i + needle.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && Upper(ascii, text[i + k]) == Upper(ascii, needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::u16string_view::npos;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

std::u16string_view Trim(std::u16string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::u16string_view CutToUnits(std::u16string_view text, size_t units) {
  if (text.size() <= units) return text;
  const auto lead = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  const auto trail = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  const bool splitsPair = units > 0 && lead(text[units - 1]) && trail(text[units]);
  return text.substr(0, splitsPair ? units - 1 : units);
}

std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

bool ScanInt(std::u16string_view text, LONG* value, size_t* used) {
  const std::u16string terminated(text);
  LONG v = 0;
  int consumed = 0;
  if (swscanf(terminated.c_str(), u"%d%n", &v, &consumed) != 1) return false;
  *value = v;
  if (used) *used = static_cast<size_t>(consumed);
  return true;
}

bool ScanFloat(std::u16string_view text, float* value) {
  const std::u16string terminated(text);
  float v = 0;
  if (swscanf(terminated.c_str(), u"%f", &v) != 1) return false;
  *value = v;
  return true;
}

}  // namespace zblib

namespace zblib {
HRESULT NewBstr(std::u16string_view text, BSTR* out) {
  *out = text.size() > 0x3FFFFFFF ? nullptr : SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}
}  // namespace zblib
