// The locale's date format, beside winnls.h: the file dialog's date column is its only caller.
#pragma once
#include "winnls.h"

#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002

extern "C" {

// The date as the locale writes it: DATE_SHORTDATE (the default) "M/d/yyyy", DATE_LONGDATE
// "dddd, MMMM dd, yyyy" for the user's English locale; a null date is today. The format must be
// null. Answers the characters written with the terminator (or needed, for a size of 0); 0 on
// failure (ERROR_INVALID_PARAMETER, ERROR_INSUFFICIENT_BUFFER).
int WINAPI GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR text, int size);

}  // extern "C"
