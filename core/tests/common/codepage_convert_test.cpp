// The code-page front ends: UTF-8 and the raw UTF-16 copy done by the program itself, bounded
// by the output buffer, and every other code page handed to the platform.
#include <gtest/gtest.h>

#include <string>

#include "core/common/codepage_convert.h"

namespace {

// With length -1 the input is read through its terminator, so the count of 4 includes the null.
// The call with no buffer only measures. The call with a buffer writes "abc" and the null and
// leaves out[4] as 'x'. With length 2 only two units are taken, so no terminator is counted or
// written.
TEST(WideToMultiByte, Utf8CountsAndWritesTheTerminatorWithLengthMinusOne) {
  char out[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(WideToMultiByte(CP_UTF8, 0, u"abc", -1, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(WideToMultiByte(CP_UTF8, 0, u"abc", -1, out, sizeof out, nullptr, nullptr), 4);
  EXPECT_EQ(std::string(out, 5), std::string("abc\0x", 5));
  EXPECT_EQ(WideToMultiByte(CP_UTF8, 0, u"abc", 2, out, sizeof out, nullptr, nullptr), 2);
}

// U+2022 takes the three bytes E2 80 A2 in UTF-8, so two of them need 6 bytes. With room for 5,
// the second does not fit whole and is dropped entirely rather than cut, so 3 is returned and
// out[3] and out[4] stay 'x'. The sizing call still reports the full 6.
TEST(WideToMultiByte, Utf8NeverWritesPastTheOutputAndCutsOnlyBetweenCharacters) {
  char out[6];
  std::fill(std::begin(out), std::end(out), 'x');
  EXPECT_EQ(WideToMultiByte(CP_UTF8, 0, u"\u2022\u2022", 2, out, 5, nullptr, nullptr), 3);
  EXPECT_EQ(std::string(out, 6), "\xE2\x80\xA2xxx");
  EXPECT_EQ(WideToMultiByte(CP_UTF8, 0, u"\u2022\u2022", 2, nullptr, 0, nullptr, nullptr), 6);
}

// Code page 1252 is handed to the platform, which maps the euro sign to the single byte 0x80.
TEST(WideToMultiByte, OtherCodePagesGoToThePlatform) {
  char out[4] = {};
  EXPECT_EQ(WideToMultiByte(1252, 0, u"\u20AC", 1, out, sizeof out, nullptr, nullptr), 1);
  EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x80);
}

// Each pair of bytes becomes one unit, low byte first, so 41 00 gives 'A' and the count is half
// the byte count. The odd case pairs 41 20 into U+2041 and drops the lone last byte. Zero input
// bytes give 0, and an output of one unit caps four input bytes at 1.
TEST(MultiByteToWide, RawUtf16CopyTakesLowByteFirst) {
  const char bytes[] = {0x41, 0x00, 0x42, 0x00};
  WCHAR out[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(MultiByteToWide(kRawUtf16CodePage, 0, bytes, 4, nullptr, 0), 2);
  EXPECT_EQ(MultiByteToWide(kRawUtf16CodePage, 0, bytes, 4, out, 4), 2);
  EXPECT_EQ(std::u16string(out, 3), u"ABx");
  const char odd[] = {0x41, 0x20, 0x42};
  EXPECT_EQ(MultiByteToWide(kRawUtf16CodePage, 0, odd, 3, out, 4), 1);  // half a character is left out
  EXPECT_EQ(out[0], u'\u2041');
  EXPECT_EQ(MultiByteToWide(kRawUtf16CodePage, 0, bytes, 0, out, 4), 0);
  EXPECT_EQ(MultiByteToWide(kRawUtf16CodePage, 0, bytes, 4, out, 1), 1);  // bounded by the output
}

TEST(MultiByteToWide, Utf8DecodesUpToTheOutputSize) {
  const char text[] = "A\x95\xC3\xA9\xF0\x9F\x8E\xB5";
  WCHAR out[8];
  std::fill(std::begin(out), std::end(out), u'x');
  // Units counted: 'A' 1, the single byte 0x95 read as U+2022 1, C3 A9 as U+00E9 1, the four-byte
  // U+1F3B5 as a surrogate pair 2, and the terminator 1, giving 6. With 4 units of room, the pair
  // finds only one unit left, so decoding stops at 3 and out[3] stays 'x'.
  EXPECT_EQ(MultiByteToWide(CP_UTF8, 0, text, -1, nullptr, 0), 6);
  EXPECT_EQ(MultiByteToWide(CP_UTF8, 0, text, -1, out, 8), 6);
  EXPECT_EQ(std::u16string(out, 7), std::u16string(u"A\u2022\u00E9\U0001F3B5\0x", 7));
  std::fill(std::begin(out), std::end(out), u'x');
  EXPECT_EQ(MultiByteToWide(CP_UTF8, 0, text, -1, out, 4), 3);  // the pair needs two units
  EXPECT_EQ(std::u16string(out, 4), u"A\u2022\u00E9x");
}

// E2 80 starts a three-byte sequence that the input ends inside, so decoding stops after "ab" and
// returns 2. C3 followed by 'A' is no sequence, so C3 becomes U+00C3 on its own and 'A' and 'B'
// are still read, giving 3.
TEST(MultiByteToWide, Utf8EndsAtASequenceCutShortAndKeepsAsciiAfterAFalseLead) {
  WCHAR out[8];
  EXPECT_EQ(MultiByteToWide(CP_UTF8, 0, "ab\xE2\x80", 4, out, 8), 2);
  EXPECT_EQ(MultiByteToWide(CP_UTF8, 0, "\xC3" "AB", 3, out, 8), 3);
  EXPECT_EQ(std::u16string(out, 3), u"\u00C3AB");
}

// The byte 0x80 in code page 1252 comes back from the platform as the euro sign.
TEST(MultiByteToWide, OtherCodePagesGoToThePlatform) {
  WCHAR out[4] = {};
  EXPECT_EQ(MultiByteToWide(1252, 0, "\x80", 1, out, 4), 1);
  EXPECT_EQ(out[0], u'\u20AC');
}

}  // namespace
