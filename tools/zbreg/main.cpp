// zbreg: looks at and changes the registry of a device folder by hand. It goes through the same
// registry calls as the player, so it sees and takes the same locks, and prints in the same text
// form as the registry file.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <windows.h>

#include "coredll/registry/registry_text.h"
#include "device/device.h"
#include "device/text.h"

namespace {

using zb::registry::Key;
using zb::registry::Value;

// Printed by Usage to stdout for "--help", and to stderr when no command is given.
constexpr char kUsage[] =
    "usage: zbreg [--device DIR] COMMAND ...\n"
    "\n"
    "  dump [KEY]                  print the registry, or the key and all below it\n"
    "  get KEY NAME                print one value's data as dump writes it\n"
    "  set KEY NAME TYPE VALUE...  set a value, creating the key when needed\n"
    "  delete KEY [NAME]           delete a value, or the key with all below it\n"
    "\n"
    "KEY starts with its root: HKCU\\Software\\... or HKEY_CURRENT_USER\\Software\\...\n"
    "(roots HKCR, HKCU, HKLM, HKU). NAME \"\" is the key's default value.\n"
    "TYPE and VALUE (the platform's names REG_SZ, REG_DWORD ... as well):\n"
    "  sz, expand_sz  one string\n"
    "  dword          one number, decimal or 0x hex\n"
    "  binary         one string of hex bytes: 01,02,ff or 0102ff (empty for none)\n"
    "  multi_sz       each string as its own argument (none for an empty list)\n"
    "\n"
    "The device folder is $ZONBREL_DEVICE unless --device is given.\n"
    "Exit status 0 on success, 1 on failure.\n";

// Thrown for anything the user should hear about; main prints it and exits with 1.
struct Failure {
  std::string message;
};

// Translates the registry errors a user can act on into words; any other code is shown by its
// number.
std::string ErrorText(LONG error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return "not found";
    case ERROR_INVALID_PARAMETER: return "not a valid name";
    case ERROR_KEY_DELETED: return "the key was deleted meanwhile";
    case ERROR_MORE_DATA: return "changed by another process while being read; try again";
    case ERROR_REGISTRY_IO_FAILED: return "the registry file cannot be read or written (see the debug log)";
    default: return "registry error " + std::to_string(error);
  }
}

// For example, a failing ERROR_FILE_NOT_FOUND with what = "HKCU\\X" throws "HKCU\\X: not found".
void Check(LONG error, const std::string& what) {
  if (error != ERROR_SUCCESS) throw Failure{what + ": " + ErrorText(error)};
}

// An open key, closed when it goes out of scope.
class OpenKey {
 public:
  OpenKey() = default;
  // Closes only a handle that some call actually filled in.
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  // Copying is deleted so each handle is closed exactly once.
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY get() const { return key_; }
  // Gives registry calls the slot to fill. Open also swaps handles between OpenKeys through it,
  // handing ownership along the path.
  HKEY* out() { return &key_; }

 private:
  HKEY key_ = nullptr;
};

// A KEY argument split into its root and the path below it.
struct KeyPath {
  HKEY root;
  std::u16string rootName;  // as the file writes it
  std::u16string below;     // without a leading "\"; empty for the root itself
  std::string typed;        // for messages
};

// The index selects a kRootNames entry, whose numeric handle is widened to pointer size and used
// as the root's HKEY.
HKEY RootHandle(int root) {
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(zb::registry::kRootNames[root].handle));
}

// Splits at the first backslash and matches the part before it against the root names. rootName is
// taken from the table, not as typed, so a short and a long root spelling give the same rootName.
// A bare root such as "HKCU" has no backslash and leaves `below` empty.
KeyPath ParseKey(const std::string& typed) {
  std::u16string text = zb::FromUtf8(typed);
  size_t slash = text.find(u'\\');
  int root = zb::registry::FindRoot(std::u16string_view(text).substr(0, slash));
  if (root < 0) throw Failure{typed + ": a key starts with HKCR, HKCU, HKLM or HKU (or their long names)"};
  const auto& names = zb::registry::kRootNames[root];
  return KeyPath{RootHandle(root), std::u16string(names.name),
                 slash == text.npos ? u"" : text.substr(slash + 1), typed};
}

