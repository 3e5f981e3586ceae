// Integer text conversions of the C runtime (wcstol, wcstoul, _wtoi, _itow ...) in the device's
// 32-bit long: out-of-range text clamps and sets ERANGE rather than wrapping.
#include "coredll/runtime/wcrt_number.h"

#include <windows.h>

#include <cerrno>
#include <climits>

namespace zb {
namespace {

// Letters map to 10 through 35 and any other character to 99. A single `< base` test therefore
// rejects non-digits for every base up to 36.
int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return 99;
}

}  // namespace

// Example: with base 0, "0xz" has a prefix but no hex digit after it. The base becomes 8 and only
// the "0" is read, giving length 1. With base 16, "0x1F" skips the prefix and reads 31.
ParsedInteger ParseInteger(const char16_t* text, size_t limit, int base) {
  ParsedInteger r;
  size_t i = 0;
  if (i < limit && (text[i] == u'+' || text[i] == u'-')) r.negative = text[i++] == u'-';
  bool hasPrefix = i + 1 < limit && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X');
  bool prefixHasDigit = hasPrefix && i + 2 < limit && DigitValue(text[i + 2]) < 16;
  if (base == 0) base = hasPrefix && prefixHasDigit ? 16 : (i < limit && text[i] == u'0') ? 8 : 10;
  if (base == 16 && prefixHasDigit) i += 2;
  // This check comes after the base-0 choice, so only an explicit bad base is rejected here. It
  // returns an empty result with length 0.
  if (base < 2 || base > 36) return {};
  size_t first = i;
  for (; i < limit && DigitValue(text[i]) < base; ++i) {
    uint64_t d = static_cast<uint64_t>(DigitValue(text[i]));
    // magnitude * base + d exceeds UINT64_MAX exactly when magnitude > (UINT64_MAX - d) / base.
    // Once saturated, the test stays true, so the rest of the digits are still consumed while the
    // value stays at UINT64_MAX.
    if (r.magnitude > (UINT64_MAX - d) / static_cast<uint64_t>(base)) {
      r.overflow = true;
      r.magnitude = UINT64_MAX;
    } else if (!r.overflow) {
      r.magnitude = r.magnitude * base + d;
    }
  }
  // A lone sign or prefix yields no number, and its sign is dropped with it.
  if (i == first) return {};
  // The length counts from the start of the text, so it includes the sign and the skipped "0x".
  r.length = i;
  return r;
}

}  // namespace zb

namespace {

const char16_t* SkipSpace(const char16_t* s) {
  while (iswspace(*s)) ++s;
  return s;
}

// The number at s after white space, with end set past it (or to s when there is none).
zb::ParsedInteger ReadNumber(const char16_t* s, char16_t** end, int base) {
  zb::ParsedInteger n;
  // Base 1 and bases outside 0..36 set EINVAL and return zero, leaving end at s.
  if (base == 1 || base < 0 || base > 36) {
    errno = EINVAL;
  } else {
    const char16_t* start = SkipSpace(s);
    n = zb::ParseInteger(start, SIZE_MAX, base);
    if (n.length) s = start + n.length;
  }
  if (end) *end = const_cast<char16_t*>(s);
  return n;
}

// Digits are produced least significant first and then reversed. The do-while writes "0" for zero.
// The caller's buffer must hold the sign, every digit and the terminator: 33 units for 32 bits in
// radix 2.
char16_t* Digits(uint64_t magnitude, bool negative, char16_t* buffer, int radix) {
  if (radix < 2 || radix > 36) {
    buffer[0] = 0;
    return buffer;
  }
  char16_t reversed[72];
  size_t n = 0;
  do {
    int d = static_cast<int>(magnitude % radix);
    reversed[n++] = static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + d - 10);
    magnitude /= radix;
  } while (magnitude);
  char16_t* p = buffer;
  if (negative) *p++ = u'-';
  while (n) *p++ = reversed[--n];
  *p = 0;
  return buffer;
}

}  // namespace

LONG wcstol(const char16_t* s, char16_t** end, int base) {
  zb::ParsedInteger n = ReadNumber(s, end, base);
  // The negative side allows 2^31, so "-2147483648" is in range.
  uint64_t limit = n.negative ? uint64_t{1} << 31 : INT32_MAX;
  if (n.overflow || n.magnitude > limit) {
    errno = ERANGE;
    return n.negative ? INT32_MIN : INT32_MAX;
  }
  // The negation is done in 64 bits and then cut to 32. For magnitude 2147483648 this gives
  // INT32_MIN.
  return n.negative ? static_cast<LONG>(0 - n.magnitude) : static_cast<LONG>(n.magnitude);
}

ULONG wcstoul(const char16_t* s, char16_t** end, int base) {
  zb::ParsedInteger n = ReadNumber(s, end, base);
  // The range test is made on the magnitude before the sign. So "-4294967295" yields 1, while
  // "-4294967296" sets ERANGE.
  if (n.overflow || n.magnitude > UINT32_MAX) {
    errno = ERANGE;
    return UINT32_MAX;
  }
  // As in C, "-1" is the negation in the unsigned type.
  return static_cast<ULONG>(n.negative ? 0 - n.magnitude : n.magnitude);
}

// There is no end pointer and the base is 10, but clamping and ERANGE still apply.
int _wtoi(const char16_t* s) { return wcstol(s, nullptr, 10); }
LONG _wtol(const char16_t* s) { return wcstol(s, nullptr, 10); }

// Only base 10 shows a sign; other radixes show the value's two's-complement bits.
char16_t* _itow(int value, char16_t* buffer, int radix) {
  bool negative = radix == 10 && value < 0;
  // Widening to int64 first lets INT_MIN give 2147483648 without overflow. In radix 16, -1 becomes
  // 0xFFFFFFFF and prints "ffffffff".
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(static_cast<int64_t>(value)) : static_cast<uint32_t>(value);
  return Digits(magnitude, negative, buffer, radix);
}

// Forwards to _itow, so the same sign rule holds.
char16_t* _ltow(LONG value, char16_t* buffer, int radix) { return _itow(value, buffer, radix); }

// The value is unsigned, so no sign is ever written.
char16_t* _ultow(ULONG value, char16_t* buffer, int radix) { return Digits(value, false, buffer, radix); }
