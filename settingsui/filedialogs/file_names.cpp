// The file dialogs' text rules (see file_names.h).
#include "settingsui/filedialogs/file_names.h"

#include <cstring>
#include <memory>

#include "path_helpers.h"

namespace {

// Trimmed from both ends of a typed name; only the first kForbiddenCount of them also refuse a
// name when found inside it, so dots and spaces inside a name stay.
constexpr WCHAR kStripped[] = u"\\/:*?\"<>|. ";
constexpr size_t kForbiddenCount = 9;  // the first nine of kStripped may not stay inside a name
constexpr size_t kMaxExtension = 32;

// The c test is needed because wcschr also finds the literal's terminating NUL, which would make a
// zero character count as stripped.
bool IsStripped(WCHAR c) { return c && wcschr(kStripped, c); }

}  // namespace

// Exactly 1048576 is not above the first bound and shows as "1024K"; 1024 shows as "1024 bytes"
// and 1025 as "1K", the division dropping the remainder.
void FormatFileSize(DWORD size, LPWSTR out) {
  if (size > 1048576)
    wsprintfW(out, u"%uM", size / 1048576);
  else if (size <= 1024)
    wsprintfW(out, u"%u bytes", size);
  else
    wsprintfW(out, u"%uK", size / 1024);
}

BOOL JoinFolderAndName(LPWSTR out, LPCWSTR path, LPCWSTR name) {
  if (!out || !path || !name) return FALSE;
  WCHAR folder[MAX_PATH];
  lstrcpynW(folder, path, MAX_PATH);
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // Example: "\Music\a.mp3" naming an existing file becomes "\Music\" before the name is
    // combined with it; a folder, or a path that does not exist, is used whole.
    if (WCHAR* slash = wcsrchr(folder, u'\\')) slash[1] = 0;
  }
  return CombinePath(out, folder, name) ? TRUE : FALSE;
}

LPWSTR MakeExtensionFilter(LPCWSTR extension) {
  // Refuses null, text not starting with a dot, a lone "." and anything starting with "..".
  if (!extension || extension[0] != u'.' || extension[1] == 0 || extension[1] == u'.') return nullptr;
  if (wcslen(extension) > kMaxExtension) return nullptr;
  const LPCWSTR bare = extension + 1;
  WCHAR value[MAX_PATH] = {};
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, extension, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    // One character short of the zeroed buffer, so the value read always ends in a NUL even when
    // the stored string has none.
    DWORD size = sizeof value - sizeof(WCHAR), type = 0;
    if (RegQueryValueExW(key, u"", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS || type != REG_SZ)
      value[0] = 0;
    RegCloseKey(key);
  }
  // Room for the bare extension (at most 31 characters after the length check), "file" and the
  // NUL.
  WCHAR plainClass[kMaxExtension + 8];
  wsprintfW(plainClass, u"%sfile", bare);
  // The registry's class name is used only when there is one that is not the bare extension plus
  // "file" in any case: ".mp3" with no key or class "mp3file" gives "mp3 File (.mp3)", with class
  // "AudioFile" it gives "AudioFile File (.mp3)".
  std::u16string description = value[0] && _wcsicmp(value, plainClass) != 0 ? std::u16string(value) + u" File"
                                                                              : std::u16string(bare) + u" File";
  description += u" (" + std::u16string(extension) + u")";
  const std::u16string pattern = u"*" + std::u16string(extension);
  // Description, NUL, pattern, NUL, and the NUL that ends the list.
  const size_t length = description.size() + 1 + pattern.size() + 2;
  auto filter = std::make_unique<WCHAR[]>(length);
  // The copies below write no terminators; the zeroed buffer supplies all three NULs.
  std::memset(filter.get(), 0, length * sizeof(WCHAR));
  description.copy(filter.get(), description.size());
  pattern.copy(filter.get() + description.size() + 1, pattern.size());
  // Ownership passes to the caller; the array came from make_unique<WCHAR[]>, so delete[] matches
  // it.
  return filter.release();
}