// The spelling the registry keeps for the subkey `name` of `parent`.
std::u16string StoredName(HKEY parent, std::u16string_view name) {
  // Walks the subkeys of `parent` until one matches `name` ignoring case, and returns that stored
  // spelling. Any failing enumeration, including running past the last subkey, ends the search and
  // returns the name as typed.
  std::vector<WCHAR> buffer(256);
  for (DWORD i = 0;; ++i) {
    DWORD count = static_cast<DWORD>(buffer.size());
    if (RegEnumKeyExW(parent, i, buffer.data(), &count, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      return std::u16string(name);
    }
    if (zb::EqualNoCase(std::u16string_view(buffer.data(), count), name)) return std::u16string(buffer.data(), count);
  }
}

// Copies the key and everything below it out of the registry into `into`.
void Snapshot(HKEY key, Key& into, const std::string& where) {
  DWORD subkeys = 0, maxKey = 0, values = 0, maxName = 0, maxData = 0;
  // Asks once for the counts and the longest name and data lengths, so a single pair of buffers
  // can serve every value and subkey.
  Check(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxKey, nullptr, &values, &maxName, &maxData,
                         nullptr, nullptr),
        where);
  // One buffer is shared by value names and subkey names, so it takes the longer of the two plus
  // one unit for the terminating null.
  std::vector<WCHAR> name(std::max(maxName, maxKey) + 1);
  std::vector<BYTE> data(maxData);
  for (DWORD i = 0; i < values; ++i) {
    // Both lengths are reset on each pass, because RegEnumValueW overwrites them with this value's
    // own sizes.
    DWORD nameCount = static_cast<DWORD>(name.size()), type = 0, size = maxData;
    LONG error = RegEnumValueW(key, i, name.data(), &nameCount, nullptr, &type, data.data(), &size);
    // Stops early when the key has fewer entries than counted.
    if (error == ERROR_NO_MORE_ITEMS) break;
    Check(error, where);
    // Only the `size` bytes actually returned are copied, not the whole buffer.
    into.SetValue(std::u16string_view(name.data(), nameCount), type, std::vector<BYTE>(data.begin(), data.begin() + size));
  }
  for (DWORD i = 0; i < subkeys; ++i) {
    DWORD nameCount = static_cast<DWORD>(name.size());
    LONG error = RegEnumKeyExW(key, i, name.data(), &nameCount, nullptr, nullptr, nullptr, nullptr);
    if (error == ERROR_NO_MORE_ITEMS) break;
    Check(error, where);
    std::u16string childName(name.data(), nameCount);
    OpenKey child;
    // Each child is opened read-only, copied recursively, and closed when `child` leaves scope at
    // the end of the pass.
    Check(RegOpenKeyExW(key, childName.c_str(), 0, KEY_READ, child.out()), where);
    Snapshot(child.get(), *into.AddChild(childName), where);
  }
}

// Opens the key, one step at a time, and returns its full path as the registry spells it.
std::u16string Open(const KeyPath& path, OpenKey& key) {
  // A path that SplitKeyPath rejects is reported as "not a valid name" before anything is opened.
  std::vector<std::u16string_view> names;
  if (!zb::registry::SplitKeyPath(path.below, names)) Check(ERROR_INVALID_PARAMETER, path.typed);
  std::u16string full = path.rootName;
  OpenKey step;
  // Opens the root itself with a null subkey name, so `step` always owns a handle it can close.
  Check(RegOpenKeyExW(path.root, nullptr, 0, KEY_READ, step.out()), path.typed);
  for (std::u16string_view name : names) {
    full += u'\\';
    // The stored spelling is looked up before opening, so a dump of "HKCU\\software" prints
    // "Software" as the registry keeps it.
    full += StoredName(step.get(), name);
    OpenKey next;
    Check(RegOpenKeyExW(step.get(), std::u16string(name).c_str(), 0, KEY_READ, next.out()), path.typed);
    // The swap moves the new handle into `step` and the old one into `next`, which closes it at
    // the end of the pass.
    std::swap(*step.out(), *next.out());
  }
  // Hands the last handle to the caller's key; the key's previous handle, if any, is closed with
  // `step`.
  std::swap(*key.out(), *step.out());
  return full;
}

