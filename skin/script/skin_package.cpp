// Skin package entries through zarvex. The listing of the last package is cached; a listing is
// keyed by the package's path and its last-write time, so a package replaced under the same name
// is listed again. An extraction counts only when the entry was written now: a stale file of the
// same name in the temporary folder is removed first. The built-in skin's files are listed from the
// program's own image.
#include "skin_package.h"

#include <zarvex.h>
#include <zbproc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builtin_skin.h"
#include "skin_description.h"
#include "skin_file_types.h"

namespace {

// One package's listing as the cache holds it: `written` is zero for the built-in skin, and
// `names` stays empty both when the package is refused and when it could not be listed.
struct Listing {
  std::u16string path;
  FILETIME written{};
  std::vector<std::u16string> names;
  std::u16string refusal;  // why a readable package has no entries
};

// The single listing shared by every lookup in this file, so asking about a second package
// replaces the first one's listing.
Listing& Cache() {
  static Listing listing;
  return listing;
}

// The zarvex entry points found by ordinal; any of them stays null when the library or that export
// is missing, and each caller checks the pointer it uses.
struct Zarvex {
  HMODULE module = nullptr;
  ZARVEX_LIST_FN list = nullptr;
  ZARVEX_EXTRACT_FN extract = nullptr;
  ZARVEX_COUNT_FN begin = nullptr, end = nullptr;
};

// The callback zarvex asks through: errors are shown, questions get their first answer.
int CALLBACK AnswerZarvex(LPCWSTR text, UINT flags) {
  if ((flags & MB_ICONMASK) == MB_ICONERROR) return MessageBoxW(GetForegroundWindow(), text, u"Error", flags);
  return (flags & MB_TYPEMASK) == MB_YESNO || (flags & 3) ? IDYES : IDOK;
}

// Loads the library and resolves its exports once, on the first call; later calls return the same
// block, even when loading failed. The setup export is called only when it exists.
const Zarvex& Library() {
  static Zarvex z = [] {
    Zarvex z;
    z.module = LoadLibraryW(u"zarvex.dll");
    if (!z.module) return z;
    auto at = [&z](int ordinal) { return GetProcAddressW(z.module, MAKEINTRESOURCEW(ordinal)); };
    z.list = ProcAs<ZARVEX_LIST_FN>(at(ZARVEX_ORDINAL_LIST));
    z.extract = ProcAs<ZARVEX_EXTRACT_FN>(at(ZARVEX_ORDINAL_EXTRACT));
    z.begin = ProcAs<ZARVEX_COUNT_FN>(at(ZARVEX_ORDINAL_BEGIN_COUNT));
    z.end = ProcAs<ZARVEX_COUNT_FN>(at(ZARVEX_ORDINAL_END_COUNT));
    if (auto setup = ProcAs<ZARVEX_SETUP_FN>(at(ZARVEX_ORDINAL_SETUP))) {
      const ZARVEX_SETUP block{12, AnswerZarvex, 0};
      setup(&block, 0);
    }
    return z;
  }();
  return z;
}

// The package's last-write time and size: a package replaced under its name differs in one.
FILETIME LastWrite(LPCWSTR path) {
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(path, &data);
  // A package that cannot be found gives the zero time, which a later call for the same missing
  // path matches again.
  if (find == INVALID_HANDLE_VALUE) return FILETIME{};
  FindClose(find);
  // The low word of the size is XORed into the low word of the time, so a replacement of a
  // different size is told apart even when its write time is the same.
  return FILETIME{data.ftLastWriteTime.dwLowDateTime ^ data.nFileSizeLow, data.ftLastWriteTime.dwHighDateTime};
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

std::u16string Megabytes(unsigned long long bytes) {
  WCHAR text[32];
  // Rounds up to whole megabytes: 1 byte gives "1 MB", 0 gives "0 MB", and 8 << 20 bytes gives
  // exactly "8 MB".
  wsprintfW(text, u"%u MB", static_cast<unsigned>((bytes + (1u << 20) - 1) >> 20));
  return text;
}

// Why the listed entries are more than a skin package may hold; empty when within the bounds.
std::u16string Refusal(std::vector<ZARVEX_ENTRY>& entries, int count) {
  // The listing is given exactly kSkinPackageCapacity slots, so a count that reaches it may have
  // been cut short; such a package is refused and not listed in part.
  if (count >= kSkinPackageCapacity) {
    WCHAR text[96];
    wsprintfW(text, u"it holds %d entries, more than the %d a skin package may", count, kSkinPackageCapacity - 1);
    return text;
  }
  unsigned long long total = 0;
  for (int i = 0; i < count; ++i) {
    ZARVEX_ENTRY& e = entries[i];
    // Terminates each stored name before it is put into a message or copied into the listing.
    e.name[259] = 0;
    // An entry whose size does not fit the field counts as 4 GB, which is always past the
    // per-entry bound.
    const unsigned long long size = e.unpackedSize == ZARVEX_SIZE_HUGE ? 1ULL << 32 : e.unpackedSize;
    if (size > kSkinEntryMaxBytes)
      return u"its entry \"" + std::u16string(e.name) + u"\" unpacks to " + (size >> 32 ? u"4 GB or more" : Megabytes(size)) +
             u", more than the " + Megabytes(kSkinEntryMaxBytes) + u" one entry may";
    total += size;
  }
  if (total > kSkinPackageMaxBytes)
    return u"it unpacks to " + Megabytes(total) + u" in all, more than the " + Megabytes(kSkinPackageMaxBytes) +
           u" a skin package may";
  return {};
}

// The cached listing of the package, listed again when another package or a newer file is asked.
const Listing& Listed(LPCWSTR package) {
  Listing& cache = Cache();
  // The built-in skin is keyed by its path alone (compared with case), because its names come from
  // the program image and it has no file time.
  if (IsBuiltInSkinPackage(package)) {
    if (cache.path != package) cache = Listing{package, {}, BuiltInSkinFileNames(package), {}};
    return cache;
  }
  const FILETIME written = LastWrite(package);
  // Another package is keyed by its path (compared without case) together with its time and size,
  // so the same package asked twice in a row is listed only once.
  if (!_wcsicmp(cache.path.c_str(), package) && SameTime(cache.written, written)) return cache;
  // The cache is reset before listing, so a failed listing is also cached with no names and no
  // refusal until the path or the file changes.
  cache = Listing{package, written, {}, {}};
  const Zarvex& z = Library();
  if (!z.list) return cache;
  std::vector<ZARVEX_ENTRY> entries(kSkinPackageCapacity);
  int count = kSkinPackageCapacity;
  // When the listing fails or returns a negative count, the cache keeps its empty names and
  // callers see a package with no entries.
  if (!z.list(package, entries.data(), &count) || count < 0) return cache;
  cache.refusal = Refusal(entries, count);
  if (!cache.refusal.empty()) {
    const std::u16string note = u"Skin: " + std::u16string(package) + u" is refused: " + cache.refusal + u"\r\n";
    OutputDebugStringW(note.c_str());
    return cache;
  }
  for (int i = 0; i < count; ++i) cache.names.emplace_back(entries[i].name);
  return cache;
}

// The part after the last '\\' or '/': "img/skin/a.bmp" gives "a.bmp", and a name with no
// separator is returned whole.
LPCWSTR FilePart(LPCWSTR name) {
  LPCWSTR part = name;
  for (LPCWSTR p = name; *p; ++p)
    if (*p == u'\\' || *p == u'/') part = p + 1;
  return part;
}

void CopyOut(const std::u16string& text, WCHAR* out) {
  // Truncates to 259 characters and terminates, which fits the 260-character buffers of every
  // caller in this file.
  const size_t n = std::min<size_t>(text.size(), 259);
  std::copy_n(text.begin(), n, out);
  out[n] = 0;
}

// The built-in skin's file for a caller that reads a path (a preview): a temporary copy, written
// whole or not at all.
int CopyBuiltInEntry(LPCWSTR package, LPCWSTR name, WCHAR* path, BOOL* temporary) {
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (!FindBuiltInSkinFile(package, name, &data, &size)) return 0;
  WCHAR folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::u16string target = std::u16string(folder) + name;
  HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  // An empty built-in file counts as written whole; a short or failed write deletes the partly
  // written copy, so no truncated file is left behind.
  const bool whole = size == 0 || (WriteFile(file, data, size, &written, nullptr) && written == size);
  CloseHandle(file);
  if (!whole) {
    DeleteFileW(target.c_str());
    return 0;
  }
  CopyOut(target, path);
  if (temporary) *temporary = TRUE;
  return 1;
}

}  // namespace

// Clears the key as well, so the next lookup of any package lists it again.
void ForgetSkinPackageListing() { Cache() = Listing{}; }

int ListSkinPackage(LPCWSTR package, int* count) {
  if (!package || !*package) return 0;
  const Listing& l = Listed(package);
  if (count) *count = static_cast<int>(l.names.size());
  // A refused package has no names, so it reports 0 with *count set to 0, the same as a package
  // that could not be listed.
  return l.names.empty() ? 0 : 1;
}

std::u16string SkinPackageRefusal(LPCWSTR package) {
  if (!package || !*package) return {};
  return Listed(package).refusal;
}

int FindSkinEntry(LPCWSTR package, LPCWSTR name, WCHAR* stored) {
  if (!package || !*package || !name) return 0;
  const Listing& l = Listed(package);
  for (size_t i = 0; i < l.names.size(); ++i) {
    // Only the file-name part of each stored name is compared, so an entry "img/a.bmp" is found
    // for "a.bmp"; when two folders hold the same name, the first entry listed wins.
    if (_wcsicmp(FilePart(l.names[i].c_str()), name)) continue;
    if (stored) CopyOut(l.names[i], stored);
    return static_cast<int>(i + 1);
  }
  return 0;
}

int ExtractSkinEntry(LPCWSTR package, LPCWSTR name, WCHAR* path, BOOL* temporary) {
  // *temporary is cleared before any check, so it reads TRUE only when a temporary copy was
  // actually written.
  if (temporary) *temporary = FALSE;
  if (!name || !*name || !path) return 0;
  path[0] = 0;
  // The built-in skin is never looked for beside its path: a file that is not in the program image
  // gives 0.
  if (IsBuiltInSkinPackage(package)) return CopyBuiltInEntry(package, name, path, temporary);
  const int index = package && *package ? FindSkinEntry(package, name, nullptr) : 0;
  const Zarvex& z = Library();
  if (index > 0 && z.extract) {
    WCHAR folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::u16string target = std::u16string(folder) + name;
    DeleteFileW(target.c_str());  // only a file written now counts
    // The entry is extracted by its 1-based listing index into the temporary folder, between the
    // optional begin and end calls.
    if (z.begin) z.begin(0);
    z.extract(package, folder, 17, index);
    if (z.end) z.end(0);
    // Success is judged only by the target file existing afterwards, which the earlier deletion
    // makes depend on this extraction.
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
      CopyOut(target, path);
      if (temporary) *temporary = TRUE;
      return 1;
    }
  }
  // Beside the package.
  LPCWSTR slash = package ? wcsrchr(package, u'\\') : nullptr;
  if (!slash) return 0;
  const std::u16string beside = std::u16string(package, slash + 1) + name;
  if (GetFileAttributesW(beside.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  CopyOut(beside, path);
  // A file found beside the package is the user's own file, so *temporary stays FALSE and the
  // caller must not delete it.
  return 1;
}

BOOL IsSmartphoneDevice() {
  WCHAR type[64] = {};
  if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof type, type, 0)) return FALSE;
  return _wcsicmp(type, u"SmartPhone") == 0;
}

