// The temporary folder and temporary file names: "\Temp\" made on use, names of the form
// prefix (three characters at most) + hexadecimal number + ".tmp", unique, and made on disk
// unless the caller chose the number.
#include <optional>
#include <set>

#include "files_fixture.h"

namespace zb::files::testing {
namespace {

// FilesTest is used unchanged; the tests below reach the device's folders through its Host, Put
// and device_.
class TempFilesTest : public FilesTest {};

// The number in a name of the form `start` + 1 to 4 upper-case hex digits + ".tmp".
std::optional<unsigned> NumberIn(std::u16string_view name, std::u16string_view start) {
  constexpr std::u16string_view kEnd = u".tmp";
  if (!name.starts_with(start) || !name.ends_with(kEnd)) return std::nullopt;
  // The digits are whatever lies between `start` and ".tmp", e.g. "\Temp\rsr1A2B.tmp" with start
  // "\Temp\rsr" leaves "1A2B".
  std::u16string_view digits = name.substr(start.size(), name.size() - start.size() - kEnd.size());
  // Four hex digits hold the 16 bits a name's number keeps (see the 0x12345 case in kNames), so no
  // digits or more than four is no match.
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char16_t c : digits) {
    if (c >= u'0' && c <= u'9') {
      // Each digit shifts the value one hex place: "1A2B" goes 0x1, 0x1A, 0x1A2, 0x1A2B.
      value = value * 16 + (c - u'0');
    } else if (c >= u'A' && c <= u'F') {
      value = value * 16 + (c - u'A' + 10);
    } else {
      // Only upper-case hex is accepted, so a lower-case digit in a generated name fails the test.
      return std::nullopt;
    }
  }
  return value;
}

TEST_F(TempFilesTest, TempPathIsMadeOnUse) {
  // A device has its temp folder from the first start; one removed since is made again.
  ASSERT_TRUE(fs::is_directory(Host("Temp")));
  // Removing the folder first shows that GetTempPathW itself makes it again.
  fs::remove_all(Host("Temp"));
  WCHAR buffer[MAX_PATH];
  // 6 is the length of "\Temp\" without its terminator.
  EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 6u);
  EXPECT_EQ(std::u16string(buffer), u"\\Temp\\");
  EXPECT_TRUE(fs::is_directory(Host("Temp")));
}