// With no KEY, every root is copied and written as the whole registry file. With a KEY, only that
// key is copied, into an unnamed Key, and written under its full stored path.
int Dump(const std::vector<std::string>& args) {
  std::string out;
  if (args.empty()) {
    zb::registry::Roots roots = zb::registry::MakeRoots();
    for (size_t i = 0; i < roots.size(); ++i) {
      // roots[i] is paired with kRootNames[i] through RootHandle(i), so the two follow the same
      // index order.
      Snapshot(RootHandle(static_cast<int>(i)), *roots[i], zb::ToUtf8(roots[i]->name()));
    }
    out = zb::registry::WriteRegistryText(roots);
  } else {
    KeyPath path = ParseKey(args[0]);
    OpenKey key;
    std::u16string full = Open(path, key);
    Key copy(u"");
    Snapshot(key.get(), copy, path.typed);
    zb::registry::WriteKeyText(out, copy, full);
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int Get(const std::vector<std::string>& args) {
  KeyPath path = ParseKey(args[0]);
  OpenKey key;
  Open(path, key);
  std::u16string name = zb::FromUtf8(args[1]);
  std::string what = path.typed + " \"" + args[1] + "\"";
  Value value;
  DWORD size = 0;
  LONG error;
  // The first query asks only for the size. If the value grows before the second query, that call
  // returns ERROR_MORE_DATA and the loop sizes the buffer again.
  do {  // another process may grow the value between the two calls
    Check(RegQueryValueExW(key.get(), name.c_str(), nullptr, &value.type, nullptr, &size), what);
    value.data.resize(size);
    error = RegQueryValueExW(key.get(), name.c_str(), nullptr, &value.type, value.data.data(), &size);
  } while (error == ERROR_MORE_DATA);
  Check(error, what);
  // The second query may report fewer bytes than the first, so the data is trimmed to that count.
  value.data.resize(size);
  std::printf("%s\n", zb::registry::ValueDataText(value).c_str());
  return 0;
}

// Stores each UTF-16 unit low byte first; for example, u"A" becomes 0x41, 0x00.
void AppendUnits(std::vector<BYTE>& data, const std::u16string& text) {
  for (char16_t c : text) {
    data.push_back(static_cast<BYTE>(c & 0xFF));
    data.push_back(static_cast<BYTE>(c >> 8));
  }
}

// One string plus its terminating null unit; for example, "ab" gives 6 bytes.
std::vector<BYTE> StringData(const std::vector<std::string>& values) {
  std::vector<BYTE> data;
  AppendUnits(data, zb::FromUtf8(values[0]) + u'\0');
  return data;
}

std::vector<BYTE> DwordData(const std::vector<std::string>& values) {
  std::string_view text = values[0];
  // Only a leading "0x" or "0X" selects hex. After the prefix, an empty rest such as "0x" alone is
  // refused.
  int base = text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X" ? 16 : 10;
  if (base == 16) text.remove_prefix(2);
  uint32_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  // from_chars refuses a minus sign, values above 4294967295, and anything left over after the
  // number, so "12a" and "-1" both fail.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw Failure{"\"" + values[0] + "\" is not a dword: give 0 to 4294967295, or 0x0 to 0xffffffff"};
  }
  // Stored low byte first; for example, 258 becomes 02 01 00 00.
  return {BYTE(number), BYTE(number >> 8), BYTE(number >> 16), BYTE(number >> 24)};
}

std::vector<BYTE> BinaryData(const std::vector<std::string>& values) {
  const Failure bad{"\"" + values[0] + "\" is not hex bytes: give two hex digits a byte, like 01,02,ff"};
  std::vector<BYTE> data;
  int high = -1;  // the first digit of a byte while waiting for the second
  for (char c : values[0]) {
    // Separators may appear anywhere and are ignored, so digits pair up across them: "1,2" gives
    // the single byte 0x12.
    if (c == ',' || c == ' ' || c == ':') continue;
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) throw bad;
    if (high < 0) {
      high = digit;
    } else {
      data.push_back(static_cast<BYTE>(high << 4 | digit));
      high = -1;
    }
  }
  // An odd number of digits leaves half a byte and is refused; an empty string gives no bytes.
  if (high >= 0) throw bad;
  return data;
}

// Each string ends with its own null unit and the list with one more. With no arguments the data
// is just that final pair of zero bytes.
std::vector<BYTE> MultiStringData(const std::vector<std::string>& values) {
  std::vector<BYTE> data;
  for (const std::string& value : values) {
    if (value.empty()) throw Failure{"a multi_sz cannot hold an empty string: it would end the list there"};
    AppendUnits(data, zb::FromUtf8(value) + u'\0');
  }
  data.insert(data.end(), {0, 0});  // the empty string that ends the list
  return data;
}

struct TypeName {
  const char* name;
  const char* platformName;  // the platform's own name, taken as well
  DWORD type;
  bool many;  // takes any number of VALUE arguments instead of exactly one
  std::vector<BYTE> (*encode)(const std::vector<std::string>& values);
};

