// The user's locale orders text as a person reads it: accented letters with their base letters,
// case apart only when asked; sort keys order as the comparison does; bad requests fail.
#include <gtest/gtest.h>
#include <windows.h>
#include <winnls_compare.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

int Compare(DWORD flags, const char16_t* a, const char16_t* b) {
  return CompareStringW(LOCALE_USER_DEFAULT, flags, a, -1, b, -1);
}

TEST(LocaleCompare, AccentsSortWithTheirBaseLettersAndCaseOnlyWhenAsked) {
  const struct {
    DWORD flags;
    const char16_t *a, *b;
    int order;
  } cases[] = {
      {NORM_IGNORECASE, u"Émile", u"The", CSTR_LESS_THAN},       // not after the whole alphabet
      {NORM_IGNORECASE, u"Émile", u"Eric", CSTR_LESS_THAN},      // with E, by the letters after it
      {NORM_IGNORECASE, u"Eliza", u"Émile", CSTR_LESS_THAN},
      {NORM_IGNORECASE, u"Zoë", u"Zoe", CSTR_GREATER_THAN},      // the accent parts equal letters
      {NORM_IGNORECASE, u"Øresund", u"Paris", CSTR_LESS_THAN},
      {NORM_IGNORECASE, u"ábc", u"ABD", CSTR_LESS_THAN},
      {NORM_IGNORECASE, u"the beatles", u"The Beatles", CSTR_EQUAL},
      {0, u"the beatles", u"The Beatles", CSTR_LESS_THAN},       // lower case first, when case counts
      {NORM_IGNORENONSPACE | NORM_IGNORECASE, u"Zoë", u"zoe", CSTR_EQUAL},
      {NORM_IGNORECASE, u"E\u0301mile", u"Émile", CSTR_EQUAL},  // a combining accent is the same letter
      {NORM_IGNORECASE, u"", u"a", CSTR_LESS_THAN},
      {NORM_IGNORECASE, u"track 2", u"track 10", CSTR_GREATER_THAN},  // digits as characters
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Compare(c.flags, c.a, c.b), c.order) << static_cast<int>(c.flags);
    EXPECT_EQ(Compare(c.flags, c.b, c.a), 4 - c.order) << "the other way round";
  }
  // Counted texts stop at their count.
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, u"Émilexx", 5, u"émile", 5), CSTR_EQUAL);
}

std::string Key(DWORD flags, const std::u16string& text) {
  const int size = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | flags, text.c_str(), -1, nullptr, 0);
  EXPECT_GT(size, 0);
  std::string key(static_cast<size_t>(size), '\0');
  EXPECT_EQ(LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | flags, text.c_str(), -1,
                         reinterpret_cast<LPWSTR>(key.data()), size),
            size);
  EXPECT_EQ(key.back(), '\0') << "a key ends in its zero";
  return key;
}

TEST(LocaleCompare, SortKeysOrderAsTheComparisonDoes) {
  const std::vector<std::u16string> texts = {u"The Beatles", u"Émile", u"eric", u"Zoë", u"Anna", u"émile", u"Øresund",
                                             u"the beatles", u"Zoe", u"", u"日本", u"ABBA"};
  for (const std::u16string& a : texts) {
    for (const std::u16string& b : texts) {
      const int byKeys = Key(NORM_IGNORECASE, a).compare(Key(NORM_IGNORECASE, b));
      const int compared = Compare(NORM_IGNORECASE, a.c_str(), b.c_str());
      EXPECT_EQ(byKeys < 0 ? CSTR_LESS_THAN : byKeys > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL, compared);
    }
  }
}

TEST(LocaleCompare, BadRequestsFailWithInvalidParameter) {
  char key[64];
  const struct {
    int answer;
    const char* what;
  } cases[] = {
      {CompareStringW(LOCALE_USER_DEFAULT, 0, nullptr, -1, u"a", -1), "no first text"},
      {CompareStringW(LOCALE_USER_DEFAULT, 0x40000000, u"a", -1, u"a", -1), "a flag unknown"},
      {LCMapStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, u"a", -1, reinterpret_cast<LPWSTR>(key), 64), "no map asked"},
      {LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, u"a", -1, nullptr, 64), "no room given"},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(c.answer, 0) << c.what;
  }
  SetLastError(0);
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"a", -1, nullptr, -1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A key longer than the room is not cut: the call fails and says so.
  SetLastError(0);
  EXPECT_EQ(LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, u"a rather long text", -1, reinterpret_cast<LPWSTR>(key), 4),
            0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace
