// Each plug-in's values under the library's settings key, which the player opens on request
// ("Software\Kestrane\Zonbrel\Plugins\gen_omnia"): numbers as REG_DWORD, read with a default
// that is stored when the value is missing, and strings as REG_SZ.
#pragma once
#include <windows.h>

#include "core/interface/gen_module.h"

// The key, or null when the player has none (or the record no callback); the caller closes it.
HKEY OpenPluginSettings(GenModule& record);

// The stored number, else `fallback`, which is then stored so the next read finds it.
int ReadSettingNumber(GenModule& record, LPCWSTR name, int fallback);
void WriteSettingNumber(GenModule& record, LPCWSTR name, int value);
// The stored text into `buffer` of `bufferBytes` bytes, cut to fit when the value is longer;
// TRUE when a value was there. A missing value or key leaves the buffer as it was.
BOOL ReadSettingString(GenModule& record, LPCWSTR name, LPWSTR buffer, DWORD bufferBytes);
void WriteSettingString(GenModule& record, LPCWSTR name, LPCWSTR text);
