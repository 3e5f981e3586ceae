// File look-ups stay true while another program changes the device: a second process creates,
// renames (in case too) and deletes files through the platform, and this process, which has
// looked at that folder just before, sees each change through every door (attributes, search,
// opening) as soon as the other process is done, with names matched regardless of case.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "coredll/tests/support.h"
#include "testing/test_device.h"

namespace {

using zb::testing::ReapHelper;
using zb::testing::SpawnHelper;

class FileLookupProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(device_.Host("Music"));
    std::ofstream(device_.Host("Music/Old.mp3")) << "old";
  }

  // Runs one command of the helper to its end; its exit status.
  static int Other(std::vector<std::string> args) { return ReapHelper(SpawnHelper(args)); }

  static bool Exists(const char16_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

  static bool Opens(const char16_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
  }

  // The names a search of the folder lists, in its order.
  static std::vector<std::u16string> Listed(const char16_t* pattern) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

  // What this process sees of one name: attributes, a search for it, an open.
  void ExpectSeen(const char16_t* path, bool present) {
    SCOPED_TRACE(std::string(path, path + std::char_traits<char16_t>::length(path)));
    EXPECT_EQ(Exists(path), present);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path, &found);
    EXPECT_EQ(search != INVALID_HANDLE_VALUE, present);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    EXPECT_EQ(Opens(path), present);
  }

  zb::testing::TestDevice device_;
};

TEST_F(FileLookupProcessTest, ChangesOfAnotherProcessAreSeenAtOnce) {
  // This process looks first, so that whatever it keeps about the folder is there to go stale.
  ExpectSeen(u"\\music\\old.MP3", true);
  ExpectSeen(u"\\Music\\New.mp3", false);
  EXPECT_EQ(Listed(u"\\Music\\*.mp3"), std::vector<std::u16string>{u"Old.mp3"});

  ASSERT_EQ(Other({"make-file", "\\Music\\New.mp3"}), 0);
  ExpectSeen(u"\\MUSIC\\new.mp3", true);
  EXPECT_EQ(Listed(u"\\Music\\*.mp3"), (std::vector<std::u16string>{u"New.mp3", u"Old.mp3"}));

  ASSERT_EQ(Other({"move-file", "\\Music\\New.mp3", "\\Music\\Renamed.mp3"}), 0);
  ExpectSeen(u"\\Music\\new.mp3", false);
  ExpectSeen(u"\\Music\\RENAMED.mp3", true);

  // A change of case only: the old spelling still finds the file, listed under its new name.
  ASSERT_EQ(Other({"move-file", "\\Music\\Renamed.mp3", "\\Music\\RENAMED.MP3"}), 0);
  ExpectSeen(u"\\Music\\Renamed.mp3", true);
  EXPECT_EQ(Listed(u"\\Music\\r*"), std::vector<std::u16string>{u"RENAMED.MP3"});

  ASSERT_EQ(Other({"delete-file", "\\Music\\renamed.mp3"}), 0);
  ExpectSeen(u"\\Music\\Renamed.mp3", false);
  EXPECT_EQ(Listed(u"\\Music\\*.mp3"), std::vector<std::u16string>{u"Old.mp3"});

  // A folder of the other process's making, and a file in it.
  ASSERT_EQ(Other({"make-file", "\\Music\\Old.mp3"}), 2) << "the name is taken: the other process sees it too";
  ASSERT_TRUE(CreateDirectoryW(u"\\Music\\Sub", nullptr));
  ASSERT_EQ(Other({"make-file", "\\music\\sub\\Deep.mp3"}), 0);
  ExpectSeen(u"\\Music\\Sub\\deep.mp3", true);
}

TEST_F(FileLookupProcessTest, ChangesOfThisProcessAreSeenByTheOther) {
  ExpectSeen(u"\\Music\\Old.mp3", true);
  ASSERT_TRUE(MoveFileW(u"\\Music\\Old.mp3", u"\\Music\\Moved.mp3"));
  EXPECT_EQ(Other({"delete-file", "\\music\\old.mp3"}), 2);
  EXPECT_EQ(Other({"move-file", "\\Music\\MOVED.mp3", "\\Music\\Back.mp3"}), 0);
  ExpectSeen(u"\\Music\\back.mp3", true);
  ExpectSeen(u"\\Music\\Moved.mp3", false);
}

}  // namespace
