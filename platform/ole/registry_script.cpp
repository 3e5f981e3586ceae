// Reading and carrying out registry scripts (see registry_script.h). Registering creates each key
// (a ForceRemove key is deleted with everything below it first, a Delete key only deleted) and
// sets its values; unregistering deletes every key that is not NoRemove with everything below
// it, and in NoRemove keys only what the script names.
#include "ole/registry_script.h"

#include <cstdlib>

namespace zb::ole::rgs {
namespace {

// Folds only ASCII a–z to upper case and leaves every other character as it is, so root, flag,
// type and replacement names match without regard to ASCII case.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

std::u16string UpperText(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = Upper(c);
  return out;
}

// Upper-cases both sides before comparing, so "hkcu", "Hkcu" and "HKCU" all match u"HKCU".
bool Is(std::u16string_view a, std::u16string_view b) { return UpperText(a) == UpperText(b); }

// Used for error messages and for 'd' numbers; each unit of 0x80 or above becomes '?', so a
// non-ASCII digit stops strtoull and the number is rejected.
std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// End is both the default kind and what Next returns once only blanks remain.
enum class Kind { End, Open, Close, Equals, Word, Quoted };

struct Token {
  Kind kind = Kind::End;
  std::u16string text;
  int line = 1;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Recursive-descent reader: Next cuts tokens, Peek looks one token ahead, Script, Keys and Data
// build the tree, and Fail records the first error in why_ and sets failed_, which callers test
// after reading tokens because a failed token can still carry an ordinary kind.
class Reader {
 public:
  Reader(std::u16string_view script, const Replacements& replacements, std::string* why)
      : script_(script), replacements_(replacements), why_(why) {}

  // Reads root blocks until End; each needs a known root word, then '{', then a key block closed
  // by '}'.
  std::optional<std::vector<Root>> Script() {
    std::vector<Root> roots;
    for (Token t = Next(); t.kind != Kind::End; t = Next()) {
      // Next can fail inside a quote or replacement and still return a Quoted or Word token, so
      // the flag decides and not the kind.
      if (failed_) return std::nullopt;
      Root root;
      // Sets and tests root.hkey in one step; RootKey gives nullptr for any unknown name such as
      // "HKXX".
      if (t.kind != Kind::Word || !(root.hkey = RootKey(t.text))) return Fail(t, "a root key (HKLM, HKCU, HKCR or HKU)");
      if (!Expect(Kind::Open, "'{' after the root key") || !Keys(&root.keys)) return std::nullopt;
      roots.push_back(std::move(root));
    }
    if (failed_) return std::nullopt;
    return roots;
  }

