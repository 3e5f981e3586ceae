// Whole-file replacement: new contents arrive whole or not at all, and a failure says so.
#include <gtest/gtest.h>

#include <fstream>

#include "core/common/file_replace.h"
#include "product_device.h"

namespace zb::testing {
namespace {

TEST(ReplaceFileContents, WritesNewAndReplacesExistingFiles) {
  ProductDevice device;
  EXPECT_TRUE(ReplaceFileContents(u"\\data.bin", "first", 5));
  EXPECT_EQ(ReadBytes(device.Host("data.bin")), (std::vector<BYTE>{'f', 'i', 'r', 's', 't'}));
  EXPECT_TRUE(ReplaceFileContents(u"\\DATA.bin", "2nd", 3));  // the device's names have no case
  EXPECT_EQ(ReadDeviceBytes(u"\\data.bin"), (std::vector<BYTE>{'2', 'n', 'd'}));
  EXPECT_TRUE(ReplaceFileContents(u"\\data.bin", nullptr, 0));
  EXPECT_EQ(GetFileAttributesW(u"\\data.bin") & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_TRUE(ReadDeviceBytes(u"\\data.bin").empty());
  EXPECT_EQ(GetFileAttributesW(u"\\data.bin.zonbrel-saving"), INVALID_FILE_ATTRIBUTES);
}

TEST(ReplaceFileContents, AShortWriteLeavesTheEarlierContentsAndFails) {
  ProductDevice device;
  ASSERT_TRUE(ReplaceFileContents(u"\\data.bin", "keep me", 7));
  std::vector<char> big(4096, 'x');
  {
    FileSizeLimit limit(1000);
    EXPECT_FALSE(ReplaceFileContents(u"\\data.bin", big.data(), static_cast<DWORD>(big.size())));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  }
  EXPECT_EQ(ReadBytes(device.Host("data.bin")), (std::vector<BYTE>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  EXPECT_FALSE(std::filesystem::exists(device.Host("data.bin.zonbrel-saving")));
}

// Only what a save whose program was killed left beside the file goes as the file is read (the
// player killed mid-save shows that). A save still running keeps its file, which the device lists
// to nobody; a user's files beside it are the user's, whatever their names, that of a save's file
// among them.
TEST(ReplaceFileContents, ReadingTheFileLeavesWhatNoKilledSaveLeft) {
  ProductDevice device;
  const struct {
    const char* what;
    DWORD attributes;  // 0: written by the user on the host
    bool listed;
  } kCases[] = {
      {"a save still running", FILE_ATTRIBUTE_TEMPORARY, false},
      {"the user's file of a save's name", 0, true},
  };
  const auto listed = [] {
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(u"\\data.bin.*", &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool seen = false;
    do seen = seen || std::u16string_view(found.cFileName) == u"data.bin.zonbrel-saving";
    while (FindNextFileW(find, &found));
    FindClose(find);
    return seen;
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(ReplaceFileContents(u"\\data.bin", "whole", 5));
    if (c.attributes) {
      const HANDLE file = CreateFileW(u"\\data.bin.zonbrel-saving", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, c.attributes, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      CloseHandle(file);
    } else {
      std::ofstream(device.Host("data.bin.zonbrel-saving"), std::ios::binary) << "mine";
    }
    for (const char* user : {"data.bin.new", "data.bin.old"}) std::ofstream(device.Host(user), std::ios::binary) << "mine";
    ForgetUnfinishedReplace(u"\\DATA.BIN");
    EXPECT_TRUE(std::filesystem::exists(device.Host("data.bin.zonbrel-saving")));
    EXPECT_EQ(listed(), c.listed);
    for (const char* user : {"data.bin.new", "data.bin.old"}) EXPECT_TRUE(std::filesystem::exists(device.Host(user))) << user;
    EXPECT_EQ(ReadBytes(device.Host("data.bin")), (std::vector<BYTE>{'w', 'h', 'o', 'l', 'e'}));
    std::filesystem::remove(device.Host("data.bin.zonbrel-saving"));
  }
}

TEST(ReplaceFileContents, BadTargetsFail) {
  ProductDevice device;
  EXPECT_FALSE(ReplaceFileContents(u"\\No Such Folder\\x.bin", "x", 1));
  EXPECT_FALSE(ReplaceFileContents(nullptr, "x", 1));
  EXPECT_FALSE(ReplaceFileContents(u"", "x", 1));
  EXPECT_FALSE(ReplaceFileContents(u"\\x.bin", nullptr, 1));
  CreateDirectoryW(u"\\Folder", nullptr);
  EXPECT_FALSE(ReplaceFileContents(u"\\Folder", "x", 1));  // a folder is not replaced by a file
  EXPECT_TRUE(std::filesystem::is_directory(device.Host("Folder")));
}

}  // namespace
}  // namespace zb::testing
