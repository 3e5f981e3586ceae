// Files that an update retired stay in the folder (they may be in use) until the updater next
// starts: their paths wait as "UpdateRemove0", "UpdateRemove1" ... in the plug-in's settings, and
// the list ends at the first missing or empty value.
#include <string>

#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/updater/plugin_updater.h"

namespace {

// A whole path: one cut short could name another file, which would then be deleted.
constexpr DWORD kPathBytes = MAX_PATH * sizeof(WCHAR);

std::u16string ValueName(int index) {
  WCHAR name[32];
  wsprintfW(name, u"UpdateRemove%d", index);
  return name;
}

std::u16string PendingAt(GenModule& record, int index) {
  WCHAR path[kPathBytes / sizeof(WCHAR)] = {};
  return ReadSettingString(record, ValueName(index).c_str(), path, sizeof path) ? path : u"";
}

}  // namespace

void AddPendingRemoval(GenModule& record, const std::u16string& path) {
  int index = 0;
  while (!PendingAt(record, index).empty()) ++index;
  WriteSettingString(record, ValueName(index).c_str(), path.c_str());
}

void RemovePendingFiles(GenModule& record) {
  for (int index = 0;; ++index) {
    const std::u16string path = PendingAt(record, index);
    if (path.empty()) break;
    DeleteFileW(path.c_str());
    // The value goes whether or not the file could: a file that can't be deleted is not retried.
    if (HKEY key = OpenPluginSettings(record)) {
      RegDeleteValueW(key, ValueName(index).c_str());
      RegCloseKey(key);
    }
  }
}
