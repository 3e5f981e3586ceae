// The plug-ins' settings helpers (see plugin_settings.h). Each call opens the key and closes it
// again, so no handle outlives a call into the player.
#include "plugins/gen/plugin_settings.h"

#include <cstring>
#include <vector>

#include "core/interface/player_messages.h"
#include "plugins/gen/gen_plugin.h"

HKEY OpenPluginSettings(GenModule& record) {
  HKEY key = nullptr;
  if (CallPlayer(record, PLAYER_MSG_OPEN_SETTINGS_KEY, record.hDllInstance, sizeof(HINSTANCE), &key, sizeof key) < 0)
    return nullptr;
  return key;
}

int ReadSettingNumber(GenModule& record, LPCWSTR name, int fallback) {
  HKEY key = OpenPluginSettings(record);
  if (!key) return fallback;
  DWORD value = 0, type = 0, size = sizeof value;
  const LONG read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  int result = static_cast<int>(value);
  if (read != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) {
    const DWORD stored = static_cast<DWORD>(fallback);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof stored);
    result = fallback;
  }
  RegCloseKey(key);
  return result;
}

void WriteSettingNumber(GenModule& record, LPCWSTR name, int value) {
  HKEY key = OpenPluginSettings(record);
  if (!key) return;
  const DWORD stored = static_cast<DWORD>(value);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof stored);
  RegCloseKey(key);
}

BOOL ReadSettingString(GenModule& record, LPCWSTR name, LPWSTR buffer, DWORD bufferBytes) {
  const DWORD chars = bufferBytes / sizeof(WCHAR);
  if (!buffer || chars == 0) return FALSE;
  HKEY key = OpenPluginSettings(record);
  if (!key) return FALSE;
  // The whole stored value, however long: a value longer than the caller's buffer is still a
  // value, cut to fit, and never taken for a missing one.
  DWORD type = 0, size = 0;
  BOOL found = FALSE;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    std::vector<WCHAR> text(size / sizeof(WCHAR) + 1, 0);
    DWORD got = static_cast<DWORD>(text.size() * sizeof(WCHAR));
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &got) == ERROR_SUCCESS) {
      text.back() = 0;
      const size_t length = std::min<size_t>(wcslen(text.data()), chars - 1);
      std::memcpy(buffer, text.data(), length * sizeof(WCHAR));
      buffer[length] = 0;
      found = TRUE;
    }
  }
  RegCloseKey(key);
  return found;
}

void WriteSettingString(GenModule& record, LPCWSTR name, LPCWSTR text) {
  if (!text) return;
  HKEY key = OpenPluginSettings(record);
  if (!key) return;
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
}
