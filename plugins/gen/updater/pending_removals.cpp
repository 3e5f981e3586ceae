// Files that an update retired stay in the folder (they may be in use) until the updater next
// starts: their paths wait as "UpdateRemove0", "UpdateRemove1" ... in the plug-in's settings, and
// the list ends at the first missing or empty value. A download that a killed player left
// unfinished is deleted at that start too; its name is one no plug-in scan takes, so it was
// never loaded.
#include <string>
#include <vector>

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

std::u16string Digits(unsigned k) {
  WCHAR text[16];
  wsprintfW(text, u"%u", k);
  return text;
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

bool DeprecateFile(GenModule& record, const std::u16string& folder, const std::u16string& name) {
  for (unsigned k = 0; k < 1000; ++k) {
    const std::u16string target = folder + u"xremoveme_" + name + Digits(k);
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    if (!MoveFileW((folder + name).c_str(), target.c_str())) return false;
    AddPendingRemoval(record, target);
    return true;
  }
  return false;
}

void RemoveUnfinishedDownloads(const std::u16string& folder) {
  std::vector<std::u16string> leftovers;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + kUnfinishedDownloads).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    leftovers.push_back(folder + found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::u16string& path : leftovers) {
    OutputDebugStringW((u"Plugin Updater: removing the unfinished download " + path + u"\r\n").c_str());
    DeleteFileW(path.c_str());
  }
}
