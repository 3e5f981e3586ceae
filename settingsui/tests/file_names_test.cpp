// The file dialogs' text rules: the Size column, the extension a saved name gets, the cleaning of
// a typed name, the Rename/Move filter and the names a rename accepts.
#include <gtest/gtest.h>

#include <string>

#include "core/tests/support/product_device.h"
#include "settingsui/filedialogs/file_names.h"

namespace zb::testing {
namespace {

// Sizes up to 1024 show in bytes, up to 1048576 in whole K, beyond that in whole M, so each
// boundary value still shows in the smaller unit: 1024 is "1024 bytes" but 1025 is "1K".
TEST(FileNames, SizesAsTheSizeColumnShowsThem) {
  const struct {
    DWORD size;
    const char16_t* text;
  } cases[] = {{0, u"0 bytes"}, {1024, u"1024 bytes"}, {1025, u"1K"}, {1048576, u"1024K"}, {1048577, u"1M"},
               {5 * 1048576 + 7, u"5M"}};
  for (const auto& c : cases) {
    WCHAR text[32];
    FormatFileSize(c.size, text);
    EXPECT_EQ(std::u16string(text), c.text) << c.size;
  }
}

// A null in the saved column means CleanFileName refuses the name, and the extension step is
// skipped.
TEST(FileNames, TypedNamesAreCleanedAndGivenTheirExtension) {
  const struct {
    const char16_t* typed;
    const char16_t* pattern;
    const char16_t* defaultExtension;
    const char16_t* saved;  // null: refused
  } cases[] = {
      {u"song.txt", u"*.m3u", nullptr, u"song.m3u"},          // a single mask's extension replaces the name's
      {u"song.txt", u"*.m3u;*.pls", nullptr, u"song.txt"},    // two masks: the name keeps its own
      {u"  ..song. ", u"*.m3u", nullptr, u"song.m3u"},        // spaces and full stops go from both ends
      {u"  ..song. ", u"*.*", nullptr, u"song"},
      {u"song", u"*.*", u"m3u", u"song.m3u"},                 // no extension: the default one
      {u"song.M3U", u"*.pls", u"m3u", u"song.M3U"},           // the default extension is kept
      {u"list", u"*.EQF", nullptr, u"list.EQF"},
      {u"a:b", u"*.*", nullptr, nullptr},
      {u"a*b", u"*.*", nullptr, nullptr},
      {u" . ", u"*.*", nullptr, nullptr},
      {u"", u"*.*", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    std::u16string name = c.typed;
    // CleanFileName trims spaces and full stops from both ends of name in place. It refuses text
    // holding ':' or '*', or nothing left after trimming.
    const BOOL clean = CleanFileName(name);
    ASSERT_EQ(clean, c.saved != nullptr) << std::string(name.begin(), name.end());
    if (clean) {
      // The default extension applies only when the cleaned name has none: "song" with "m3u"
      // becomes "song.m3u". The mask's case is kept, so "list" becomes "list.EQF".
      EXPECT_EQ(WithDialogExtension(name, c.pattern, c.defaultExtension), c.saved);
    }
  }
}

// Leading, doubled and trailing ';' yield no empty pieces, so ";*.mp3;;*.ogg;*.wav;" splits into
// three.
TEST(FileNames, PatternListsSplitAtRunsOfSeparators) {
  WCHAR text[] = u";*.mp3;;*.ogg;*.wav;";
  LPWSTR pieces[4];
  ASSERT_EQ(SplitFilterPatterns(pieces, text, u';', 4), 3);
  EXPECT_EQ(std::u16string(pieces[0]), u"*.mp3");
  EXPECT_EQ(std::u16string(pieces[2]), u"*.wav");
  WCHAR many[] = u"a;b;c;d;e";
  // The last argument caps the pieces filled: five names with a cap of 2 give 2.
  EXPECT_EQ(SplitFilterPatterns(pieces, many, u';', 2), 2);
  // Only a lone "*.ext" mask gives an extension; "*.*" and mask lists give none.
  EXPECT_EQ(SingleMaskExtension(u"*.m3u"), u".m3u");
  EXPECT_EQ(SingleMaskExtension(u"*.*"), u"");
  EXPECT_EQ(SingleMaskExtension(u"*.m3u;*.pls"), u"");
}

TEST(FileNames, RenameMoveFilterFromTheExtensionsClass) {
  ProductDevice device;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u".ogg", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  const std::u16string type = u"Vorbis Audio";
  // The byte count covers the terminator, two bytes per char16_t.
  RegSetValueExW(key, u"", 0, REG_SZ, reinterpret_cast<const BYTE*>(type.c_str()), static_cast<DWORD>((type.size() + 1) * 2));
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u".wav", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  const std::u16string plain = u"WAVfile";
  RegSetValueExW(key, u"", 0, REG_SZ, reinterpret_cast<const BYTE*>(plain.c_str()), static_cast<DWORD>((plain.size() + 1) * 2));
  RegCloseKey(key);
  const struct {
    const char16_t* extension;
    const char16_t* description;  // null: no filter
  } cases[] = {{u".mp3", u"mp3 File (.mp3)"}, {u".ogg", u"Vorbis Audio File (.ogg)"}, {u".wav", u"wav File (.wav)"},
               {u".", nullptr}, {u"..x", nullptr}, {u"mp3", nullptr},
               {u".abcdefghijklmnopqrstuvwxyz0123456", nullptr}};
  // Refused: a bare ".", "..x", a name with no leading dot, and a 34-character extension.
  for (const auto& c : cases) {
    LPWSTR filter = MakeExtensionFilter(c.extension);
    ASSERT_EQ(filter != nullptr, c.description != nullptr);
    if (!filter) continue;
    EXPECT_EQ(std::u16string(filter), c.description);
    // The filter is a list of strings, each ended by a null: the description, then the pattern,
    // then an empty string.
    const LPCWSTR pattern = filter + wcslen(filter) + 1;
    EXPECT_EQ(std::u16string(pattern), u"*" + std::u16string(c.extension));
    EXPECT_EQ(pattern[wcslen(pattern) + 1], 0);  // the list ends there
    // The caller owns the returned filter and frees it with delete[].
    delete[] filter;
  }
}

// IsPlainItemName accepts only a name that stays in the current folder. It refuses separators, a
// drive or device colon, "..", text of only dots and spaces, the empty string and '?'. A leading
// dot is fine.
TEST(FileNames, ARenameNamesAnItemRightHere) {
  const struct {
    const char16_t* name;
    BOOL plain;
  } cases[] = {{u"Rock", TRUE},    {u"My Songs 2", TRUE}, {u".hidden", TRUE}, {u"..\\x", FALSE}, {u"a\\b", FALSE},
               {u"a/b", FALSE},    {u"C:x", FALSE},       {u"COM1:", FALSE},  {u"..", FALSE},   {u" . ", FALSE},
               {u"", FALSE},       {u"what?", FALSE}};
  for (const auto& c : cases) EXPECT_EQ(IsPlainItemName(c.name), c.plain) << std::string(c.name, c.name + wcslen(c.name));
}

}  // namespace
}  // namespace zb::testing