TEST_F(TempFilesTest, TempPathTooLongForTheBufferGivesTheSizeNeeded) {
  WCHAR buffer[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
  // Six characters plus the terminator need 7, so a 6-unit buffer gets the size needed and is left
  // untouched, as buffer[0] shows.
  EXPECT_EQ(GetTempPathW(6, buffer), 7u);
  EXPECT_EQ(buffer[0], u'x');
  // A size query with no buffer gives the same 7.
  EXPECT_EQ(GetTempPathW(0, nullptr), 7u);
}

// The folder lookup ignores case, so the existing "TEMP" is reused rather than a second "Temp"
// made beside it.
TEST_F(TempFilesTest, ExistingTempFolderInAnotherCaseIsUsed) {
  fs::remove_all(Host("Temp"));
  fs::create_directories(Host("TEMP"));
  WCHAR buffer[MAX_PATH];
  GetTempPathW(MAX_PATH, buffer);
  EXPECT_FALSE(fs::exists(Host("Temp")));  // no second temp folder beside it
  WCHAR name[MAX_PATH];
  ASSERT_NE(GetTempFileNameW(buffer, u"zb", 0, name), 0u);
  // The generated file lands in "TEMP", as its only entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(Host("TEMP")), fs::directory_iterator()), 1);
}

TEST_F(TempFilesTest, GeneratedNamesAreUniqueAndMade) {
  WCHAR folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  std::set<std::u16string> names;
  // Forty calls with unique 0: each name must be new to the set, carry the returned number, and
  // exist as a normal file.
  for (int i = 0; i < 40; ++i) {
    WCHAR name[MAX_PATH];
    UINT number = GetTempFileNameW(folder, u"rsrc", 0, name);
    ASSERT_NE(number, 0u);
    std::string text = ToUtf8(name);
    // The prefix "rsrc" is cut to its first three characters, "rsr".
    std::optional<unsigned> inName = NumberIn(name, u"\\Temp\\rsr");
    ASSERT_TRUE(inName) << text;
    EXPECT_EQ(*inName, number) << text;
    EXPECT_EQ(GetFileAttributesW(name), DWORD(FILE_ATTRIBUTE_NORMAL)) << text;
    EXPECT_TRUE(names.insert(name).second) << text;
  }
}

struct NameCase {
  const char16_t* folder;
  const char16_t* prefix;
  UINT unique;
  const char16_t* name;
  UINT result;
};

// Rows show a trailing backslash added only when missing, a prefix cut to three characters, an
// empty or null prefix giving the bare number, and a folder written with "/" kept as given.
const NameCase kNames[] = {
    {u"\\Temp", u"abc", 0x1A2B, u"\\Temp\\abc1A2B.tmp", 0x1A2B},
    {u"\\Temp\\", u"abcdef", 0xF, u"\\Temp\\abcF.tmp", 0xF},
    {u"\\Temp", u"", 0xBEEF, u"\\Temp\\BEEF.tmp", 0xBEEF},
    {u"\\Temp", nullptr, 1, u"\\Temp\\1.tmp", 1},
    {u"\\Temp", u"x", 0x12345, u"\\Temp\\x2345.tmp", 0x2345},  // the number's low 16 bits
    {u"/temp", u"p", 0xA, u"/temp\\pA.tmp", 0xA},
};

TEST_F(TempFilesTest, CallersNumberGivesTheNameOnly) {
  fs::create_directories(Host("Temp"));
  for (const NameCase& c : kNames) {
    WCHAR name[MAX_PATH] = {};
    EXPECT_EQ(GetTempFileNameW(c.folder, c.prefix, c.unique, name), c.result) << ToUtf8(c.name);
    EXPECT_EQ(std::u16string(name), c.name);
  }
  // With a nonzero number only the name is built, so no file appears.
  EXPECT_TRUE(fs::is_empty(Host("Temp")));
}

TEST_F(TempFilesTest, GeneratedNameOnACardAndWithoutPrefix) {
  WCHAR name[MAX_PATH];
  UINT number = GetTempFileNameW(u"\\Storage Card", nullptr, 0, name);
  ASSERT_NE(number, 0u);
  EXPECT_EQ(NumberIn(name, u"\\Storage Card\\"), number) << ToUtf8(name);
  // The generated file is made in the card folder, as its only entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(device_.card()), fs::directory_iterator()), 1);
}

TEST_F(TempFilesTest, Refusals) {
  Put(Host("file.txt"), "x");
  // A backslash and 250 characters, with "\", a three-character prefix, at least one digit, ".tmp"
  // and the terminator, no longer fit MAX_PATH.
  std::u16string deep = u"\\" + std::u16string(250, u'd');
  fs::create_directories(Host(std::string(250, 'd')));
  const std::tuple<const char16_t*, const char16_t*, DWORD> cases[] = {
      {u"\\None", u"abc", ERROR_PATH_NOT_FOUND},
      {u"\\None\\Deeper", u"abc", ERROR_PATH_NOT_FOUND},
      {u"\\file.txt", u"abc", ERROR_DIRECTORY},
      {u"\\Temp2", u"abc", ERROR_PATH_NOT_FOUND},
      {nullptr, u"abc", ERROR_INVALID_PARAMETER},
      {u"\\", u"a*", ERROR_INVALID_NAME},
      {deep.c_str(), u"abc", ERROR_BUFFER_OVERFLOW},
  };
  for (auto [folder, prefix, error] : cases) {
    WCHAR name[MAX_PATH];
    PoisonLastError();
    EXPECT_EQ(GetTempFileNameW(folder, prefix, 0, name), 0u) << (folder ? ToUtf8(folder).substr(0, 20) : "NULL");
    EXPECT_EQ(GetLastError(), error) << (folder ? ToUtf8(folder).substr(0, 20) : "NULL");
  }
  // A null output buffer is refused as well.
  EXPECT_EQ(GetTempFileNameW(u"\\", u"abc", 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The overflowing folder stays empty, so the refusal made no file.
  EXPECT_TRUE(fs::is_empty(Host(std::string(250, 'd'))));
}

}  // namespace
}  // namespace zb::files::testing
