// Saving the settings: "version", every value of the table that is not read-only or saved by an
// operation of its own, the omitted extensions and the button commands. The first failed write
// is reported rather than lost behind a successful close. A reload another program asks for
// saves what the user changed since the last load or save first, so the reload cannot undo it.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/settings/registry_values.h"
#include "core/settings/settings.h"
#include "core/settings/settings_values.h"

using namespace settings_values;

namespace {

std::vector<BYTE> Bytes(const void* data, size_t size) {
  const auto* bytes = static_cast<const BYTE*>(data);
  return std::vector<BYTE>(bytes, bytes + size);
}

// A text with its terminator, as REG_SZ holds it.
std::vector<BYTE> TextBytes(const std::u16string& text) { return Bytes(text.c_str(), (text.size() + 1) * sizeof(WCHAR)); }

// Load puts ";" before and behind the stored list; they are taken off again here, or the list
// would grow by two separators with every save until it no longer fits and is lost.
std::u16string StoredOmittedExtensions(const WCHAR* field) {
  std::u16string text(field, wcsnlen(field, MAX_PATH - 1));
  const size_t first = text.find_first_not_of(u';');
  if (first == std::u16string::npos) return {};
  return text.substr(first, text.find_last_not_of(u';') - first + 1);
}

// The entry of a value name in a list of stored values, or its end.
template <class List>
auto Named(List& values, const WCHAR* name) {
  return std::find_if(values.begin(), values.end(), [name](const auto& v) { return wcscmp(v.name, name) == 0; });
}

}  // namespace

std::vector<CSettings::StoredValue> CSettings::StoredValues() {
  std::vector<StoredValue> values;
  for (const SettingValue& entry : Values()) {
    if (entry.flags & (kReadOnly | kOwnSave)) continue;
    const void* field = entry.field(*this);
    switch (entry.kind) {
      case Kind::kNumber:
        values.push_back({entry.name, REG_DWORD, Bytes(field, sizeof(DWORD))});
        break;
      case Kind::kText: {
        const auto* text = static_cast<const WCHAR*>(field);
        values.push_back({entry.name, REG_SZ, TextBytes(std::u16string(text, wcsnlen(text, entry.size / sizeof(WCHAR) - 1)))});
        break;
      }
      case Kind::kBinary:
        values.push_back({entry.name, REG_BINARY, Bytes(field, entry.size)});
        break;
    }
  }
  values.push_back({u"omitting", REG_SZ, TextBytes(StoredOmittedExtensions(omittedExtensions))});
  AddButtonCommands(&values);
  return values;
}

LONG CSettings::WriteStored(HKEY key, const std::vector<StoredValue>& values) {
  LONG firstError = ERROR_SUCCESS;
  for (const StoredValue& v : values) {
    const LONG result = RegSetValueExW(key, v.name, 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size()));
    if (result != ERROR_SUCCESS) {
      if (firstError == ERROR_SUCCESS) firstError = result;
      continue;
    }
    auto known = Named(stored_, v.name);
    if (known != stored_.end()) {
      *known = v;
    } else {
      stored_.push_back(v);
    }
  }
  return firstError;
}

LONG CSettings::Save() {
  RegKey opened;
  LONG result = opened.Create(HKEY_CURRENT_USER, kSettingsKey);
  if (result != ERROR_SUCCESS) return result;
  LONG firstError = WriteRegDword(opened.get(), u"version", CurrentVersion());
  const LONG written = WriteStored(opened.get(), StoredValues());
  if (firstError == ERROR_SUCCESS) firstError = written;
  result = opened.Close();
  return firstError != ERROR_SUCCESS ? firstError : result;
}

LONG CSettings::Reload() {
  std::vector<StoredValue> changed;
  for (StoredValue& v : StoredValues()) {
    auto known = Named(stored_, v.name);
    if (known == stored_.end() || known->type != v.type || known->data != v.data) changed.push_back(std::move(v));
  }
  if (!changed.empty()) {
    RegKey opened;
    LONG result = opened.Create(HKEY_CURRENT_USER, kSettingsKey);
    if (result == ERROR_SUCCESS) result = WriteStored(opened.get(), changed);
    if (result == ERROR_SUCCESS) result = opened.Close();
    // Read again now, the registry would take back what the user set: it stays as it is, and
    // the exit's save tries again.
    if (result != ERROR_SUCCESS) return result;
  }
  Load();
  return ERROR_SUCCESS;
}
