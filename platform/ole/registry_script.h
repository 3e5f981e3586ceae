// Registry scripts, as the registrar (atliface.h) reads them: per root key ("HKLM", "HKCU",
// "HKCR", "HKU" or their long names) a braced tree of keys, each with an optional flag (NoRemove,
// ForceRemove, Delete), an optional default value ("= s 'text'") and named values
// ("val Name = d '5'"). Texts are quoted with ' (doubled inside); %NAME% is a replacement and %%
// a percent sign. A script is read whole before anything is written, so a broken one writes
// nothing.
#pragma once
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zb::ole::rgs {

struct Value {
  std::u16string name;  // empty: the key's default value
  DWORD type = REG_SZ;
  std::vector<BYTE> data;
};

enum class Flag { None, NoRemove, ForceRemove, Delete };

struct Key {
  std::u16string name;
  Flag flag = Flag::None;
  std::vector<Value> values;  // the default value first, when there is one
  std::vector<Key> keys;
};

struct Root {
  HKEY hkey = nullptr;
  std::vector<Key> keys;
};

using Replacements = std::map<std::u16string, std::u16string>;  // by upper-case name

// The script's roots; nullopt with the reason (and the line) in `why` when it does not parse.
std::optional<std::vector<Root>> Parse(std::u16string_view script, const Replacements& replacements, std::string* why);

// Carries the script out: S_OK, or the HRESULT of the first registry call that failed.
HRESULT Register(const std::vector<Root>& roots);
HRESULT Unregister(const std::vector<Root>& roots);

}  // namespace zb::ole::rgs
