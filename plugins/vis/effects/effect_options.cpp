// Reading and writing the effects' values; a key or value that cannot be read gives the default.
#include "plugins/vis/effects/effect_options.h"

// Opens the key under HKEY_CURRENT_USER for each call and closes it before returning, so no handle
// outlives the read.
DWORD ReadEffectValue(const WCHAR* name, DWORD fallback) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kEffectKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return fallback;
  DWORD value = 0, type = 0, size = sizeof value;
  const LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // Only a successful query of a REG_DWORD exactly four bytes long counts; a missing key, a
  // missing value, a string or a value of another size all give `fallback`.
  return result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value ? value : fallback;
}

void WriteEffectValue(const WCHAR* name, DWORD value) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  // Creates the key when it is missing, so the first write also makes it; if it cannot be opened
  // or created, nothing is written.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kEffectKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    return;
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

int EffectScale() {
  // "scale4x" is read first, so it wins when both are set; any nonzero value counts as on, and a
  // missing one as off.
  if (ReadEffectValue(kEffectScale4x, 0)) return 4;
  return ReadEffectValue(kEffectScale2x, 0) ? 2 : 1;
}
