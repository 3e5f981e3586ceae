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

// What a save killed before its end left beside the file goes once the file is read; without the
// file it may be all there is, and stays. A user's files beside it ("data.bin.new", ".old") are
// never the program's, whatever their names.
TEST(ReplaceFileContents, AKilledSavesLeftoverGoesOnlyBesideItsFile) {
  ProductDevice device;
  const struct {
    bool file;
    bool leftoverStays;
  } kCases[] = {{true, false}, {false, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file ? "beside its file" : "alone");
    DeleteFileW(u"\\data.bin");
    if (c.file) {
      ASSERT_TRUE(ReplaceFileContents(u"\\data.bin", "whole", 5));
    }
    std::ofstream(device.Host("data.bin.zonbrel-saving"), std::ios::binary) << "half";
    for (const char* user : {"data.bin.new", "data.bin.old"}) std::ofstream(device.Host(user), std::ios::binary) << "mine";
    ForgetUnfinishedReplace(u"\\DATA.BIN");
    EXPECT_EQ(std::filesystem::exists(device.Host("data.bin.zonbrel-saving")), c.leftoverStays);
    if (c.file) {
      ASSERT_TRUE(ReplaceFileContents(u"\\data.bin", "whole", 5));
    }
    for (const char* user : {"data.bin.new", "data.bin.old"}) EXPECT_TRUE(std::filesystem::exists(device.Host(user))) << user;
    if (c.file) {
      EXPECT_EQ(ReadBytes(device.Host("data.bin")), (std::vector<BYTE>{'w', 'h', 'o', 'l', 'e'}));
    }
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
