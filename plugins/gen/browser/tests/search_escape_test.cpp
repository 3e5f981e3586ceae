// The escaping of a search text for "%QUERY%" in a page address, as a table.
#include <gtest/gtest.h>

#include "plugins/gen/browser/browser_navigation.h"

namespace {

TEST(SearchEscape, CharactersAreKeptReplacedOrEscaped) {
  struct Case {
    const char* name;
    std::u16string text, escaped;
  };
  // A percent sign stays only when two hex digits of either case follow it; otherwise it becomes
  // %25, so "ab%4" gives "ab%254". Escaped codes use upper-case hex without padding: a tab gives
  // %9, CR and LF give %D and %A, and U+20AC gives %20AC.
  const Case cases[] = {
      {"letters, digits and -_.* stay", u"Az09-_.*", u"Az09-_.*"},
      {"a percent sign and two hex digits stays", u"%41b", u"%41b"},
      {"lower-case hex digits count", u"%e9", u"%e9"},
      {"a blank becomes a plus sign", u"a b", u"a+b"},
      {"e acute becomes %E9", u"caf\u00E9", u"caf%E9"},
      {"a percent sign in the last place", u"ab%", u"ab%25"},
      {"a percent sign in the second-last place", u"ab%4", u"ab%254"},
      {"a percent sign before non-hex", u"%zz", u"%25zz"},
      {"reserved characters", u"a&b=c/d?", u"a%26b%3Dc%2Fd%3F"},
      {"a control character: one digit", u"\t", u"%9"},
      {"CR and LF cannot reach a request", u"a\r\nb", u"a%D%Ab"},
      {"a character past 0xFF", u"\u20AC", u"%20AC"},
      {"empty", u"", u""},
  };
  // The case name goes into the failure message to tell which row failed.
  for (const Case& c : cases) EXPECT_EQ(EscapeSearchText(c.text), c.escaped) << c.name;
}

}  // namespace
