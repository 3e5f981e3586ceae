// The date as the user's English locale writes it, short and long, with its size rules.
#include <gtest/gtest.h>
#include <windows.h>
#include <winnls_dates.h>

#include <string>

namespace {

// Only the date fields are set, and every time field stays zero.
SYSTEMTIME Day(WORD y, WORD m, WORD d) {
  SYSTEMTIME t{};
  t.wYear = y, t.wMonth = m, t.wDay = d, t.wDayOfWeek = 3;  // a wrong weekday the long form must not trust
  return t;
}

// For each case, the text is checked, then the return value counts the terminator too ("3/5/2024"
// is 8 characters, so the call returns 9). A null buffer with size 0 must return that same needed
// count.
TEST(DateFormat, WritesShortAndLongDatesAsTheLocaleDoes) {
  const struct {
    SYSTEMTIME date;
    DWORD flags;
    const char16_t* text;
  } cases[] = {
      {Day(2024, 3, 5), DATE_SHORTDATE, u"3/5/2024"},
      {Day(1999, 12, 31), 0, u"12/31/1999"},  // the short form is the default
      {Day(2024, 2, 29), DATE_LONGDATE, u"Thursday, February 29, 2024"},
      {Day(2000, 1, 1), DATE_LONGDATE, u"Saturday, January 01, 2000"},
      {Day(1601, 1, 1), DATE_SHORTDATE, u"1/1/1601"},
  };
  for (const auto& c : cases) {
    WCHAR text[64];
    const int n = GetDateFormatW(LOCALE_USER_DEFAULT, c.flags, &c.date, nullptr, text, 64);
    EXPECT_EQ(std::u16string(text), c.text);
    EXPECT_EQ(n, static_cast<int>(std::char_traits<char16_t>::length(c.text)) + 1);
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, c.flags, &c.date, nullptr, nullptr, 0), n);
  }
}

// Each bad date must fail with ERROR_INVALID_PARAMETER: February 29 in a year that is not a leap
// year, month 13, April 31, month 0, and the year 1600, which is before 1601.
TEST(DateFormat, RefusesDatesThatDoNotExistAndShortBuffers) {
  const SYSTEMTIME bad[] = {Day(2023, 2, 29), Day(2024, 13, 1), Day(2024, 4, 31), Day(2024, 0, 1), Day(1600, 5, 5)};
  WCHAR text[64];
  for (const SYSTEMTIME& d : bad) {
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &d, nullptr, text, 64), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  const SYSTEMTIME ok = Day(2024, 3, 5);
  WCHAR small[8];
  // "3/5/2024" needs 9 characters with its terminator, so a buffer of 8 is refused rather than
  // filled with a cut text.
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &ok, nullptr, small, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &ok, u"M/d", text, 64), 0);
  // Asking for the short and the long form at once is refused.
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE | DATE_LONGDATE, &ok, nullptr, text, 64), 0);
  // Today fits the short form.
  EXPECT_GE(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, text, 64), 9);
}

}  // namespace
