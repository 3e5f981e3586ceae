// Registry keys: creating and opening below the four roots, names that ignore case but keep it,
// recursive deletion, and handles that turn stale or were never valid.
#include <functional>

#include "coredll/sync/kernel_object.h"
#include "registry_support.h"

namespace zb::testing {
namespace {

using RegistryKeys = RegistryTest;

// The four roots are pseudo-handles. ~ULONG_PTR(0x7FFFFFFF) clears the low 31 bits and sets every
// higher bit. On a 64-bit build that gives 0xFFFFFFFF80000000 for HKEY_CLASSES_ROOT, and OR-ing 1,
// 2 or 3 gives the other three roots. Each root must also hold values of its own and stay usable
// after RegCloseKey.
TEST_F(RegistryKeys, RootsAreTheSignExtendedPseudoHandles) {
  const struct {
    HKEY root;
    ULONG_PTR value;
  } cases[] = {
      {HKEY_CLASSES_ROOT, ~ULONG_PTR(0x7FFFFFFF)},
      {HKEY_CURRENT_USER, ~ULONG_PTR(0x7FFFFFFF) | 1},
      {HKEY_LOCAL_MACHINE, ~ULONG_PTR(0x7FFFFFFF) | 2},
      {HKEY_USERS, ~ULONG_PTR(0x7FFFFFFF) | 3},
  };
  for (const auto& c : cases) {
    // The trace carries the expected handle value, so a failure shows which root it came from.
    SCOPED_TRACE(c.value);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(c.root), c.value);
    // The DWORD cast keeps the low 32 bits, so each root stores a different number. For example,
    // HKEY_LOCAL_MACHINE gets 0x80000002.
    SetDword(c.root, u"OnTheRoot", static_cast<DWORD>(c.value));
    // An empty subkey name opens a second handle on the root itself, and the value is read back
    // through that handle.
    ScopedKey same(Open(c.root, u""));
    EXPECT_EQ(Query(same.get(), u"OnTheRoot"), (RegValue{REG_DWORD, DwordBytes(static_cast<DWORD>(c.value))}));
    EXPECT_EQ(RegCloseKey(c.root), ERROR_SUCCESS);  // closing a root changes nothing
    // This flush uses the root after it was just closed, so it only succeeds if the root handle is
    // still accepted.
    EXPECT_EQ(RegFlushKey(c.root), ERROR_SUCCESS);
  }
}

// One create call must make all three missing levels and report REG_CREATED_NEW_KEY. A second
// create of the same path in other letter case must report REG_OPENED_EXISTING_KEY, and its handle
// must see values written through the first handle.
TEST_F(RegistryKeys, CreateMakesMissingParentsAndReportsWhatItDid) {
  DWORD disposition = 0;
  ScopedKey deep;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Kestrane\\Zonbrel", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            deep.out(), &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
  ScopedKey again;
  // A requested access of 0 is enough for this handle to be used to read the value below.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"software\\KESTRANE\\zonbrel", 0, nullptr, 0, 0, nullptr, again.out(),
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
  SetDword(deep.get(), u"Shared", 7);
  // The value written as "Shared" is found as "shared", so value names also match regardless of
  // case.
  EXPECT_EQ(Query(again.get(), u"shared"), (RegValue{REG_DWORD, DwordBytes(7)}));
  Reload();
  ScopedKey middle(Open(HKEY_LOCAL_MACHINE, u"Software\\Kestrane"));
  // After Reload the middle level lists the last part with the spelling from the first create, not
  // the lowercase one.
  EXPECT_EQ(SubkeyNames(middle.get()), std::vector<std::u16string>{u"Zonbrel"});
}

// Case folding covers accented letters: U+00C9 and U+00E9 count as one letter. So all three
// spellings open the key, including the one ending in a backslash, while "Ete" without accents is
// a different name.
TEST_F(RegistryKeys, NamesIgnoreCaseAndKeepTheSpellingTheyWereCreatedWith) {
  ScopedKey(Create(HKEY_CURRENT_USER, u"Software\\\u00C9t\u00E9 Music"));
  Reload();
  for (const char16_t* spelling :
       {u"Software\\\u00C9t\u00E9 Music", u"SOFTWARE\\\u00C9T\u00C9 MUSIC", u"software\\\u00E9t\u00E9 music\\"}) {
    ScopedKey key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, spelling, 0, 0, key.out()), ERROR_SUCCESS);
  }
  ScopedKey software(Open(HKEY_CURRENT_USER, u"software"));
  // Enumeration gives the creation spelling, whichever spelling was used to open the key.
  EXPECT_EQ(SubkeyNames(software.get()), std::vector<std::u16string>{u"\u00C9t\u00E9 Music"});
  ScopedKey missing;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Ete Music", 0, 0, missing.out()), ERROR_FILE_NOT_FOUND);
  // A failed open leaves the output handle null.
  EXPECT_EQ(missing.get(), nullptr);
}