// The pieces point into text, which must outlive them. Leading and repeated separators are
// skipped, so no piece is empty: "*.mp3;;*.wma" with ';' gives two. Once max pieces are found, the
// rest of the text is left uncut.
int SplitFilterPatterns(LPWSTR* out, LPWSTR text, WCHAR separator, int max) {
  int count = 0;
  if (!out || !text) return 0;
  WCHAR* p = text;
  while (*p && count < max) {
    while (*p == separator) ++p;
    if (!*p) break;
    out[count++] = p;
    while (*p && *p != separator) ++p;
    if (*p) *p++ = 0;
  }
  return count;
}

std::u16string SingleMaskExtension(LPCWSTR pattern) {
  // "*.mp3" gives ".mp3"; "*.mp3;*.wma", "*.*" or a mask not starting with "*." gives empty.
  if (!pattern || wcschr(pattern, u';') || wcsncmp(pattern, u"*.", 2) != 0 || wcscmp(pattern, u"*.*") == 0) return {};
  return std::u16string(pattern + 1);
}

std::u16string DottedExtension(LPCWSTR path) {
  if (!path) return {};
  const WCHAR* dot = wcsrchr(path, u'.');
  const WCHAR* slash = wcsrchr(path, u'\\');
  // A dot before the last backslash belongs to a folder: "\My.Folder\readme" has no extension,
  // while "a.tar.gz" gives ".gz".
  if (!dot || (slash && dot < slash)) return {};
  return dot;
}

BOOL CleanFileName(std::u16string& name) {
  size_t begin = 0, end = name.size();
  while (begin < end && IsStripped(name[begin])) ++begin;
  while (end > begin && IsStripped(name[end - 1])) --end;
  // name is changed even when FALSE is returned: "  .song.mp3. " becomes "song.mp3".
  name = name.substr(begin, end - begin);
  if (name.empty()) return FALSE;
  // Inner dots and spaces pass; "a:b" fails here.
  for (WCHAR c : name)
    if (std::u16string_view(kStripped, kForbiddenCount).find(c) != std::u16string_view::npos) return FALSE;
  return TRUE;
}

BOOL CleanTypedFileName(std::u16string& name) {
  // Checked before cleaning, which would trim a slash at either end: "\x" would otherwise pass as
  // "x".
  if (name.find_first_of(u"\\/") != std::u16string::npos) return FALSE;
  return CleanFileName(name);
}

std::u16string WithDialogExtension(const std::u16string& name, LPCWSTR pattern, LPCWSTR defaultExtension) {
  const bool hasDefault = defaultExtension && *defaultExtension;
  const size_t dot = name.rfind(u'.');
  const std::u16string own = dot == std::u16string::npos ? std::u16string() : name.substr(dot);
  // Compared without the dot and in any case, so "song.MP3" with default "mp3" comes back
  // unchanged even when the pattern's mask differs.
  if (hasDefault && !own.empty() && _wcsicmp(own.c_str() + 1, defaultExtension) == 0) return name;
  const std::u16string base = dot == std::u16string::npos ? name : name.substr(0, dot);
  const std::u16string mask = SingleMaskExtension(pattern);
  // Example: "song.txt" with pattern "*.wav" becomes "song.wav".
  if (!mask.empty()) return base + mask;
  if (!own.empty()) return name;
  // Example: "song" with pattern "*.*" and default "mp3" becomes "song.mp3".
  return hasDefault ? base + u"." + defaultExtension : name;
}

BOOL IsPlainItemName(LPCWSTR name) {
  if (!name || !*name) return FALSE;
  bool onlyDots = true;
  for (LPCWSTR p = name; *p; ++p) {
    if (std::u16string_view(kStripped, kForbiddenCount).find(*p) != std::u16string_view::npos) return FALSE;
    if (*p != u'.' && *p != u' ') onlyDots = false;
  }
  // Names of only dots and spaces, such as "..", are refused, so the parent folder cannot be
  // named.
  return onlyDots ? FALSE : TRUE;
}