BOOL SkinPlatformMatches(LPCWSTR platform) {
  const bool smartphone = IsSmartphoneDevice();
  // An empty platform matches any device that is not a smartphone; on a smartphone it is refused,
  // unless the platform query fails.
  if ((!platform || !*platform) && !smartphone) return TRUE;
  WCHAR type[64] = {};
  // When the platform type cannot be read, every variant is accepted.
  if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof type, type, 0)) return TRUE;
  if (!platform || !*platform) return FALSE;
  std::u16string have = type, want = platform;
  for (auto& c : have) c = static_cast<WCHAR>(towlower(c));
  for (auto& c : want) c = static_cast<WCHAR>(towlower(c));
  // A case-insensitive substring test: "phone" matches a platform type of "SmartPhone".
  return have.find(want) != std::u16string::npos;
}

namespace {

bool EndsWith(const std::u16string& s, LPCWSTR tail) {
  const size_t n = wcslen(tail);
  return s.size() >= n && !_wcsicmp(s.c_str() + s.size() - n, tail);
}

// "name-W-H.group": the size from the last two '-' parts, so base names may hold '-' too.
bool ParseGroupName(const std::u16string& entry, SkinVariant* v) {
  const std::u16string name = FilePart(entry.c_str());
  // At least ".group" plus a base, a size and two dashes ("a-1-2.group" is 11 characters);
  // anything of 9 characters or fewer cannot hold them.
  if (name.size() <= 9 || !EndsWith(name, u".group")) return false;
  const std::u16string stem = name.substr(0, name.size() - 6);
  const size_t last = stem.rfind(u'-');
  // For "main-240-320", `last` is the dash before "320" and `before` the one before "240"; a stem
  // with only one dash, or one that starts with its last dash, is refused.
  const size_t before = last == std::u16string::npos || last == 0 ? std::u16string::npos : stem.rfind(u'-', last - 1);
  if (before == std::u16string::npos) return false;
  const std::u16string w = stem.substr(before + 1, last - before - 1), h = stem.substr(last + 1);
  auto digits = [](const std::u16string& s) {
    // At most five digits each, so `number` cannot overflow an int; signs, spaces and empty parts
    // are refused.
    return !s.empty() && s.size() <= 5 && std::all_of(s.begin(), s.end(), [](WCHAR c) { return c >= u'0' && c <= u'9'; });
  };
  if (!digits(w) || !digits(h)) return false;
  auto number = [](const std::u16string& s) {
    int n = 0;
    for (WCHAR c : s) n = n * 10 + (c - u'0');
    return n;
  };
  // The base is everything before `before`, so "my-skin-240-320.group" gives base "my-skin" and
  // size 240 x 320.
  CopyOut(stem.substr(0, before), v->baseName);
  v->size = SIZE{number(w), number(h)};
  return true;
}

}  // namespace

int ReadSkinVariant(LPCWSTR file, SkinVariant* variant) {
  if (!file || !variant) return 0;
  *variant = SkinVariant{};
  // A sectioned description reads its own header, and no platform pointer beyond the one in the
  // variant is passed.
  if (GetSkinFileType(file) == 2) return ReadSkinDescriptionInfo(file, variant->baseName, &variant->size, variant->platform, nullptr);
  if (GetSkinFileType(file) != 1) return 0;
  const Listing& l = Listed(file);
  bool found = false;
  // Every entry is scanned, so when a package holds several group entries the last valid one sets
  // the base name and size.
  for (const std::u16string& entry : l.names) {
    if (ParseGroupName(entry, variant)) found = true;
    if (EndsWith(entry, u".platform")) {
      const std::u16string name = FilePart(entry.c_str());
      // Removes the 9 characters of ".platform" from the file-name part, so "SmartPhone.platform"
      // sets the platform to "SmartPhone".
      CopyOut(name.substr(0, name.size() - 9), variant->platform);
      found = true;
    }
  }
  return found ? 1 : 0;
}
