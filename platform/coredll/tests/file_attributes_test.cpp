// File attributes: what GetFileAttributesW reports for files, folders, cards and missing
// paths; SetFileAttributesW with the read-only bit in the host mode and the others in the
// state folder's table, seen by other processes too.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files_fixture.h"

namespace zb::files::testing {
namespace {

// Each test starts with the host file "Docs/a.txt" holding "alpha" and an empty host folder
// "Docs/Sub", which the device reaches as \Docs\a.txt and \Docs\Sub.
class FileAttributesTest : public FilesTest {
 protected:
  void SetUp() override {
    Put(Host("Docs/a.txt"), "alpha");
    fs::create_directories(Host("Docs/Sub"));
  }
  // True when the host's owner-write bit is set. The tests use it to tell whether a read-only
  // attribute went to the host mode or stayed in the table.
  static bool HostWritable(const fs::path& p) { return (fs::status(p).permissions() & fs::perms::owner_write) != fs::perms::none; }
};

TEST_F(FileAttributesTest, GetFileAttributesOfWhatExistsAndWhatDoesNot) {
  // Each path with the attributes it must report. The upper-case and forward-slash spellings, one
  // with a trailing separator, must resolve like the plain ones. The card reports DIRECTORY
  // together with TEMPORARY.
  const std::pair<const char16_t*, DWORD> found[] = {
      {u"\\Docs\\a.txt", FILE_ATTRIBUTE_NORMAL},
      {u"\\DOCS\\A.TXT", FILE_ATTRIBUTE_NORMAL},
      {u"\\Docs", FILE_ATTRIBUTE_DIRECTORY},
      {u"\\", FILE_ATTRIBUTE_DIRECTORY},
      {u"\\Storage Card", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY},
      {u"/storage card/", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY},
      {u"\\Program Files\\Zonbrel", FILE_ATTRIBUTE_DIRECTORY},
  };
  for (auto [path, attributes] : found) EXPECT_EQ(GetFileAttributesW(path), attributes) << ToUtf8(path);

  // Each row gives a label, a path and the last error expected. The state folder itself is refused
  // with ERROR_ACCESS_DENIED, while a path inside it reports ERROR_PATH_NOT_FOUND.
  const Refusal missing[] = {
      {"a missing file", u"\\Docs\\none.txt", ERROR_FILE_NOT_FOUND},
      {"a missing folder", u"\\None\\a.txt", ERROR_PATH_NOT_FOUND},
      {"a file as a folder", u"\\Docs\\a.txt\\x", ERROR_PATH_NOT_FOUND},
      {"a wildcard", u"\\Docs\\a*.txt", ERROR_INVALID_NAME},
      {"the state folder", u"\\.zonbrel", ERROR_ACCESS_DENIED},
      {"in the state folder", u"\\.zonbrel\\profile.ini", ERROR_PATH_NOT_FOUND},
      {"no name", nullptr, ERROR_INVALID_PARAMETER},
  };
  // The lambda returns true on success, so each row must make it return false.
  ExpectRefusals(missing, [](const char16_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; });
}

TEST_F(FileAttributesTest, CardWithoutItsFolderIsNotThere) {
  // The profile's storage-cards section names no folder, so the card's name leads nowhere.
  device_.WriteProfile("[storage cards]\n");
  EXPECT_EQ(GetFileAttributesW(u"\\Storage Card"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// A card whose folder goes with the folder above it, which tells the card's own watch nothing:
// the card is out at once, for its attributes and in the root's listing, and in again when back.
TEST_F(FileAttributesTest, ACardWhoseFolderGoesWithTheFolderAboveItIsOutAtOnce) {
  // The card's folder sits inside slot, a sibling of the device root. Renaming slot to away
  // removes the card's folder only as part of its parent.
  const fs::path slot = device_.root().string() + "-slot", away = device_.root().string() + "-slot-out";
  struct Gone {
    fs::path a, b;
    // Removes both folders when the test leaves, including through an ASSERT that returns early.
    ~Gone() {
      fs::remove_all(a);
      fs::remove_all(b);
    }
  } gone{slot, away};
  fs::create_directories(slot / "card" / "Music");
  device_.WriteProfile("[storage cards]\nStorage Card = " + (slot / "card").string() + "\n");
  // True when a search of the root lists "Storage Card", compared regardless of case. A search
  // that finds nothing also gives false.
  auto listed = [] {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(u"\\*", &found);
    bool card = false;
    if (find == INVALID_HANDLE_VALUE) return card;
    do card = card || _wcsicmp(found.cFileName, u"Storage Card") == 0;
    while (FindNextFileW(find, &found));
    FindClose(find);
    return card;
  };
  const DWORD card = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY;
  ASSERT_EQ(GetFileAttributesW(u"\\Storage Card"), card);
  ASSERT_EQ(GetFileAttributesW(u"\\Storage Card\\Music"), FILE_ATTRIBUTE_DIRECTORY);
  ASSERT_TRUE(listed());
  // Only the folder above the card moves, yet both the attributes and the root's listing must drop
  // the card at once.
  fs::rename(slot, away);
  EXPECT_EQ(GetFileAttributesW(u"\\Storage Card"), INVALID_FILE_ATTRIBUTES) << "out";
  EXPECT_EQ(GetFileAttributesW(u"\\Storage Card\\Music"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(listed());
  // Moving the folder back must bring the card into both views again with no other step.
  fs::rename(away, slot);
  EXPECT_EQ(GetFileAttributesW(u"\\Storage Card"), card) << "back";
  EXPECT_TRUE(listed());
}

// The attributes passed to SetFileAttributesW, what the file and the folder then report, and
// whether the host file stays owner-writable. Only rows that set READONLY expect the host file to
// lose its write bit.
struct AttributeCase {
  DWORD set;
  DWORD file;    // read back from a file
  DWORD folder;  // read back from a folder
  bool hostWritable;
};

const AttributeCase kAttributeCases[] = {
    {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY, false},
    {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, true},
    {FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE,
     FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, true},
    {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN,
     FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, false},
    {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_DIRECTORY, true},
    {FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_DIRECTORY, true},
};

TEST_F(FileAttributesTest, SetThenGetOnFilesAndFolders) {
  for (const AttributeCase& c : kAttributeCases) {
    // Spelled in a different case from the host name, so the set must go through the case-blind
    // lookup.
    ASSERT_TRUE(SetFileAttributesW(u"\\docs\\A.txt", c.set)) << c.set;
    EXPECT_EQ(GetFileAttributesW(u"\\Docs\\a.txt"), c.file) << c.set;
    EXPECT_EQ(HostWritable(Host("Docs/a.txt")), c.hostWritable) << c.set;
    ASSERT_TRUE(SetFileAttributesW(u"\\Docs\\Sub", c.set)) << c.set;
    EXPECT_EQ(GetFileAttributesW(u"\\Docs\\Sub"), c.folder) << c.set;
    // Checked on every row, including those that make the folder READONLY.
    EXPECT_TRUE(HostWritable(Host("Docs/Sub"))) << "a read-only folder must still take new files";
  }
}

TEST_F(FileAttributesTest, ReadOnlyFromTheHostIsReported) {
  // Set on the host only, with no platform call, and still reported.
  MakeReadOnly(Host("Docs/a.txt"));
  EXPECT_EQ(GetFileAttributesW(u"\\Docs\\a.txt"), DWORD(FILE_ATTRIBUTE_READONLY));
}

TEST_F(FileAttributesTest, SetFileAttributesRefusals) {
  const Refusal refusals[] = {
      {"a missing file", u"\\Docs\\none.txt", ERROR_FILE_NOT_FOUND},
      {"a missing folder", u"\\None\\a.txt", ERROR_PATH_NOT_FOUND},
      {"the root", u"\\", ERROR_ACCESS_DENIED},
      {"a storage card", u"\\Storage Card", ERROR_ACCESS_DENIED},
      {"the state folder", u"\\.zonbrel", ERROR_ACCESS_DENIED},
      {"no name", nullptr, ERROR_INVALID_PARAMETER},
  };
  // The lambda returns true on success, so every row must fail with its listed error.
  ExpectRefusals(refusals, [](const char16_t* path) { return SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN); });
  // The refused call on the card left its attributes as they were.
  EXPECT_EQ(GetFileAttributesW(u"\\Storage Card"), DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY));
}

TEST_F(FileAttributesTest, DeletedFileTakesItsAttributesAlong) {
  ASSERT_TRUE(SetFileAttributesW(u"\\Docs\\a.txt", FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(DeleteFileW(u"\\Docs\\a.txt"));
  // After the delete, a host-made file of the same name must not inherit HIDDEN from the table.
  Put(Host("Docs/a.txt"), "a namesake made by the host");
  EXPECT_EQ(GetFileAttributesW(u"\\Docs\\a.txt"), DWORD(FILE_ATTRIBUTE_NORMAL));
}

TEST_F(FileAttributesTest, AnotherProcessSeesTheChange) {
  // The child sets new attributes after this read, and the parent must not answer from what it
  // read before.
  EXPECT_EQ(GetFileAttributesW(u"\\Docs\\a.txt"), DWORD(FILE_ATTRIBUTE_NORMAL));  // read (and cached) here first
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child reports the call's success as its exit status, 0 or 1, so the parent can check it
  // after waitpid.
  if (child == 0) _exit(SetFileAttributesW(u"\\Docs\\a.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) ? 0 : 1);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(GetFileAttributesW(u"\\Docs\\a.txt"), DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

TEST_F(FileAttributesTest, ProcessesSettingAttributesAtOnceLoseNone) {
  // Four children each set HIDDEN on ten files of their own at the same time. All 40 files must
  // read HIDDEN afterwards, so no child's update of the shared table may overwrite another's.
  constexpr int kChildren = 4, kFiles = 10;
  for (int c = 0; c < kChildren; ++c) {
    for (int f = 0; f < kFiles; ++f) Put(Host("Many/" + std::to_string(c) + "-" + std::to_string(f)), "x");
  }
  std::vector<pid_t> children;
  for (int c = 0; c < kChildren; ++c) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool ok = true;
      for (int f = 0; f < kFiles; ++f) {
        std::u16string path = u"\\Many\\" + FromUtf8(std::to_string(c) + "-" + std::to_string(f));
        ok &= SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN) != FALSE;
      }
      _exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int c = 0; c < kChildren; ++c) {
    for (int f = 0; f < kFiles; ++f) {
      std::u16string path = u"\\Many\\" + FromUtf8(std::to_string(c) + "-" + std::to_string(f));
      EXPECT_EQ(GetFileAttributesW(path.c_str()), DWORD(FILE_ATTRIBUTE_HIDDEN)) << ToUtf8(path);
    }
  }
}

TEST_F(FileAttributesTest, TableThatCannotBeWrittenFailsTheCallAndKeepsTheOldOne) {
  ASSERT_TRUE(SetFileAttributesW(u"\\Docs\\a.txt", FILE_ATTRIBUTE_HIDDEN));
  // Block the table's next version with a folder where its new file would go.
  fs::path blocker = device::StateFolder() / ("attributes.new." + std::to_string(getpid()));
  fs::create_directories(blocker);
  PoisonLastError();
  // The folder in the way makes this set fail with ERROR_WRITE_FAULT.
  EXPECT_FALSE(SetFileAttributesW(u"\\Docs\\a.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
  // The failed call left the table's entry at HIDDEN and, although READONLY was asked for, the
  // host write bit unchanged.
  EXPECT_EQ(GetFileAttributesW(u"\\Docs\\a.txt"), DWORD(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(HostWritable(Host("Docs/a.txt")));
  // With the blocker gone, the next set succeeds and replaces the entry.
  fs::remove(blocker);
  EXPECT_TRUE(SetFileAttributesW(u"\\Docs\\a.txt", FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ(GetFileAttributesW(u"\\Docs\\a.txt"), DWORD(FILE_ATTRIBUTE_SYSTEM));
}

TEST_F(FileAttributesTest, DamagedTableLosesOnlyItsDamagedLines) {
  ASSERT_TRUE(SetFileAttributesW(u"\\Docs\\a.txt", FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesW(u"\\Docs\\Sub", FILE_ATTRIBUTE_SYSTEM));
  fs::path table = device::StateFolder() / "attributes";
  std::string text = Get(table);
  // Adds two lines that are not entries before the table's own text and one after it. Both real
  // entries must still read back.
  Put(table, "garbage line\n\xFF\xFE\n" + text + "zz 1\n");
  EXPECT_EQ(GetFileAttributesW(u"\\Docs\\a.txt"), DWORD(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesW(u"\\Docs\\Sub"), DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM));
}

}  // namespace
}  // namespace zb::files::testing
