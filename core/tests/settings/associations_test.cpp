// File associations, read back through zbreg's dump of the device's registry: taking an
// extension over from another program keeps that program's class for later, giving it back
// restores it, and the settings' list of chosen extensions follows.
#include <gtest/gtest.h>

#include "core/settings/associations.h"
#include "core/settings/registry_values.h"
#include "core/settings/settings.h"
#include "product_device.h"

namespace zb::testing {
namespace {

// Sets the unnamed default value of a key under HKEY_CLASSES_ROOT, creating the key first if it is
// missing. An ASSERT inside this void helper returns only from the helper, so the calling test
// carries on after a failure here.
void SetDefault(const std::u16string& key, const std::u16string& text) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  WriteRegText(k, u"", text.c_str());
  RegCloseKey(k);
}

// Tests compare this dump as a whole, so the order of keys and values and the blank line after
// each key all count. A key that does not exist dumps as an empty string, as
// AQueryLeavesNoKeyBehind relies on.
std::string Dump(const std::string& key) { return RunZbreg({"dump", "HKCR\\" + key}); }

// What the dump shows for a key that holds only its default value.
std::string DefaultOnly(const std::string& key, const std::string& value) {
  // For example, DefaultOnly(".ogg", "Zonbrel.ogg") gives the key line, one "@=" line and a blank
  // line, with nothing else.
  return "[HKEY_CLASSES_ROOT\\" + key + "]\n@=\"" + value + "\"\n\n";
}

// Each test gets its own fixture, and both members are built before SetUp runs, so SetUp's
// registry writes go to this test's ProductDevice.
class Associations : public ::testing::Test {
 protected:
  void SetUp() override {
    // Another program holds .mp3, with a verb of its own.
    SetDefault(u".mp3", u"OtherPlayer.mp3");
    SetDefault(u"OtherPlayer.mp3", u"Other File");
    // This verb key sits under OtherPlayer.mp3, and the first test expects to find it again under
    // Zonbrel.mp3 beside Zonbrel's own Open verb.
    SetDefault(u"OtherPlayer.mp3\\Shell\\Enqueue\\Command", u"other.exe /enqueue %1");
  }
  ProductDevice device;
  CSettings settings;
};

TEST_F(Associations, SwitchingOnOverAnotherClassKeepsItAndCopiesItsKey) {
  // The extension is given without its dot, yet the list records ".mp3", so both spellings reach
  // the same entry.
  SetExtension(&settings, u"mp3", TRUE);
  EXPECT_EQ(std::u16string(settings.associations), u".mp3");
  // The old class name moves into ZonbrelOldDefault on the extension key, and the default then
  // names Zonbrel's own class.
  EXPECT_EQ(Dump(".mp3"),
            "[HKEY_CLASSES_ROOT\\.mp3]\n"
            "@=\"Zonbrel.mp3\"\n"
            "\"ZonbrelOldDefault\"=\"OtherPlayer.mp3\"\n"
            "\n");
  // The other program's verb survives beside ours; the dump lists keys that hold values.
  EXPECT_EQ(Dump("Zonbrel.mp3"),
            "[HKEY_CLASSES_ROOT\\Zonbrel.mp3]\n"
            "@=\"Zonbrel File\"\n"
            "\"EditFlags\"=dword:00010000\n"
            "\n"
            "[HKEY_CLASSES_ROOT\\Zonbrel.mp3\\Shell\\Enqueue\\Command]\n"
            "@=\"other.exe /enqueue %1\"\n"
            "\n"
            "[HKEY_CLASSES_ROOT\\Zonbrel.mp3\\Shell\\Open\\Command]\n"
            "@=\"\\\"\\\\Program Files\\\\Zonbrel\\\\core_tests\\\" \\\"%1\\\"\"\n"
            "\n"
            "[HKEY_CLASSES_ROOT\\Zonbrel.mp3\\DefaultIcon]\n"
            "@=\"\\\\Program Files\\\\Zonbrel\\\\core_tests,-107\"\n"
            "\n");
  // The lookup ignores case, so "MP3" is found although "mp3" was switched on.
  EXPECT_TRUE(IsAssociated(u"mp3"));
  EXPECT_TRUE(IsAssociated(u"MP3"));
}

TEST_F(Associations, SwitchingOffRestoresTheOtherClass) {
  SetExtension(&settings, u".mp3", TRUE);
  // Switching off puts OtherPlayer.mp3 back as the default and drops the backup value, so the dump
  // shows only the default.
  SetExtension(&settings, u".mp3", FALSE);
  EXPECT_EQ(std::u16string(settings.associations), u"");
  EXPECT_EQ(Dump(".mp3"), DefaultOnly(".mp3", "OtherPlayer.mp3"));
  EXPECT_FALSE(IsAssociated(u"mp3"));
}

TEST_F(Associations, ASecondOnKeepsTheFirstBackup) {
  SetExtension(&settings, u".mp3", TRUE);
  // This calls Associate directly, outside the settings, while ".mp3" already names Zonbrel.mp3.
  // The backup must not be overwritten with Zonbrel's own class.
  Associate(u".mp3", TRUE, FALSE);  // on again while it is ours
  SetDefault(u".mp3", u"ThirdPlayer.mp3");  // a third program took it over, leaving our backup
  // After the third program's takeover, switching on again keeps OtherPlayer.mp3 as the backup
  // rather than ThirdPlayer.mp3. The list also still holds ".mp3" only once.
  SetExtension(&settings, u".mp3", TRUE);
  EXPECT_EQ(Dump(".mp3"),
            "[HKEY_CLASSES_ROOT\\.mp3]\n"
            "@=\"Zonbrel.mp3\"\n"
            "\"ZonbrelOldDefault\"=\"OtherPlayer.mp3\"\n"
            "\n");
  EXPECT_EQ(std::u16string(settings.associations), u".mp3");
  // Switching off restores from the backup, so OtherPlayer.mp3 comes back and ThirdPlayer.mp3 is
  // lost.
  SetExtension(&settings, u".mp3", FALSE);
  EXPECT_EQ(Dump(".mp3"), DefaultOnly(".mp3", "OtherPlayer.mp3"));
}

TEST_F(Associations, AnExtensionWithoutAPreviousClassIsLeftWithoutOne) {
  SetExtension(&settings, u"ogg", TRUE);
  // There was no earlier default to keep, so no ZonbrelOldDefault value is written.
  EXPECT_EQ(Dump(".ogg"), DefaultOnly(".ogg", "Zonbrel.ogg"));
  SetExtension(&settings, u"ogg", FALSE);
  // Switching off then removes the default but keeps the key itself, so the dump shows an empty
  // key.
  EXPECT_EQ(Dump(".ogg"), "[HKEY_CLASSES_ROOT\\.ogg]\n\n");
}

TEST_F(Associations, PlaylistsShareOneClassAndAreKnownByWholeExtensions) {
  SetExtension(&settings, u".M3U8", TRUE);
  SetExtension(&settings, u".pl", TRUE);  // no playlist, though ".pls" begins alike
  // The key keeps the capitals it was created with, ".M3U8", even though it is looked up as
  // ".m3u8". Its default names the one shared playlist class rather than a class per extension.
  EXPECT_EQ(Dump(".m3u8"), DefaultOnly(".M3U8", "Zonbrel Playlist"));
  // 85 characters cover exactly the key line (37), the default line (21) and the EditFlags line
  // (27). The playlist class's EditFlags differ from the dword:00010000 of a per-extension class.
  EXPECT_EQ(Dump("Zonbrel Playlist").substr(0, 85),
            "[HKEY_CLASSES_ROOT\\Zonbrel Playlist]\n@=\"Zonbrel Playlist\"\n\"EditFlags\"=dword:10010000\n");
  // ".pl" is a prefix of ".pls" but is not treated as a playlist, so it gets a class of its own,
  // Zonbrel.pl.
  EXPECT_EQ(Dump(".pl"), DefaultOnly(".pl", "Zonbrel.pl"));
}

TEST_F(Associations, TheListCountsOnlyWholeExtensions) {
  // The list is seeded directly as a plain run of dotted extensions, without touching the
  // registry.
  wcscpy(settings.associations, u".mp3.m3u8");
  SetExtension(&settings, u".m3u", TRUE);
  // ".m3u" is a prefix of ".m3u8", which is already listed, yet it is still appended: the list is
  // searched by whole extensions, not substrings.
  EXPECT_EQ(std::u16string(settings.associations), u".mp3.m3u8.m3u");
  SetExtension(&settings, u".m3u8", TRUE);
  // Switching ".m3u8" on again adds no duplicate.
  EXPECT_EQ(std::u16string(settings.associations), u".mp3.m3u8.m3u");
  SetExtension(&settings, u".m3u", FALSE);
  // Removing ".m3u" leaves ".m3u8" whole, so removal also matches whole extensions only.
  EXPECT_EQ(std::u16string(settings.associations), u".mp3.m3u8");
  SetExtension(&settings, u".MP3", FALSE);
  // Removal ignores case: ".MP3" takes out ".mp3".
  EXPECT_EQ(std::u16string(settings.associations), u".m3u8");
}

TEST_F(Associations, BadExtensionsAreIgnored) {
  // The empty text, a lone dot and a 16-character extension are each rejected before the list
  // changes.
  for (const char16_t* bad : {u"", u".", u"sixteen-chars-xx"}) {
    SetExtension(&settings, bad, TRUE);
    EXPECT_EQ(std::u16string(settings.associations), u"");
  }
  // A null extension and null settings are both ignored. The dump below shows that the
  // null-settings call left the registry untouched as well.
  SetExtension(&settings, nullptr, TRUE);
  SetExtension(nullptr, u"mp3", TRUE);
  EXPECT_EQ(Dump(".mp3"), DefaultOnly(".mp3", "OtherPlayer.mp3"));
}

TEST_F(Associations, AsxTakesWmwebasxAlong) {
  // Switching on ".asx" also associates "wmwebasx", but the settings list records only ".asx".
  SetExtension(&settings, u".asx", TRUE);
  EXPECT_TRUE(IsAssociated(u"asx"));
  EXPECT_TRUE(IsAssociated(u"wmwebasx"));
  EXPECT_EQ(std::u16string(settings.associations), u".asx");
  // Switching off with the capitals ".ASX" releases "wmwebasx" too.
  SetExtension(&settings, u".ASX", FALSE);
  EXPECT_FALSE(IsAssociated(u"wmwebasx"));
}

TEST_F(Associations, TheDefaultMaskSelectsItsExtensionsInTableOrder) {
  // The resulting list follows the table's order, not the alphabet.
  ApplyDefaultAssociations(&settings);
  EXPECT_EQ(std::u16string(settings.associations), u".mp3.ogg.mp1.mp2.m3u.m3u8.pspl.pls.zsz.wsz.skn");
  for (const char16_t* on : {u"mp3", u"ogg", u"mp1", u"mp2", u"m3u", u"m3u8", u"pspl", u"pls", u"zsz", u"wsz", u"skn"}) {
    EXPECT_TRUE(IsAssociated(on)) << ::testing::PrintToString(std::u16string(on));
  }
  for (const char16_t* off : {u"wav", u"wma", u"plt", u"asx", u"lst"}) {
    EXPECT_FALSE(IsAssociated(off)) << ::testing::PrintToString(std::u16string(off));
  }
  // A mask with only the skin bit leaves just the three skin extensions on. The media extensions
  // switched on above are given back, so ".mp3" names OtherPlayer.mp3 again.
  ApplyAssociations(&settings, kSkinAssociationsBit);
  EXPECT_EQ(std::u16string(settings.associations), u".zsz.wsz.skn");
  EXPECT_EQ(Dump(".mp3"), DefaultOnly(".mp3", "OtherPlayer.mp3"));
}

TEST_F(Associations, ReapplyTurnsOnEveryListedExtension) {
  wcscpy(settings.associations, u".mp3.wav");
  // Reapplying switches on every listed extension, including ".wav", which the default mask leaves
  // off, and leaves the list itself unchanged.
  ReapplyAssociations(&settings);
  EXPECT_TRUE(IsAssociated(u"mp3"));
  EXPECT_TRUE(IsAssociated(u"wav"));
  EXPECT_EQ(std::u16string(settings.associations), u".mp3.wav");
}

TEST_F(Associations, AQueryLeavesNoKeyBehind) {
  // The query must not create the ".flac" key, which is why its dump stays empty.
  EXPECT_FALSE(IsAssociated(u"flac"));
  EXPECT_EQ(Dump(".flac"), "");
}

TEST(MimeTypes, RegisteredOnceAndAnExistingExtensionIsKept) {
  ProductDevice device;
  // SetDefault is used here only to create the key. Its empty default is deleted next, so the key
  // holds only Extension ".wave", which registration must keep.
  SetDefault(u"MIME\\Database\\Content Type\\audio/wav", u"");
  HKEY wav = nullptr;
  RegOpenKeyExW(HKEY_CLASSES_ROOT, u"MIME\\Database\\Content Type\\audio/wav", 0, KEY_ALL_ACCESS, &wav);
  RegDeleteValueW(wav, u"");
  WriteRegText(wav, u"Extension", u".wave");
  RegCloseKey(wav);
  // Registration writes one Extension per content type in the list below, and leaves the existing
  // ".wave" as it is.
  RegisterMimeTypes();
  const std::string dump = Dump("MIME\\Database\\Content Type");
  const char* expected[] = {
      "[HKEY_CLASSES_ROOT\\MIME\\Database\\Content Type\\application/ogg]\n\"Extension\"=\".ogg\"\n",
      "[HKEY_CLASSES_ROOT\\MIME\\Database\\Content Type\\application/x-ogg]\n\"Extension\"=\".ogg\"\n",
      "[HKEY_CLASSES_ROOT\\MIME\\Database\\Content Type\\audio/aac]\n\"Extension\"=\".aac\"\n",
      "[HKEY_CLASSES_ROOT\\MIME\\Database\\Content Type\\audio/m4a]\n\"Extension\"=\".m4a\"\n",
      "[HKEY_CLASSES_ROOT\\MIME\\Database\\Content Type\\audio/mpegurl]\n\"Extension\"=\".m3u\"\n",
      "[HKEY_CLASSES_ROOT\\MIME\\Database\\Content Type\\audio/scpls]\n\"Extension\"=\".pls\"\n",
      "[HKEY_CLASSES_ROOT\\MIME\\Database\\Content Type\\audio/wav]\n\"Extension\"=\".wave\"\n",
      "[HKEY_CLASSES_ROOT\\MIME\\Database\\Content Type\\audio/x-mpegurl]\n\"Extension\"=\".m3u\"\n",
      "[HKEY_CLASSES_ROOT\\MIME\\Database\\Content Type\\audio/x-scpls]\n\"Extension\"=\".pls\"\n",
      "[HKEY_CLASSES_ROOT\\MIME\\Database\\Content Type\\audio/x-zbspl]\n\"Extension\"=\".pspl\"\n",
  };
  // Each expected block is searched for rather than compared in place, so any other content types
  // in the dump do not fail the test.
  for (const char* part : expected) EXPECT_NE(dump.find(part), std::string::npos) << part << "\nin\n" << dump;
  EXPECT_EQ(dump.find(".m3u8"), std::string::npos);  // audio/mpegurl keeps the first extension it got
}

TEST(CopyRegistryKey, CopiesValuesOfEveryTypeAndSizeAndAllSubkeys) {
  ProductDevice device;
  HKEY source = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, u"Source", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &source, nullptr);
  std::vector<BYTE> big(5000);
  // Each byte is i * 7 cut to 8 bits, so a copy that shifts, repeats or truncates the data shows
  // up in the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<BYTE>(i * 7);
  WriteRegBinary(source, u"Big", big.data(), static_cast<DWORD>(big.size()));  // beyond the first buffer
  WriteRegDword(source, u"Number", 7);
  WriteRegText(source, u"", u"default");
  HKEY deep = nullptr;
  RegCreateKeyExW(source, u"A\\B\\C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deep, nullptr);
  WriteRegText(deep, u"Leaf", u"leaf");
  RegCloseKey(deep);
  // The copy goes into a new key Copy beside Source, and the source handle stays open until the
  // copy is done.
  EXPECT_EQ(CopyRegistryKey(source, HKEY_CURRENT_USER, u"Copy"), ERROR_SUCCESS);
  RegCloseKey(source);
  std::string original = RunZbreg({"dump", "HKCU\\Source"});
  std::string copy = RunZbreg({"dump", "HKCU\\Copy"});
  ASSERT_FALSE(original.empty());
  size_t at;
  while ((at = original.find("\\Source")) != std::string::npos) original.replace(at, 7, "\\Copy");
  EXPECT_EQ(copy, original);
}

}  // namespace
}  // namespace zb::testing