// Create and open must both refuse, with ERROR_INVALID_PARAMETER, each of these: a leading
// backslash, an empty part between two backslashes, a 256-character part, a newline, a tab, and an
// unpaired surrogate. A 255-character name is accepted, so the length limit falls exactly between
// 255 and 256.
TEST_F(RegistryKeys, BadKeyNamesAreRefusedAndCreateNothing) {
  const std::u16string cases[] = {
      u"\\Leading", u"Double\\\\Slash", std::u16string(256, u'k'), u"Line\nBreak", u"Tab\tName",
      std::u16string(u"Half") + char16_t(0xD800),
  };
  for (const auto& path : cases) {
    SCOPED_TRACE(ToUtf8(path));
    ScopedKey key;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, 0, nullptr, key.out(), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, 0, key.out()), ERROR_INVALID_PARAMETER);
  }
  // No refused create may leave anything behind, not even the "Double" part that comes before the
  // empty part.
  EXPECT_TRUE(SubkeyNames(HKEY_CURRENT_USER).empty());
  ScopedKey longest;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, std::u16string(255, u'k').c_str(), 0, nullptr, 0, 0, nullptr,
                            longest.out(), nullptr),
            ERROR_SUCCESS);
}

// Deleting A must remove B, C and the value in C together with it, while Sibling and its value
// survive a Reload.
TEST_F(RegistryKeys, DeleteTakesTheWholeSubtreeAndLeavesSiblings) {
  {
    ScopedKey a(Create(HKEY_CURRENT_USER, u"Software\\Tree\\A\\B\\C"));
    SetDword(a.get(), u"Deep", 1);
    ScopedKey sibling(Create(HKEY_CURRENT_USER, u"Software\\Tree\\Sibling"));
    SetDword(sibling.get(), u"Kept", 2);
  }
  // The lowercase path deletes the key made with capitals. A second delete then finds nothing to
  // delete.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"software\\tree\\a"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Tree\\A"), ERROR_FILE_NOT_FOUND);
  // An empty or null subkey name is refused. The checks after Reload show that Tree and Sibling
  // are still in place.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, nullptr), ERROR_INVALID_PARAMETER);
  Reload();
  ScopedKey tree(Open(HKEY_CURRENT_USER, u"Software\\Tree"));
  EXPECT_EQ(SubkeyNames(tree.get()), std::vector<std::u16string>{u"Sibling"});
  ScopedKey gone;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Tree\\A\\B\\C", 0, 0, gone.out()), ERROR_FILE_NOT_FOUND);
  ScopedKey sibling(Open(tree.get(), u"Sibling"));
  EXPECT_EQ(Query(sibling.get(), u"Kept"), (RegValue{REG_DWORD, DwordBytes(2)}));
}

// Every call that takes a key, as one table for the handle checks below.
const std::pair<const char*, std::function<LONG(HKEY)>> kKeyCalls[] = {
    {"RegQueryValueExW", [](HKEY k) { return RegQueryValueExW(k, u"v", nullptr, nullptr, nullptr, nullptr); }},
    {"RegSetValueExW", [](HKEY k) { return RegSetValueExW(k, u"v", 0, REG_BINARY, nullptr, 0); }},
    {"RegDeleteValueW", [](HKEY k) { return RegDeleteValueW(k, u"v"); }},
    {"RegOpenKeyExW",
     [](HKEY k) {
       // Each entry's other arguments are well-formed, so the handle is the only thing that
       // decides the result.
       HKEY sub = nullptr;
       return RegOpenKeyExW(k, u"Sub", 0, 0, &sub);
     }},
    {"RegCreateKeyExW",
     [](HKEY k) {
       HKEY sub = nullptr;
       return RegCreateKeyExW(k, u"New", 0, nullptr, 0, 0, nullptr, &sub, nullptr);
     }},
    {"RegDeleteKeyW", [](HKEY k) { return RegDeleteKeyW(k, u"Sub"); }},
    {"RegEnumKeyExW",
     [](HKEY k) {
       // The buffer holds 32 WCHARs and count is set to that capacity, so the buffer size cannot
       // be the cause of a failure.
       WCHAR name[32];
       DWORD count = 32;
       return RegEnumKeyExW(k, 0, name, &count, nullptr, nullptr, nullptr, nullptr);
     }},
    {"RegEnumValueW",
     [](HKEY k) {
       WCHAR name[32];
       DWORD count = 32;
       return RegEnumValueW(k, 0, name, &count, nullptr, nullptr, nullptr, nullptr);
     }},
    {"RegQueryInfoKeyW",
     [](HKEY k) {
       // Only the value count is requested; every other output pointer is null.
       DWORD values = 0;
       return RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr);
     }},
    {"RegFlushKey", [](HKEY k) { return RegFlushKey(k); }},
};

