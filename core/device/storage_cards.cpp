// The storage cards the player has seen (see storage_cards.h). Once out, a card's folder is gone
// from the device's root like any folder deleted there: the storage manager's profiles, which
// name the folder each card goes to whether it is in or not, tell a card taken out from a folder
// that never was one, as do the cards seen and the shell's word that one went.
#include "core/device/storage_cards.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/modules/bound_system_functions.h"

namespace {

constexpr DWORD kCardAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY;
constexpr DWORD kCardEvents = SHCNE_DRIVEADD | SHCNE_DRIVEREMOVED;

struct KnownCards {
  std::mutex lock;
  std::vector<std::u16string> paths;  // "\Storage Card", as first seen
};

KnownCards& Known() {
  static KnownCards* cards = new KnownCards;
  return *cards;
}

// Whether the card is known; noted as well when `note` is set.
bool KnownCard(const std::u16string& path, bool note) {
  KnownCards& known = Known();
  std::lock_guard hold(known.lock);
  const bool seen = std::any_of(known.paths.begin(), known.paths.end(),
                                [&](const std::u16string& p) { return _wcsicmp(p.c_str(), path.c_str()) == 0; });
  if (!seen && note) known.paths.push_back(path);
  return seen;
}

// Whether `volume` ("\Storage Card") is the folder of one of the storage manager's profiles.
bool IsCardFolder(const std::u16string& volume) {
  HKEY profiles = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\StorageManager\\Profiles", 0, KEY_READ, &profiles) != ERROR_SUCCESS)
    return false;
  bool found = false;
  for (DWORD i = 0; !found; ++i) {
    WCHAR name[MAX_PATH];
    DWORD chars = MAX_PATH;
    if (RegEnumKeyExW(profiles, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY profile = nullptr;
    if (RegOpenKeyExW(profiles, name, 0, KEY_READ, &profile) != ERROR_SUCCESS) continue;
    WCHAR folder[MAX_PATH] = {};
    DWORD type = 0, bytes = sizeof folder - sizeof(WCHAR);
    found = RegQueryValueExW(profile, u"Folder", nullptr, &type, reinterpret_cast<BYTE*>(folder), &bytes) == ERROR_SUCCESS &&
            type == REG_SZ && _wcsicmp(folder, volume.c_str() + 1) == 0;
    RegCloseKey(profile);
  }
  RegCloseKey(profiles);
  return found;
}

// "\Card" of "\Card\folder\file"; empty for a path that is not a local one below a root folder.
std::u16string VolumeOf(const std::u16string& path) {
  if (path.size() < 2 || path[0] != u'\\' || path[1] == u'\\') return {};
  const size_t second = path.find(u'\\', 1);
  if (second == std::u16string::npos) return {};
  return path.substr(0, second);
}

}  // namespace

void NoteStorageCardsPresent() {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(u"\\*", &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & kCardAttributes) == kCardAttributes) KnownCard(std::u16string(u"\\") + found.cFileName, true);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

bool WatchStorageCards(HWND window) {
  NoteStorageCardsPresent();
  SHCHANGENOTIFYENTRY entry{kCardEvents, nullptr, FALSE};
  return BoundSHChangeNotifyRegister(window, &entry) != FALSE;
}

void StopWatchingStorageCards(HWND window) {
  BoundSHChangeNotifyDeregister(window);
  // Posted before the registration went: nobody else will free them.
  MSG message;
  while (PeekMessageW(&message, window, WM_FILECHANGEINFO, WM_FILECHANGEINFO, PM_REMOVE)) {
    if (message.lParam) BoundSHChangeNotifyFree(reinterpret_cast<FILECHANGENOTIFY*>(message.lParam));
  }
}

std::u16string TakeStorageCardNotice(LPARAM notice) {
  auto* record = reinterpret_cast<FILECHANGENOTIFY*>(notice);
  if (!record) return {};
  const FILECHANGEINFO& info = record->fci;
  std::u16string card;
  if (info.uFlags == SHCNF_PATH && info.dwItem1 && (info.wEventId & kCardEvents)) {
    card = reinterpret_cast<LPCWSTR>(info.dwItem1);
    KnownCard(card, true);
    if (info.wEventId != SHCNE_DRIVEADD) card.clear();
  }
  BoundSHChangeNotifyFree(record);
  return card;
}

std::u16string GoneStorageCardOf(const std::u16string& path) {
  const std::u16string volume = VolumeOf(path);
  if (volume.empty() || GetFileAttributesW(volume.c_str()) != INVALID_FILE_ATTRIBUTES) return {};
  // Asked now, whatever this run saw: the card may have been out since before the start.
  return KnownCard(volume, false) || IsCardFolder(volume) ? volume : std::u16string();
}
