// The registrar, created in-process with CoCreateInstance: registry scripts register and
// unregister keys and values as their flags say, replacements fill in texts, a broken script
// writes nothing and says where it broke, and a library's "REGISTRY" resource is found by id.
#include <gtest/gtest.h>

#include <atliface.h>
#include <objbase.h>
#include <windows.h>

#include <string>
#include <vector>

#include "testing/test_device.h"

namespace {

// Each test gets a registrar from CoCreateInstance and a TestDevice; TearDown releases the
// registrar before CoUninitialize.
class RegistrarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SUCCEEDED lets S_FALSE through as well as S_OK.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    ASSERT_EQ(CoCreateInstance(CLSID_Registrar, nullptr, CLSCTX_INPROC_SERVER, IID_IRegistrar,
                               reinterpret_cast<void**>(&registrar_)),
              S_OK);
  }
  void TearDown() override {
    if (registrar_) registrar_->Release();
    CoUninitialize();
  }

  // The key's state as "name=value" lines: values in order, then "[subkey]" for each subkey;
  // "missing" when the key is not there.
  static std::string Dump(HKEY root, const char16_t* path) {
    // Dump turns a key into text that a single EXPECT_EQ can compare.
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "missing";
    std::string out;
    for (DWORD i = 0;; ++i) {
      WCHAR name[256];
      // nameChars and size are reset on every pass because RegEnumValueW overwrites them.
      DWORD nameChars = 256, type = 0, size = 512;
      BYTE data[512];
      if (RegEnumValueW(key, i, name, &nameChars, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
      // Each UTF-16 unit is cast to char, so names and texts in these tests stay ASCII.
      out += std::string(name, name + nameChars) + "=";
      if (type == REG_DWORD) {
        // DWORDs print in decimal, so '0x1F' shows as d31.
        out += "d" + std::to_string(*reinterpret_cast<DWORD*>(data));
      } else if (type == REG_SZ) {
        const auto* text = reinterpret_cast<const char16_t*>(data);
        out += "s" + std::string(text, text + std::char_traits<char16_t>::length(text));
      } else {
        out += "b";
        // Bytes print as upper-case hex pairs: 00 FF 7A gives b00FF7A.
        for (DWORD b = 0; b < size; ++b) out += "0123456789ABCDEF"[data[b] >> 4], out += "0123456789ABCDEF"[data[b] & 15];
      }
      out += ";";
    }
    // Subkeys come after the values, each as [name].
    for (DWORD i = 0;; ++i) {
      WCHAR name[256];
      DWORD nameChars = 256;
      if (RegEnumKeyExW(key, i, name, &nameChars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      out += "[" + std::string(name, name + nameChars) + "]";
    }
    RegCloseKey(key);
    return out;
  }

  // Creates the whole path under HKCU and sets one DWORD; the results are not checked.
  static void Put(const char16_t* path, const char16_t* name, DWORD value) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }

  zb::testing::TestDevice device_;
  IRegistrar* registrar_ = nullptr;
};

TEST_F(RegistrarTest, RegisteringWritesKeysAndValuesWithReplacementsFilledIn) {
  // The name is added as "Module" and used as %MODULE%, so the match ignores case; the apostrophe
  // needs no doubling because replacement happens after quotes are read.
  ASSERT_EQ(registrar_->AddReplacement(u"Module", u"\\Program Files\\It's.dll"), S_OK);
  const char16_t* script =
      u"HKCU\r\n{\r\n  NoRemove Software\r\n  {\r\n    ForceRemove 'Test Item' = s 'Item %%1'\r\n    {\r\n"
      u"      val DLL = s '%MODULE%'\r\n      val Order = d '10'\r\n      val Mask = d '0x1F'\r\n"
      u"      val Blob = b '00ff7A'\r\n      Sub\r\n    }\r\n  }\r\n}\r\n";
  // The stale subkey Old must not appear in the Dump below, which shows ForceRemove deleted the
  // key before creating it again.
  Put(u"Software\\Test Item\\Old", u"Stale", 1);
  ASSERT_EQ(registrar_->StringRegister(script), S_OK);
  // "=sItem %1" is the default value, with an empty name, and it comes first.
  EXPECT_EQ(Dump(HKEY_CURRENT_USER, u"Software\\Test Item"),
            "=sItem %1;DLL=s\\Program Files\\It's.dll;Order=d10;Mask=d31;Blob=b00FF7A;[Sub]")
      << "ForceRemove started the key afresh";

  ASSERT_EQ(registrar_->StringUnregister(script), S_OK);
  // Test Item is ForceRemove, so unregistering deletes it; Software is NoRemove and stays.
  EXPECT_EQ(Dump(HKEY_CURRENT_USER, u"Software\\Test Item"), "missing");
  EXPECT_NE(Dump(HKEY_CURRENT_USER, u"Software"), "missing") << "NoRemove keys stay";
}

struct UnregisterCase {
  const char* name;
  const char16_t* script;
  const char* left;  // Dump of "Software\Keep" after unregistering
};

TEST_F(RegistrarTest, UnregisteringRemovesWhatIsNotNoRemoveAndOnlyTheNamedValuesOfNoRemoveKeys) {
  const UnregisterCase cases[] = {
      {"a plain key goes with everything below it", u"HKCU { NoRemove Software { Keep { Inner } } }", "missing"},
      {"a NoRemove key keeps what the script does not name",
       u"HKCU { NoRemove Software { NoRemove Keep { val Mine = d 1 } } }", "Other=d2;[Inner]"},
      {"a Delete key is left alone", u"HKCU { NoRemove Software { Delete Keep } }", "Mine=d1;Other=d2;[Inner]"},
  };
  // Each case rebuilds Keep with Mine=1, Other=2 and Inner\Deep=3, and deletes it afterwards, so
  // no case sees what another one left.
  for (const UnregisterCase& c : cases) {
    Put(u"Software\\Keep", u"Mine", 1);
    Put(u"Software\\Keep", u"Other", 2);
    Put(u"Software\\Keep\\Inner", u"Deep", 3);
    EXPECT_EQ(registrar_->StringUnregister(c.script), S_OK) << c.name;
    EXPECT_EQ(Dump(HKEY_CURRENT_USER, u"Software\\Keep"), c.left) << c.name;
    RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Keep");
  }
}

TEST_F(RegistrarTest, DeleteKeysGoWhenRegistering) {
  Put(u"Software\\Gone\\Below", u"Value", 1);
  // The long root name is accepted as well as the short one.
  ASSERT_EQ(registrar_->StringRegister(u"HKEY_CURRENT_USER { NoRemove Software { Delete Gone } }"), S_OK);
  EXPECT_EQ(Dump(HKEY_CURRENT_USER, u"Software\\Gone"), "missing");
  // Deleting a key that is already gone still returns S_OK.
  EXPECT_EQ(registrar_->StringRegister(u"HKCU { NoRemove Software { Delete Gone } }"), S_OK) << "missing already";
}

struct BrokenCase {
  const char16_t* script;
  const char* why;
};

// Every script writes "Written" before its fault; "missing" afterwards shows nothing was written,
// and the registrar reports a script that does not parse as DISP_E_EXCEPTION.
TEST_F(RegistrarTest, ABrokenScriptWritesNothing) {
  const BrokenCase cases[] = {
      {u"HKXX { Key }", "an unknown root"},
      {u"HKCU { Written = s 'yes' } HKCU { Key = s 'open", "a quote never closed"},
      {u"HKCU { Written = s 'yes' Key = d 'ten' }", "a number that is not one"},
      {u"HKCU { Written = s 'yes' Key = d '0x100000000' }", "a number beyond 32 bits"},
      {u"HKCU { Written = s 'yes' Key = b '0G' }", "hex that is not"},
      {u"HKCU { Written = s 'yes' Key = q 'x' }", "an unknown type"},
      {u"HKCU { Written = s 'yes' Key = s '%NOBODY%' }", "an unknown replacement"},
      {u"HKCU { Written = s 'yes' Key = s '%MODULE' }", "a replacement never closed"},
      {u"HKCU { Written = s 'yes' val Early = d 1 }", "a value outside any key"},
      {u"HKCU { Written = s 'yes' 'A\\B' }", "a name with a backslash"},
      {u"HKCU { Written = s 'yes' Key {", "a block never closed"},
      {u"HKCU { Written = s 'yes' NoRemove }", "a flag without a name"},
  };
  // MODULE is known, so only %NOBODY% is unknown and only the unclosed %MODULE fails as not
  // closed.
  registrar_->AddReplacement(u"MODULE", u"x");
  for (const BrokenCase& c : cases) {
    EXPECT_EQ(registrar_->StringRegister(c.script), DISP_E_EXCEPTION) << c.why;
    EXPECT_EQ(Dump(HKEY_CURRENT_USER, u"Written"), "missing") << c.why;
  }
}

TEST_F(RegistrarTest, ALibrarysRegistryResourceIsFoundById) {
  // The library's path as the device knows it; the registrar reads it as a data file.
  HMODULE probe = LoadLibraryExW(u"registrar_probe.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  // The library is loaded as a data file only to learn its path, then freed.
  ASSERT_NE(probe, nullptr);
  WCHAR path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(probe, path, MAX_PATH), 0u);
  FreeLibrary(probe);
  // The path as narrow text, to compare against what Dump prints for the DLL value.
  const std::string narrow(path, path + std::char_traits<char16_t>::length(path));
  registrar_->AddReplacement(u"MODULE", path);
  // The expected keys and values come from the REGISTRY resource with id 600 in the probe library.
  ASSERT_EQ(registrar_->ResourceRegister(path, 600, u"REGISTRY"), S_OK);
  EXPECT_EQ(Dump(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Registrar Test\\Item"), "=sItem;DLL=s" + narrow + ";Order=d10;");
  // No resource with id 601 exists, so registration fails with that Win32 error.
  EXPECT_EQ(registrar_->ResourceRegisterSz(path, MAKEINTRESOURCEW(601), u"REGISTRY"),
            HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND));
  // A library that is loaded registers from its loaded self.
  HMODULE loaded = LoadLibraryW(u"registrar_probe.dll");
  // This time the library is loaded normally, so it is registered from the loaded copy.
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(registrar_->ResourceUnregister(path, 600, u"REGISTRY"), S_OK);
  FreeLibrary(loaded);
  // An empty string means the key is there but has no values and no subkeys.
  EXPECT_EQ(Dump(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Registrar Test"), "") << "NoRemove: kept, emptied of the item";
  // A file that does not exist gives ERROR_MOD_NOT_FOUND.
  EXPECT_EQ(registrar_->ResourceRegister(u"\\nowhere.dll", 600, u"REGISTRY"), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
}

}  // namespace