// Every call in kKeyCalls, and RegCloseKey, must answer ERROR_INVALID_HANDLE for each of these
// handles. The last one, 0x80000001, is HKEY_CURRENT_USER's low half without the sign extension,
// so on a 64-bit build it is not a root.
TEST_F(RegistryKeys, HandlesThatWereNeverKeysAreInvalid) {
  HKEY closed = Create(HKEY_CURRENT_USER, u"Software\\Closed");
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  // This is a live handle of another object type, so refusing it shows that a handle of the wrong
  // kind is rejected, not only one that does not exist.
  HANDLE other = AllocHandle(std::make_shared<KernelObject>());
  const std::pair<const char*, HKEY> handles[] = {
      {"null", nullptr},
      {"made up", reinterpret_cast<HKEY>(ULONG_PTR(0x7654320))},
      {"closed", closed},
      {"another kind of object", reinterpret_cast<HKEY>(other)},
      {"a root's low half", reinterpret_cast<HKEY>(ULONG_PTR(0x80000001))},
  };
  for (const auto& [what, handle] : handles) {
    for (const auto& [call, run] : kKeyCalls) {
      SCOPED_TRACE(std::string(what) + " handle, " + call);
      EXPECT_EQ(run(handle), ERROR_INVALID_HANDLE);
    }
    // RegCloseKey refuses each of these handles as well.
    EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);
  }
  EXPECT_TRUE(CloseHandle(other));  // RegCloseKey left the other object alone
  // No refused RegCreateKeyExW may have made "New". Only "Software", from the closed key, remains.
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::u16string>{u"Software"});
}

// However the key disappears, every call through the old handle must answer ERROR_KEY_DELETED, and
// closing that handle must still succeed. In the last case a new key at the same path must not
// bring the old handle back.
TEST_F(RegistryKeys, HandlesOfDeletedKeysReportTheKeyDeleted) {
  const std::pair<const char*, std::function<void(RegistryTest&)>> deleters[] = {
      {"deleted through another handle",
       [](RegistryTest&) { EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Doomed"), ERROR_SUCCESS); }},
      {"deleted with its parent",
       [](RegistryTest&) { EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software"), ERROR_SUCCESS); }},
      {"deleted by another process",
       [](RegistryTest& test) {
         // The file is replaced with one in which Software has no Doomed key, the way another
         // process rewriting it would leave it.
         ReplaceHostFile(test.RegistryFile(), "[HKEY_CURRENT_USER\\Software]\n\"Other\"=dword:00000001\n");
       }},
      {"deleted and made again",
       [](RegistryTest& test) {
         EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Doomed"), ERROR_SUCCESS);
         ScopedKey(test.Create(HKEY_CURRENT_USER, u"Software\\Doomed"));
       }},
  };
  for (const auto& [how, remove] : deleters) {
    SCOPED_TRACE(how);
    HKEY doomed = Create(HKEY_CURRENT_USER, u"Software\\Doomed");
    SetDword(doomed, u"v", 1);
    // A value and a subkey are added so that the reads would succeed on a live key; the error can
    // then only come from the deletion.
    ScopedKey(Create(doomed, u"Sub"));
    remove(*this);
    for (const auto& [call, run] : kKeyCalls) {
      SCOPED_TRACE(call);
      EXPECT_EQ(run(doomed), ERROR_KEY_DELETED);
    }
    EXPECT_EQ(RegCloseKey(doomed), ERROR_SUCCESS);
    // This clears the tree so the next round starts empty. The result is not checked because the
    // "deleted with its parent" round has already removed Software.
    RegDeleteKeyW(HKEY_CURRENT_USER, u"Software");
  }
}

}  // namespace
}  // namespace zb::testing
