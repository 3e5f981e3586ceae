// The built-in skin's files in the program's resource (see builtin_skin.h). The resource reads
// "ZBSKINFILES 1\n", then per file its name, a line feed, its size in decimal digits, a line
// feed and its bytes. It is read once; a resource cut short gives the files that lie whole before
// the cut.
#include "builtin_skin.h"

#include <cstring>

namespace {

constexpr char kHeader[] = "ZBSKINFILES 1\n";
constexpr int kBuiltInSkinResource = 140;
constexpr size_t kMostDigits = 9;

struct File {
  std::u16string name;
  const BYTE* data;
  DWORD size;
};

// The text up to the next line feed, which `at` then passes; false when there is none.
bool Line(const BYTE*& at, const BYTE* end, std::string* line) {
  const void* feed = std::memchr(at, '\n', static_cast<size_t>(end - at));
  if (!feed) return false;
  line->assign(reinterpret_cast<const char*>(at), static_cast<const BYTE*>(feed) - at);
  at = static_cast<const BYTE*>(feed) + 1;
  return true;
}

bool Size(const std::string& digits, DWORD* size) {
  if (digits.empty() || digits.size() > kMostDigits || digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *size = 0;
  for (char c : digits) *size = *size * 10 + static_cast<DWORD>(c - '0');
  return true;
}

std::vector<File> ReadFiles() {
  std::vector<File> files;
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kBuiltInSkinResource), u"SKIN");
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  const auto* at = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
  const DWORD size = found ? SizeofResource(nullptr, found) : 0;
  const size_t header = sizeof kHeader - 1;
  if (!at || size < header || std::memcmp(at, kHeader, header) != 0) return files;
  const BYTE* end = at + size;
  at += header;
  std::string name, digits;
  while (at < end && Line(at, end, &name) && Line(at, end, &digits)) {
    DWORD bytes = 0;
    if (!Size(digits, &bytes) || bytes > static_cast<DWORD>(end - at)) break;
    WCHAR wide[MAX_PATH] = {};
    if (name.empty() || name.size() >= MAX_PATH || !MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, wide, MAX_PATH))
      break;
    files.push_back(File{wide, at, bytes});
    at += bytes;
  }
  return files;
}

const std::vector<File>& Files() {
  static const std::vector<File> files = ReadFiles();
  return files;
}

}  // namespace

const WCHAR kBuiltInSkinPackage[] = u"<built-in skin>.zsz";

bool IsBuiltInSkinPackage(LPCWSTR path) { return path && !wcscmp(path, kBuiltInSkinPackage); }

std::vector<std::u16string> BuiltInSkinFileNames() {
  std::vector<std::u16string> names;
  for (const File& f : Files()) names.push_back(f.name);
  return names;
}

bool FindBuiltInSkinFile(LPCWSTR name, const BYTE** data, DWORD* size) {
  if (!name || !data || !size) return false;
  for (const File& f : Files()) {
    if (_wcsicmp(f.name.c_str(), name)) continue;
    *data = f.data;
    *size = f.size;
    return true;
  }
  return false;
}
