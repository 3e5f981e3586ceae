// The undo log's stored form (little-endian words and UTF-16 texts with their counts) and the
// reverting of its entries.
#include "plugins/gen/bluetooth/headphone_undo.h"

#include <cstring>

#include "plugins/gen/plugin_settings.h"

namespace {

// The log is kept under this value name in the plug-in's settings key, which OpenPluginSettings
// opens, and StoreUndoLog overwrites the whole value each time.
constexpr WCHAR kLogValue[] = u"btheadphone_keys";
constexpr REGSAM kAllAccess = 0xF003F;

// Writes the word's four bytes lowest first, so 0x00000102 becomes 02 01 00 00.
void PutWord(std::vector<BYTE>& out, DWORD word) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<BYTE>(word >> shift));
}

// Writes a count of UTF-16 units, then each unit low byte first: "C" takes 4 + 2 bytes, and an
// empty text takes only its 4-byte count of zero.
void PutText(std::vector<BYTE>& out, const std::u16string& text) {
  PutWord(out, static_cast<DWORD>(text.size()));
  for (char16_t c : text) {
    out.push_back(static_cast<BYTE>(c));
    out.push_back(static_cast<BYTE>(c >> 8));
  }
}

// Reads from the front of bytes and either takes a whole field or returns false, and at never
// passes the end of bytes, so ParseUndoLog can stop at the first field that does not fit.
struct Reader {
  const std::vector<BYTE>& bytes;
  size_t at = 0;
  bool Word(DWORD* word) {
    if (bytes.size() - at < 4) return false;
    *word = bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<DWORD>(bytes[at + 3]) << 24);
    at += 4;
    return true;
  }
  bool Text(std::u16string* text) {
    DWORD count = 0;
    // The count is checked against the bytes left, halved, before resize, so a count larger than
    // the value fails here instead of allocating for it.
    if (!Word(&count) || (bytes.size() - at) / 2 < count) return false;
    text->resize(count);
    for (DWORD i = 0; i < count; ++i, at += 2) (*text)[i] = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
    return true;
  }
};

// Only the low 32 bits of a root handle are stored. RootOf widens through a signed LONG, which
// gives back the sign-extended value that predefined roots such as HKEY_LOCAL_MACHINE have on
// 64-bit builds.
DWORD RootWord(HKEY root) { return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(root)); }
HKEY RootOf(DWORD word) { return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(word))); }

}  // namespace

// Each entry is stored as subKey, valueName and oldValue, then root, keyExisted and valueExisted
// as words. ParseUndoLog reads in the same order, so the two must change together.
std::vector<BYTE> SerializeUndoLog(const std::vector<UndoEntry>& log) {
  std::vector<BYTE> out;
  PutWord(out, static_cast<DWORD>(log.size()));
  for (const UndoEntry& e : log) {
    PutText(out, e.subKey);
    PutText(out, e.valueName);
    PutText(out, e.oldValue);
    PutWord(out, RootWord(e.root));
    PutWord(out, e.keyExisted ? 1 : 0);
    PutWord(out, e.valueExisted ? 1 : 0);
  }
  return out;
}

// Stops at the first entry whose fields do not all fit and keeps the whole entries before it; a
// missing leading count gives an empty log.
std::vector<UndoEntry> ParseUndoLog(const std::vector<BYTE>& bytes) {
  std::vector<UndoEntry> log;
  Reader r{bytes};
  DWORD count = 0;
  if (!r.Word(&count)) return log;
  for (DWORD i = 0; i < count; ++i) {
    UndoEntry e{};
    DWORD root = 0, keyExisted = 0, valueExisted = 0;
    if (!r.Text(&e.subKey) || !r.Text(&e.valueName) || !r.Text(&e.oldValue) || !r.Word(&root) || !r.Word(&keyExisted) ||
        !r.Word(&valueExisted))
      break;
    e.root = RootOf(root);
    e.keyExisted = keyExisted != 0;
    e.valueExisted = valueExisted != 0;
    log.push_back(std::move(e));
  }
  return log;
}

// Asks for the size first, then reads. A missing settings key, a type other than REG_BINARY or a
// failed second read leaves bytes empty, which parses to an empty log.
std::vector<UndoEntry> LoadUndoLog(GenModule& record) {
  std::vector<BYTE> bytes;
  if (HKEY key = OpenPluginSettings(record)) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, kLogValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY) {
      bytes.resize(size);
      if (RegQueryValueExW(key, kLogValue, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS) size = 0;
      bytes.resize(size);
    }
    RegCloseKey(key);
  }
  return ParseUndoLog(bytes);
}

// Serializes the whole log and overwrites the stored value; when the settings key cannot be
// opened, the call does nothing.
void StoreUndoLog(GenModule& record, const std::vector<UndoEntry>& log) {
  HKEY key = OpenPluginSettings(record);
  if (!key) return;
  const std::vector<BYTE> bytes = SerializeUndoLog(log);
  RegSetValueExW(key, kLogValue, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
  RegCloseKey(key);
}

// Walks newest first, so a value written inside a key the plug-in created is reverted before that
// key's own entry deletes the key.
void RevertUndoLog(const std::vector<UndoEntry>& log) {
  for (auto e = log.rbegin(); e != log.rend(); ++e) {
    // An entry for a created key deletes the key and ignores its value fields.
    if (!e->keyExisted) {
      RegDeleteKeyW(e->root, e->subKey.c_str());
      continue;
    }
    HKEY key = nullptr;
    // A key that cannot be opened is skipped, and the remaining entries are still reverted.
    if (RegOpenKeyExW(e->root, e->subKey.c_str(), 0, kAllAccess, &key) != ERROR_SUCCESS) continue;
    // A value that existed gets its old text back as REG_SZ; a value the plug-in added is deleted.
    if (e->valueExisted)
      RegSetValueExW(key, e->valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(e->oldValue.c_str()),
                     static_cast<DWORD>((e->oldValue.size() + 1) * sizeof(WCHAR)));
    else
      RegDeleteValueW(key, e->valueName.c_str());
    RegCloseKey(key);
  }
}