// Each type names the encoder that turns its VALUE arguments into the stored bytes; only multi_sz
// takes any number of them.
constexpr TypeName kTypes[] = {
    {"sz", "REG_SZ", REG_SZ, false, StringData},
    {"expand_sz", "REG_EXPAND_SZ", REG_EXPAND_SZ, false, StringData},
    {"dword", "REG_DWORD", REG_DWORD, false, DwordData},
    {"binary", "REG_BINARY", REG_BINARY, false, BinaryData},
    {"multi_sz", "REG_MULTI_SZ", REG_MULTI_SZ, true, MultiStringData},
};

// Type names are taken in any case: "dword", "DWORD", "REG_DWORD".
bool SameTypeName(const std::string& given, const char* name) {
  return zb::EqualNoCase(zb::FromUtf8(given), zb::FromUtf8(name));
}

// Every value is checked and encoded before the registry is touched, so bad input leaves the
// registry unchanged. RegCreateKeyExW creates any missing keys along the path, and an empty NAME
// sets the key's default value.
int Set(const std::vector<std::string>& args) {
  const TypeName* type = nullptr;
  for (const TypeName& t : kTypes) {
    if (SameTypeName(args[2], t.name) || SameTypeName(args[2], t.platformName)) type = &t;
  }
  if (!type) {
    throw Failure{"\"" + args[2] + "\" is not a type: use sz, expand_sz, dword, binary or multi_sz (or REG_SZ, REG_DWORD ...)"};
  }
  std::vector<std::string> values(args.begin() + 3, args.end());
  // Every type except multi_sz needs exactly one VALUE; multi_sz also accepts none.
  if (!type->many && values.size() != 1) throw Failure{std::string(type->name) + " takes exactly one VALUE"};
  std::vector<BYTE> data = type->encode(values);
  KeyPath path = ParseKey(args[0]);
  OpenKey key;
  Check(RegCreateKeyExW(path.root, path.below.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), nullptr),
        path.typed);
  std::u16string name = zb::FromUtf8(args[1]);
  Check(RegSetValueExW(key.get(), name.c_str(), 0, type->type, data.data(), static_cast<DWORD>(data.size())),
        path.typed + " \"" + args[1] + "\"");
  return 0;
}

int Delete(const std::vector<std::string>& args) {
  KeyPath path = ParseKey(args[0]);
  // With a NAME, the key is opened first so a missing key and a missing value are both reported.
  // Without one, the key path is passed straight to RegDeleteKeyW.
  if (args.size() == 2) {
    OpenKey key;
    Open(path, key);
    std::u16string name = zb::FromUtf8(args[1]);
    Check(RegDeleteValueW(key.get(), name.c_str()), path.typed + " \"" + args[1] + "\"");
    return 0;
  }
  // An empty `below` means the KEY was a bare root.
  if (path.below.empty()) throw Failure{path.typed + ": a root cannot be deleted"};
  Check(RegDeleteKeyW(path.root, path.below.c_str()), path.typed);
  return 0;
}

struct Command {
  const char* name;
  // The argument limits count only what follows the command name; set's SIZE_MAX lets it take any
  // number of values.
  size_t minArgs;
  size_t maxArgs;
  int (*run)(const std::vector<std::string>& args);
};

constexpr Command kCommands[] = {
    {"dump", 0, 1, Dump},
    {"get", 2, 2, Get},
    {"set", 3, SIZE_MAX, Set},
    {"delete", 1, 2, Delete},
};

int Usage(FILE* to, int status) {
  std::fputs(kUsage, to);
  return status;
}

}  // namespace

// "--device" is honoured only as the first argument. UseRoot runs before any registry call, so
// every command works on that folder. No command at all, an unknown command and a wrong argument
// count each exit with 1.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage(stderr, 1);
  if (args[0] == "--help" || args[0] == "-h") return Usage(stdout, 0);
  try {
    if (args[0] == "--device") {
      if (args.size() < 2) throw Failure{"--device needs a folder"};
      std::error_code ec;
      if (!std::filesystem::is_directory(args[1], ec)) throw Failure{args[1] + ": no such device folder"};
      zb::device::UseRoot(args[1]);
      args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) return Usage(stderr, 1);
    for (const Command& command : kCommands) {
      if (args[0] != command.name) continue;
      std::vector<std::string> rest(args.begin() + 1, args.end());
      if (rest.size() < command.minArgs || rest.size() > command.maxArgs) {
        throw Failure{std::string("wrong number of arguments for ") + command.name + " (see zbreg --help)"};
      }
      return command.run(rest);
    }
    throw Failure{"unknown command \"" + args[0] + "\" (see zbreg --help)"};
  } catch (const Failure& failure) {
    std::fprintf(stderr, "zbreg: %s\n", failure.message.c_str());
    return 1;
  }
}
