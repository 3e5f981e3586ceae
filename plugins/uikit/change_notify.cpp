// The kit's file-change notifications (see change_notify.h). On Smartphone systems of major
// version 3 the shell does not tell a program about the changes it makes itself, so the kit keeps
// its own registrations and posts its own records, shared by every window that matches and freed
// by the last one that hands it back.
#include "plugins/uikit/change_notify.h"

#include <zbproc.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugins/uikit/platform_probe.h"

namespace {

struct KitRegistration {
  HWND window;
  DWORD mask;
  std::u16string folder;
  bool recursive;
};

// Freed with the library that holds it.
std::vector<KitRegistration>& Registrations() {
  static std::vector<KitRegistration> list;
  return list;
}

bool KeepsOwnRegistrations() { return IsSmartphonePlatform() && IsOsVersionAtLeast(3, TRUE); }

typedef BOOL (*RegisterFn)(HWND, SHCHANGENOTIFYENTRY*);
typedef BOOL (*DeregisterFn)(HWND);
typedef void (*FreeFn)(FILECHANGENOTIFY*);

// The shell's function by its name, else by its older name; the library stays loaded while it is
// called and is freed after.
template <class Fn, class R, class Call>
R CallShell(LPCWSTR name, LPCWSTR olderName, R missing, Call call) {
  HMODULE shell = LoadLibraryW(u"aygshell.dll");
  if (!shell) return missing;
  auto fn = ProcAs<Fn>(GetProcAddressW(shell, name));
  if (!fn) fn = ProcAs<Fn>(GetProcAddressW(shell, olderName));
  const R result = fn ? static_cast<R>(call(fn)) : missing;
  FreeLibrary(shell);
  return result;
}

WCHAR* CopyOf(LPCWSTR text) {
  if (!text) return nullptr;
  const size_t chars = wcslen(text) + 1;
  auto* copy = new WCHAR[chars];
  std::memcpy(copy, text, chars * sizeof(WCHAR));
  return copy;
}

bool StartsWithFolder(const std::u16string& path, const std::u16string& folder) {
  return path.size() >= folder.size() && _wcsnicmp(path.c_str(), folder.c_str(), folder.size()) == 0;
}

// Directly in the folder: a backslash after the folder's name and none after it.
bool DirectlyIn(const std::u16string& path, const std::u16string& folder) {
  return path.size() > folder.size() && path[folder.size()] == u'\\' &&
         path.find(u'\\', folder.size() + 1) == std::u16string::npos;
}

bool Matches(const KitRegistration& r, LONG event, const std::u16string& path, const std::u16string& second) {
  if (!(r.mask & static_cast<DWORD>(event))) return false;
  if (!StartsWithFolder(path, r.folder) || !StartsWithFolder(second, r.folder)) return false;
  if (r.recursive || _wcsicmp(path.c_str(), r.folder.c_str()) == 0 || _wcsicmp(second.c_str(), r.folder.c_str()) == 0)
    return true;
  return DirectlyIn(path, r.folder) || DirectlyIn(second, r.folder);
}

struct KitRecord {
  LONG references;
  FILECHANGEINFO info;
};

void DeleteRecord(KitRecord* record) {
  delete[] reinterpret_cast<WCHAR*>(record->info.dwItem1);
  delete[] reinterpret_cast<WCHAR*>(record->info.dwItem2);
  delete record;
}

}  // namespace

void ResetChangeNotify() { Registrations().clear(); }

BOOL RegisterChangeNotify(HWND window, SHCHANGENOTIFYENTRY* entry) {
  if (entry && KeepsOwnRegistrations())
    Registrations().push_back({window, entry->dwEventMask, entry->pszWatchDir ? entry->pszWatchDir : u"",
                               entry->fRecursive != FALSE});
  return CallShell<RegisterFn>(u"SHChangeNotifyRegister", u"SHFileNotifyAdd", FALSE,
                               [&](RegisterFn fn) { return fn(window, entry); });
}

BOOL DeregisterChangeNotify(HWND window) {
  auto& list = Registrations();
  std::erase_if(list, [window](const KitRegistration& r) { return r.window == window; });
  return CallShell<DeregisterFn>(u"SHChangeNotifyDeregister", u"SHFileNotifyRemove", FALSE,
                                 [&](DeregisterFn fn) { return fn(window); });
}

void FreeChangeNotify(FILECHANGENOTIFY* record) {
  if (!record) return;
  if (record->fci.uFlags & KIT_CHANGE_MARKER) {
    auto* kit = reinterpret_cast<KitRecord*>(record);
    if (InterlockedDecrement(&kit->references) <= 0) DeleteRecord(kit);
    return;
  }
  CallShell<FreeFn>(u"SHChangeNotifyFree", u"SHFileNotifyFree", 0, [&](FreeFn fn) {
    fn(record);
    return 0;
  });
}

int RaiseChangeNotify(LONG event, LPCWSTR path, LPCWSTR secondPath) {
  if (!KeepsOwnRegistrations()) return 0;
  DWORD attributes = 0;
  switch (event) {
    case SHCNE_RENAMEITEM:
      if (!path || !secondPath) return 0;
      attributes = GetFileAttributesW(secondPath);
      break;
    case SHCNE_CREATE:
      if (!path || secondPath) return 0;
      attributes = GetFileAttributesW(path);
      break;
    case SHCNE_DELETE:
      if (!path || secondPath) return 0;
      break;
    default:
      return 0;
  }
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  const std::u16string first = path, second = secondPath ? secondPath : path;
  LONG matching = 0;
  for (const KitRegistration& r : Registrations())
    if (Matches(r, event, first, second)) ++matching;
  // Delivered to nobody, the record would only be lost: none is made.
  if (matching == 0) return 0;
  auto* record = new KitRecord{};
  record->references = matching;
  record->info.cbSize = sizeof(FILECHANGEINFO);
  record->info.wEventId = event;
  record->info.uFlags = SHCNF_PATH | KIT_CHANGE_MARKER;
  record->info.dwItem1 = reinterpret_cast<ULONG_PTR>(CopyOf(path));
  record->info.dwItem2 = reinterpret_cast<ULONG_PTR>(CopyOf(secondPath));
  record->info.dwAttributes = attributes;
  for (const KitRegistration& r : Registrations())
    if (Matches(r, event, first, second)) PostMessageW(r.window, KIT_WM_FILECHANGE, 0, reinterpret_cast<LPARAM>(record));
  return 0;
}
