// The locale's time of day and date, as the user's English locale writes them: the status
// strip's clock and the file dialog's date column.
#include <windows.h>
#include <winnls_dates.h>

namespace {

// Copies the n characters of `out` and a terminator into text; with size 0 only counts them.
int Answer(const WCHAR* out, int n, LPWSTR text, int size) {
  // With size 0 the answer is the buffer size the caller needs, which counts the terminator: "9:05
  // AM" gives 8.
  if (size == 0) return n + 1;
  if (size < n + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // `i <= n` also copies the terminator that wsprintfW left at out[n].
  for (int i = 0; i <= n; ++i) text[i] = out[i];
  return n + 1;
}

bool BadRequest(LPCWSTR format, LPWSTR text, int size) {
  // Only a null format is accepted, so any caller-given picture is refused. A negative size is
  // refused, and a nonzero size needs a buffer.
  if (!format && size >= 0 && (size == 0 || text)) return false;
  SetLastError(ERROR_INVALID_PARAMETER);
  return true;
}

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `m` must be 1..12. GetDateFormatW checks the month before it calls this.
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// 0 Sunday .. 6 Saturday, from the date itself (Sakamoto's rule).
int DayOfWeek(int y, int m, int d) {
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) --y;
  // January and February count as months of the year before. Tracing 2024-03-01: 2024 + 506 - 20 +
  // 5 + 2 + 1 = 2518, and 2518 % 7 = 5, which is Friday.
  return (y + y / 4 - y / 100 + y / 400 + kOffsets[m - 1] + d) % 7;
}

}  // namespace

extern "C" int WINAPI GetTimeFormatW(LCID, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR text, int size) {
  if (BadRequest(format, text, size)) return 0;
  SYSTEMTIME now{};
  if (!time) GetLocalTime(&now);
  const SYSTEMTIME& t = time ? *time : now;
  if (t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // "h:mm:ss tt", 12-hour, no leading zero for the hour.
  const bool h24 = (flags & TIME_FORCE24HOURFORMAT) != 0;
  // In 12-hour form, hour 0 shows as 12 and hour 13 as 1. Hour 12 stays 12 and, because the marker
  // tests wHour < 12, gets PM.
  const int hour = h24 ? t.wHour : (t.wHour % 12 == 0 ? 12 : t.wHour % 12);
  WCHAR out[32];
  // The longest result, "12:59:59 PM", needs 12 of the 32 characters.
  int n = wsprintfW(out, u"%d", hour);
  if (!(flags & TIME_NOMINUTESORSECONDS)) {
    n += wsprintfW(out + n, u":%02d", t.wMinute);
    // Seconds are written only when minutes are.
    if (!(flags & TIME_NOSECONDS)) n += wsprintfW(out + n, u":%02d", t.wSecond);
  }
  if (!h24 && !(flags & TIME_NOTIMEMARKER)) n += wsprintfW(out + n, u" %s", t.wHour < 12 ? u"AM" : u"PM");
  return Answer(out, n, text, size);
}

extern "C" int WINAPI GetDateFormatW(LCID, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR text, int size) {
  // Asking for both forms is refused. Asking for neither gives the short form.
  if (BadRequest(format, text, size) || (flags & DATE_SHORTDATE && flags & DATE_LONGDATE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  SYSTEMTIME now{};
  if (!date) GetLocalTime(&now);
  const SYSTEMTIME& d = date ? *date : now;
  // The month is checked before DaysInMonth uses it, because `||` stops at the first failure. For
  // example, 2023-02-29 is refused.
  if (d.wYear < 1601 || d.wYear > 30827 || d.wMonth < 1 || d.wMonth > 12 || d.wDay < 1 ||
      d.wDay > DaysInMonth(d.wYear, d.wMonth)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WCHAR out[64];
  int n = 0;
  if (flags & DATE_LONGDATE) {
    static constexpr LPCWSTR kDays[] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    static constexpr LPCWSTR kMonths[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                          u"July",    u"August",   u"September", u"October", u"November", u"December"};
    // The day is zero-padded: 2024-03-01 becomes "Friday, March 01, 2024".
    n = wsprintfW(out, u"%s, %s %02d, %d", kDays[DayOfWeek(d.wYear, d.wMonth, d.wDay)], kMonths[d.wMonth - 1], d.wDay,
                  d.wYear);
  } else {
    // Nothing is padded here: "3/1/2024".
    n = wsprintfW(out, u"%d/%d/%d", d.wMonth, d.wDay, d.wYear);
  }
  return Answer(out, n, text, size);
}
