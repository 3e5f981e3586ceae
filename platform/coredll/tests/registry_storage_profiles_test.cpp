// The storage manager's profiles in the device's registry: each card of the device profile has
// one whose "Folder" names the card's folder in the root, whether the card is in or out, in a
// fresh registry and in one read from a file, and written with the next change.
#include "registry_support.h"

namespace zb::testing {
namespace {

using StorageProfiles = RegistryTest;

TEST_F(StorageProfiles, EachCardOfTheDeviceNamesItsFolderInOrOut) {
  const std::filesystem::path second = device.root().string() + "-sd";
  std::filesystem::create_directories(second);
  struct Gone {
    std::filesystem::path folder;
    ~Gone() { std::filesystem::remove_all(folder); }
  } gone{second};
  // "SD Card" is out: its host folder is missing.
  device.WriteProfile("[storage cards]\nStorage Card = " + device.card().string() + "\nSD Card = " +
                      (second / "missing").string() + "\n");
  struct Case {
    const char* what;
    void (*before)(RegistryTest&);
  };
  const Case cases[] = {
      {"a fresh registry", [](RegistryTest&) {}},
      {"a registry read from its file",
       [](RegistryTest& t) {
         ScopedKey(t.Create(HKEY_CURRENT_USER, u"Software\\Written"));
         t.Reload();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before(*this);
    ScopedKey profiles(Open(HKEY_LOCAL_MACHINE, u"System\\StorageManager\\Profiles"));
    EXPECT_EQ(SubkeyNames(profiles.get()), (std::vector<std::u16string>{u"Storage Card", u"SD Card"}));
    for (const char16_t* card : {u"Storage Card", u"SD Card"}) {
      ScopedKey profile(Open(profiles.get(), card));
      EXPECT_EQ(Query(profile.get(), u"Folder"), (RegValue{REG_SZ, SzBytes(card)})) << ToUtf8(card);
    }
  }
  EXPECT_NE(ReadHostFile(RegistryFile()).find("[HKEY_LOCAL_MACHINE\\System\\StorageManager\\Profiles\\SD Card]"),
            std::string::npos)
      << "written with the change";
}

}  // namespace
}  // namespace zb::testing
