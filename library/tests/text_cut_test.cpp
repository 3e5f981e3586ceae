// Text shortened for a line or a box that holds only so much: names made from paths, in any
// script, are cut between two characters, never inside a surrogate pair, so what is shown converts
// to UTF-8 whole.
#include <gtest/gtest.h>

#include <string>

#include "utf8_text.h"
#include "wide_text.h"

namespace {

// Whether the bytes are well-formed UTF-8: no stray continuation, no cut sequence, no encoded
// surrogate.
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    if (length == 3 && lead == 0xED && static_cast<unsigned char>(text[i + 1]) >= 0xA0) return false;
    i += length;
  }
  return true;
}

TEST(TextCut, CutsBetweenCharactersAtEveryCutPoint) {
  const struct {
    const char16_t* text;
    size_t units;
    const char16_t* shown;
  } cases[] = {
      {u"", 4, u""},
      {u"Rock", 0, u""},
      {u"Rock", 4, u"Rock"},
      {u"Rock", 9, u"Rock"},
      {u"Motörhead", 4, u"Motö"},
      {u"Ελλάδα", 3, u"Ελλ"},
      {u"Музыка", 5, u"Музык"},
      {u"日本の音楽", 2, u"日本"},
      {u"موسيقى", 4, u"موسي"},
      {u"हिन्दी", 3, u"हिन"},
      {u"\U0001F3B5\U0001F3B6", 1, u""},                  // inside the first pair
      {u"\U0001F3B5\U0001F3B6", 2, u"\U0001F3B5"},        // between the pairs
      {u"\U0001F3B5\U0001F3B6", 3, u"\U0001F3B5"},        // inside the second
      {u"a\U0001D11Eb", 2, u"a"},
      {u"a\U0001D11Eb", 3, u"a\U0001D11E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.text) + " at " + std::to_string(c.units));
    EXPECT_EQ(std::u16string(zblib::CutToUnits(c.text, c.units)), c.shown);
  }
}

// Every cut point of names in several scripts: a prefix of the name, as long as the room allows
// but for the half of a pair, and whole UTF-8 once converted.
TEST(TextCut, EveryCutOfANameInAnyScriptConvertsWhole) {
  const char16_t* names[] = {
      u"\\Storage Card\\Música\\Björk – Vespertine (Édition spéciale)",
      u"\\Storage Card\\Μουσική\\Μίκης Θεοδωράκης – Ζορμπάς",
      u"\\Storage Card\\Музыка\\Дмитрий Шостакович – Симфония № 7",
      u"\\Storage Card\\音楽\\坂本龍一 – 戦場のメリークリスマス",
      u"\\Storage Card\\موسيقى\\فيروز – زهرة المدائن",
      u"\\Storage Card\\संगीत\\रवि शंकर – राग",
      u"\\Storage Card\\\U0001F3B5 Mix \U0001F3B6\\\U0001D11E\U0001D11E \U0001F600 party",
  };
  for (const char16_t* name : names) {
    const std::u16string whole = name;
    for (size_t units = 0; units <= whole.size() + 1; ++units) {
      SCOPED_TRACE(WideToUtf8(whole) + " at " + std::to_string(units));
      const std::u16string shown(zblib::CutToUnits(whole, units));
      ASSERT_EQ(whole.compare(0, shown.size(), shown), 0) << "a prefix of the name";
      ASSERT_LE(shown.size(), units);
      const size_t room = std::min(units, whole.size());
      ASSERT_GE(shown.size() + 1, room) << "only half a pair is left out";
      const std::string utf8 = WideToUtf8(shown);
      ASSERT_TRUE(IsUtf8(utf8));
      ASSERT_EQ(Utf8ToWide(utf8), shown);
    }
  }
}

}  // namespace