 private:
  // Accepts the short or the long form, e.g. "hkey_current_user" gives HKEY_CURRENT_USER.
  static HKEY RootKey(std::u16string_view name) {
    const struct {
      const char16_t* shortName;
      const char16_t* longName;
      HKEY key;
    } kRoots[] = {{u"HKCR", u"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                  {u"HKCU", u"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                  {u"HKLM", u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                  {u"HKU", u"HKEY_USERS", HKEY_USERS}};
    for (const auto& r : kRoots)
      if (Is(name, r.shortName) || Is(name, r.longName)) return r.key;
    return nullptr;
  }

  // Only the first failure is written to why_; later ones raised while callers unwind leave it as
  // it is. It returns nullopt so Script can return it directly, and the bool readers use
  // "Fail(...), false".
  std::nullopt_t Fail(const Token& at, const std::string& wanted) {
    if (!failed_ && why_) {
      *why_ = "line " + std::to_string(at.line) + ": expected " + wanted;
      if (at.kind != Kind::End) *why_ += ", not \"" + Narrow(at.text) + "\"";
    }
    failed_ = true;
    return std::nullopt;
  }

  // Consumes exactly one token; a token of the right kind still counts as failed when Next failed
  // while reading it.
  bool Expect(Kind kind, const std::string& wanted) {
    const Token t = Next();
    if (t.kind == kind && !failed_) return true;
    Fail(t, wanted);
    return false;
  }

  // The items of a braced block up to its '}'.
  bool Keys(std::vector<Key>* keys, std::vector<Value>* values = nullptr) {
    // Each pass reads one item: a "val" line, which is allowed only when values is given (that is,
    // inside a key), or a key with an optional flag, an optional "= data" default value and an
    // optional braced block that recurses.
    for (;;) {
      Token t = Next();
      if (failed_) return false;
      if (t.kind == Kind::Close) return true;
      if (t.kind != Kind::Word && t.kind != Kind::Quoted) return Fail(t, "a key, a value or '}'"), false;
      // "val" is special only as a bare word; a quoted 'val' is read as a key name.
      if (t.kind == Kind::Word && Is(t.text, u"val")) {
        if (!values) return Fail(t, "a key (values belong inside a key)"), false;
        Value value;
        // A value name may be bare or quoted, e.g. val 'Two Words' = s 'x'.
        const Token name = Next();
        if (name.kind != Kind::Word && name.kind != Kind::Quoted) return Fail(name, "the value's name"), false;
        value.name = name.text;
        if (!Expect(Kind::Equals, "'=' after the value's name") || !Data(&value)) return false;
        values->push_back(std::move(value));
        continue;
      }
      Key key;
      // Flags, like "val", are recognised only as bare words; after a flag the next token must be
      // the name, so "NoRemove }" fails here.
      if (t.kind == Kind::Word) {
        const struct {
          const char16_t* word;
          Flag flag;
        } kFlags[] = {{u"NoRemove", Flag::NoRemove}, {u"ForceRemove", Flag::ForceRemove}, {u"Delete", Flag::Delete}};
        for (const auto& f : kFlags) {
          if (!Is(t.text, f.word)) continue;
          key.flag = f.flag;
          t = Next();
          if (t.kind != Kind::Word && t.kind != Kind::Quoted) return Fail(t, "the key's name after its flag"), false;
          break;
        }
      }
      key.name = t.text;
      // Each key is one level: 'A\B' fails, and so does an empty name, e.g. '' or a word whose
      // replacements expand to nothing.
      if (key.name.empty() || key.name.find(u'\\') != std::u16string::npos) return Fail(t, "a key name without '\\'"), false;
      // Peek is used so that a key with neither '=' nor '{' leaves the next item unread.
      Token after = Peek();
      // The "= data" value goes in before any "val" lines from the block, which keeps the default
      // value first.
      if (after.kind == Kind::Equals) {
        Next();
        Value value;
        if (!Data(&value)) return false;
        key.values.push_back(std::move(value));
        after = Peek();
      }
      if (after.kind == Kind::Open) {
        Next();
        // Passing key.values lets the block's "val" lines attach to this key.
        if (!Keys(&key.keys, &key.values)) return false;
      }
      keys->push_back(std::move(key));
    }
  }

  // "s 'text'", "d 'number'" or "b 'hex'" into the value.
  bool Data(Value* value) {
    // Reads the type word and the data token first, then checks failed_ so that an unclosed quote
    // in the data is caught before the kinds are checked.
    const Token type = Next();
    const Token data = Next();
    if (failed_) return false;
    if (type.kind != Kind::Word) return Fail(type, "a value type (s, d or b)"), false;
    if (data.kind != Kind::Word && data.kind != Kind::Quoted) return Fail(data, "the value's data"), false;
    if (Is(type.text, u"s")) {
      value->type = REG_SZ;
      const auto* bytes = reinterpret_cast<const BYTE*>(data.text.c_str());
      // Stores UTF-16 text with its terminating NUL: 'Item' gives (4 + 1) * 2 = 10 bytes.
      value->data.assign(bytes, bytes + (data.text.size() + 1) * sizeof(char16_t));
      return true;
    }
    if (Is(type.text, u"d")) {
      std::string digits = Narrow(data.text);
      char* end = nullptr;
      // Base 0 accepts decimal, 0x hex and leading-0 octal: '10' gives 10 and '0x1F' gives 31.
      const unsigned long long n = std::strtoull(digits.c_str(), &end, 0);
      // Rejects empty text, text with characters left after the number ('ten' leaves end at 't')
      // and anything above 0xFFFFFFFF, e.g. '0x100000000'.
      if (digits.empty() || *end || n > 0xFFFFFFFFull) return Fail(data, "a number that fits 32 bits"), false;
      const DWORD word = static_cast<DWORD>(n);
      value->type = REG_DWORD;
      // Copies the four bytes of the DWORD in memory order, which is the form RegSetValueExW takes
      // for REG_DWORD.
      value->data.assign(reinterpret_cast<const BYTE*>(&word), reinterpret_cast<const BYTE*>(&word) + sizeof word);
      return true;
    }
    if (Is(type.text, u"b")) {
      // Each pair of digits makes one byte, so an odd count is refused; '00ff7A' gives the bytes
      // 00 FF 7A.
      if (data.text.size() % 2) return Fail(data, "hex digits in pairs"), false;
      value->type = REG_BINARY;
      for (size_t i = 0; i < data.text.size(); i += 2) {
        auto hex = [](char16_t c) -> int {
          if (c >= u'0' && c <= u'9') return c - u'0';
          c = Upper(c);
          return c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
        };
        const int hi = hex(data.text[i]), lo = hex(data.text[i + 1]);
        if (hi < 0 || lo < 0) return Fail(data, "hex digits"), false;
        // E.g. the pair 'f','f' gives 15 << 4 | 15 = 255.
        value->data.push_back(static_cast<BYTE>(hi << 4 | lo));
      }
      return true;
    }
    return Fail(type, "a value type (s, d or b)"), false;
  }

  // Restores the position, the line and the failure flag after looking ahead; a failure met while
  // peeking is raised again when Next reads the same token.
  Token Peek() {
    const size_t at = at_;
    const int line = line_;
    const bool failed = failed_;
    Token t = Next();
    at_ = at;
    line_ = line;
    failed_ = failed;
    return t;
  }

  // Skips blanks and counts each '\n' into line_, so a token carries the line of its first
  // character.
  Token Next() {
    while (at_ < script_.size() && IsBlank(script_[at_])) {
      if (script_[at_] == u'\n') ++line_;
      ++at_;
    }
    Token t;
    t.line = line_;
    if (at_ >= script_.size()) return t;
    const char16_t c = script_[at_];
    if (c == u'{' || c == u'}' || c == u'=') {
      ++at_;
      t.kind = c == u'{' ? Kind::Open : c == u'}' ? Kind::Close : Kind::Equals;
      t.text = c;
      return t;
    }
    std::u16string raw;
    // Inside quotes a doubled quote stands for one, so 'It''s' reads as It's; newlines inside the
    // text still advance line_.
    if (c == u'\'') {
      t.kind = Kind::Quoted;
      ++at_;
      for (;;) {
        if (at_ >= script_.size()) {
          // Returns the unfinished Quoted token; callers see the failure only through failed_.
          Fail(t, "the closing quote");
          return t;
        }
        if (script_[at_] == u'\'') {
          if (at_ + 1 < script_.size() && script_[at_ + 1] == u'\'') {
            raw += u'\'';
            at_ += 2;
            continue;
          }
          ++at_;
          break;
        }
        if (script_[at_] == u'\n') ++line_;
        raw += script_[at_++];
      }
    } else {
      // A bare word ends at a blank, a brace, '=' or a quote, so "Keep{" reads as Keep and then
      // '{'.
      t.kind = Kind::Word;
      while (at_ < script_.size() && !IsBlank(script_[at_]) && script_[at_] != u'{' && script_[at_] != u'}' &&
             script_[at_] != u'=' && script_[at_] != u'\'')
        raw += script_[at_++];
    }
    // Replacements apply to bare words and quoted text alike, after quote unescaping: 'Item %%1'
    // gives "Item %1".
    t.text = Replace(raw, t);
    return t;
  }

  // %NAME% from the replacements, %% as one percent sign.
  std::u16string Replace(const std::u16string& raw, const Token& at) {
    // Replacement text is copied in as it is and never scanned again, so a % inside it stays
    // literal.
    std::u16string out;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != u'%') {
        out += raw[i];
        continue;
      }
      const size_t close = raw.find(u'%', i + 1);
      if (close == std::u16string::npos) {
        Fail(at, "a closing '%' of a replacement");
        return out;
      }
      if (close == i + 1) {
        out += u'%';
      } else {
        // Upper-cases the name before the lookup, matching the upper-case keys of Replacements:
        // %Module% and %MODULE% both find "MODULE".
        auto it = replacements_.find(UpperText(std::u16string_view(raw).substr(i + 1, close - i - 1)));
        if (it == replacements_.end()) {
          Fail(at, "a known replacement");
          return out;
        }
        out += it->second;
      }
      // Jumps to the closing '%'; the loop's ++i then moves past it.
      i = close;
    }
    return out;
  }

