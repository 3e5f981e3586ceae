// Reading and writing the Today item's options (see today_options.h).
#include "today_options.h"

#include <initializer_list>

DWORD ReadTodayOption(const TodayOption& option) {
  HKEY key = nullptr;
  // Any failure gives the option's default: no key, no value, or a value not exactly four bytes; a
  // missing ShowSeek reads as 1.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, TODAY_OPTIONS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return option.fallback;
  DWORD value = 0, size = sizeof value, type = 0;
  const LONG read = RegQueryValueExW(key, option.name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS && size == sizeof value ? value : option.fallback;
}

BOOL WriteTodayOption(const TodayOption& option, DWORD value) {
  HKEY key = nullptr;
  // The key is created when missing; FALSE if it cannot be, or if the value is not set.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, TODAY_OPTIONS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return FALSE;
  const LONG written = RegSetValueExW(key, option.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
  return written == ERROR_SUCCESS;
}

void WriteBackShowOptions() {
  // Each read gives the default when absent, so after one call all three exist as REG_DWORD
  // values.
  for (const TodayOption* option : {&kShowTitle, &kShowSeek, &kShowButtons}) WriteTodayOption(*option, ReadTodayOption(*option));
}
