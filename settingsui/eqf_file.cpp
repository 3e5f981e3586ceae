// EQF files: a 32-byte header and one 268-byte record per preset (257 bytes of narrow name,
// the preamp, ten bands), nothing else. Names are narrow text in the ANSI code page. A first
// start, with no presets file yet, takes the presets shipped in the program's resources.
#include <windows.h>

#include <cstring>
#include <string>
#include <string_view>

#include "core/common/file_replace.h"
#include "settingsui/eq_preset_list.h"
#include "settingsui/special_folders.h"

namespace {

constexpr char kHeader[] = "Zonbrel EQ library file v1.1\x1A!--";
constexpr DWORD kHeaderSize = sizeof kHeader - 1;  // no terminating zero in the file
constexpr DWORD kRecordSize = 268;
constexpr DWORD kNameField = CEqPresetList::kNameBytes;
static_assert(kHeaderSize == 32 && kNameField + 1 + 10 == kRecordSize);

// The name as narrow text of at most 256 bytes, cut between characters.
std::string NarrowName(const std::u16string& name) {
  int chars = static_cast<int>(name.size());
  while (chars > 0) {
    int needed = WideCharToMultiByte(CP_ACP, 0, name.data(), chars, nullptr, 0, nullptr, nullptr);
    if (needed > 0 && needed <= static_cast<int>(kNameField - 1)) {
      std::string out(static_cast<size_t>(needed), '\0');
      WideCharToMultiByte(CP_ACP, 0, name.data(), chars, out.data(), needed, nullptr, nullptr);
      return out;
    }
    --chars;
  }
  return {};
}

// Whether `text` comes back from the code page as it went in.
bool KeptWhole(std::u16string_view text) {
  const int length = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  std::string narrow(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), length, narrow.data(), bytes, nullptr, nullptr);
  std::u16string back(text.size() + 1, u'\0');
  const int got = MultiByteToWideChar(CP_ACP, 0, narrow.data(), bytes, back.data(), static_cast<int>(back.size()));
  return got == length && back.compare(0, text.size(), text) == 0;
}

std::u16string WideName(const char* field) {
  const int bytes = static_cast<int>(strnlen(field, kNameField - 1));
  if (bytes == 0) return {};
  WCHAR out[kNameField];
  int n = MultiByteToWideChar(CP_ACP, 0, field, bytes, out, kNameField - 1);
  return std::u16string(out, n > 0 ? static_cast<size_t>(n) : 0);
}

// One 268-byte record into the list, replacing an entry of the same name.
void AddRecord(CEqPresetList& list, const BYTE* bytes) {
  char record[kRecordSize];
  std::memcpy(record, bytes, kRecordSize);
  record[kNameField - 1] = 0;
  const std::u16string name = WideName(record);
  list.SetPreset(name.c_str(), static_cast<signed char>(record[kNameField]),
                 reinterpret_cast<const BYTE*>(record + kNameField + 1));
}

}  // namespace

std::u16string PresetNameRefusal(const std::u16string& name) {
  WCHAR text[200];
  for (size_t at = 0; at < name.size();) {
    const size_t units = name[at] >= 0xD800 && name[at] <= 0xDBFF && at + 1 < name.size() ? 2 : 1;
    const std::u16string one = name.substr(at, units);
    if (!KeptWhole(one)) {
      wsprintfW(text, u"The name cannot hold \"%s\": equalizer presets keep their names in the device's character set "
                      u"(code page %u), which does not have it. Please choose a name without it.",
                one.c_str(), GetACP());
      return text;
    }
    at += units;
  }
  const int bytes = WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0, nullptr, nullptr);
  if (bytes > static_cast<int>(kNameField - 1)) {
    wsprintfW(text, u"The name is too long: equalizer presets keep at most %u bytes of it in code page %u. Please "
                    u"choose a shorter name.",
              static_cast<unsigned>(kNameField - 1), GetACP());
    return text;
  }
  return {};
}

std::u16string EqfFilePath(const WCHAR* fileName) {
  if (!fileName) return {};
  if (wcschr(fileName, u'\\')) return fileName;
  WCHAR folder[MAX_PATH];
  GetSpecialFolderPath(kProgramFolderId, folder);
  return std::u16string(folder) + fileName;
}

BOOL CEqPresetList::SaveEqf(const WCHAR* fileName) const {
  std::string image(kHeader, kHeaderSize);
  for (const EqPreset& entry : entries_) {
    char record[kRecordSize] = {};
    std::string name = NarrowName(entry.name);
    std::memcpy(record, name.data(), name.size());
    record[kNameField] = static_cast<char>(entry.preamp);
    std::memcpy(record + kNameField + 1, entry.bands, sizeof entry.bands);
    image.append(record, kRecordSize);
  }
  const std::u16string path = EqfFilePath(fileName);
  return !path.empty() && ReplaceFileContents(path.c_str(), image.data(), static_cast<DWORD>(image.size()));
}

BOOL CEqPresetList::LoadEqfImage(const BYTE* image, DWORD size) {
  if (!image || size < kHeaderSize || std::memcmp(image, kHeader, kHeaderSize) != 0) return FALSE;
  // Records follow until the bytes run short; a cut-off last record is left out.
  for (DWORD at = kHeaderSize; size - at >= kRecordSize; at += kRecordSize) AddRecord(*this, image + at);
  return TRUE;
}

BOOL CEqPresetList::LoadEqf(const WCHAR* fileName) {
  const std::u16string path = EqfFilePath(fileName);
  if (path.empty()) return FALSE;
  ForgetUnfinishedReplace(path.c_str());
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  BYTE record[kRecordSize] = {};
  DWORD got = 0;
  BOOL ok = ReadFile(file, record, kHeaderSize, &got, nullptr) && got == kHeaderSize &&
            std::memcmp(record, kHeader, kHeaderSize) == 0;
  // Records follow until the first short read; a cut-off last record is left out.
  while (ok && ReadFile(file, record, kRecordSize, &got, nullptr) && got == kRecordSize) AddRecord(*this, record);
  CloseHandle(file);
  return ok;
}

BOOL CEqPresetList::LoadEqfOrShipped(const WCHAR* fileName) {
  const std::u16string path = EqfFilePath(fileName);
  if (path.empty()) return FALSE;
  // Only a first start has no file: one the user emptied holds its header and stays empty.
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return LoadEqf(fileName);
  HMODULE program = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(program, u"PRESETS", RT_RCDATA);
  HGLOBAL loaded = found ? LoadResource(program, found) : nullptr;
  const auto* image = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  return LoadEqfImage(image, found ? SizeofResource(program, found) : 0);
}