  // A view only: the script text must outlive the Reader, which Parse keeps for the length of one
  // call.
  std::u16string_view script_;
  const Replacements& replacements_;
  // May be null; Fail then sets only failed_.
  std::string* why_;
  size_t at_ = 0;
  int line_ = 1;
  bool failed_ = false;
};

HRESULT FromError(LONG error) { return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error); }

HRESULT SetValues(HKEY key, const std::vector<Value>& values) {
  for (const Value& v : values) {
    // An empty name passes nullptr, which writes the key's default value.
    const LONG r = RegSetValueExW(key, v.name.empty() ? nullptr : v.name.c_str(), 0, v.type, v.data.data(),
                                  static_cast<DWORD>(v.data.size()));
    if (r != ERROR_SUCCESS) return FromError(r);
  }
  return S_OK;
}

// Works depth-first: each key is created or opened and its values are set before its subkeys, and
// the walk stops at the first failure, leaving earlier keys written.
HRESULT RegisterKeys(HKEY parent, const std::vector<Key>& keys) {
  for (const Key& k : keys) {
    if (k.flag == Flag::Delete || k.flag == Flag::ForceRemove) {
      const LONG r = RegDeleteKeyW(parent, k.name.c_str());
      // A key that is already gone counts as deleted, so registering the same script twice
      // succeeds.
      if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) return FromError(r);
      // A Delete key is only removed; a ForceRemove key goes on to be created afresh.
      if (k.flag == Flag::Delete) continue;
    }
    HKEY key = nullptr;
    // RegCreateKeyExW also opens a key that exists, so a plain key keeps any values and subkeys
    // the script does not name.
    LONG r = RegCreateKeyExW(parent, k.name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (r != ERROR_SUCCESS) return FromError(r);
    HRESULT hr = SetValues(key, k.values);
    // Subkeys are written only after the values succeed; the key is closed on both paths before hr
    // is returned.
    if (SUCCEEDED(hr)) hr = RegisterKeys(key, k.keys);
    RegCloseKey(key);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Delete keys are skipped, plain and ForceRemove keys are deleted whole, and NoRemove keys are
// opened so that only their scripted children and named values are removed.
HRESULT UnregisterKeys(HKEY parent, const std::vector<Key>& keys) {
  for (const Key& k : keys) {
    if (k.flag == Flag::Delete) continue;
    if (k.flag != Flag::NoRemove) {
      const LONG r = RegDeleteKeyW(parent, k.name.c_str());
      if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) return FromError(r);
      continue;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, k.name.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) continue;  // nothing to undo
    // Subkeys go before values, and hr is held until the key is closed.
    HRESULT hr = UnregisterKeys(key, k.keys);
    for (const Value& v : k.values)
      if (!v.name.empty()) RegDeleteValueW(key, v.name.c_str());
    RegCloseKey(key);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

std::optional<std::vector<Root>> Parse(std::u16string_view script, const Replacements& replacements, std::string* why) {
  // Uses a fresh Reader for each call, so position, line and failure state never carry over
  // between scripts.
  Reader reader(script, replacements, why);
  return reader.Script();
}

// Goes root by root and stops at the first failure; roots already done stay written.
HRESULT Register(const std::vector<Root>& roots) {
  for (const Root& root : roots) {
    const HRESULT hr = RegisterKeys(root.hkey, root.keys);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT Unregister(const std::vector<Root>& roots) {
  for (const Root& root : roots) {
    const HRESULT hr = UnregisterKeys(root.hkey, root.keys);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace zb::ole::rgs
