// The built-in skin's files in the program's resources (see builtin_skin.h). Each variant's
// resource reads "ZBSKINFILES 1\n", then per file its name, a line feed, its size in decimal
// digits, a line feed and its bytes. Each is read once; a resource cut short gives the files that
// lie whole before the cut.
#include "builtin_skin.h"

#include <cstring>
#include <mutex>

const WCHAR kBuiltInSkinPackage[] = u"<built-in skin 240x320>.zsz";

namespace {

constexpr char kHeader[] = "ZBSKINFILES 1\n";
constexpr size_t kMostDigits = 9;

struct Variant {
  int resource;
  const WCHAR* package;
};
constexpr Variant kVariants[] = {{140, kBuiltInSkinPackage},
                                 {141, u"<built-in skin 480x640>.zsz"},
                                 {142, u"<built-in skin 320x240>.zsz"},
                                 {143, u"<built-in skin 640x480>.zsz"}};
constexpr size_t kVariantCount = sizeof kVariants / sizeof kVariants[0];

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

std::vector<File> ReadFiles(int resource) {
  std::vector<File> files;
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(resource), u"SKIN");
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

// The variant's index in kVariants; kVariantCount for a path that is none of them.
size_t VariantOf(LPCWSTR package) {
  size_t i = 0;
  while (i < kVariantCount && !(package && !wcscmp(package, kVariants[i].package))) ++i;
  return i;
}

// The files of a variant, read at its first use; none for a path that is no variant.
const std::vector<File>& Files(LPCWSTR package) {
  static const std::vector<File> none;
  static std::vector<File> read[kVariantCount];
  static std::once_flag once[kVariantCount];
  const size_t i = VariantOf(package);
  if (i == kVariantCount) return none;
  std::call_once(once[i], [i] { read[i] = ReadFiles(kVariants[i].resource); });
  return read[i];
}

}  // namespace

std::vector<std::u16string> BuiltInSkinPackages() {
  std::vector<std::u16string> packages;
  for (const Variant& v : kVariants)
    if (!Files(v.package).empty()) packages.emplace_back(v.package);
  return packages;
}

bool IsBuiltInSkinPackage(LPCWSTR path) { return VariantOf(path) < kVariantCount; }

std::vector<std::u16string> BuiltInSkinFileNames(LPCWSTR package) {
  std::vector<std::u16string> names;
  for (const File& f : Files(package)) names.push_back(f.name);
  return names;
}

bool FindBuiltInSkinFile(LPCWSTR package, LPCWSTR name, const BYTE** data, DWORD* size) {
  if (!name || !data || !size) return false;
  for (const File& f : Files(package)) {
    if (_wcsicmp(f.name.c_str(), name)) continue;
    *data = f.data;
    *size = f.size;
    return true;
  }
  return false;
}
