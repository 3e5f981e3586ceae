// Deleting, moving and copying files and making and removing folders: the successful paths and
// every error each reports, with the files left as they were whenever a call fails.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "coredll/tests/support.h"
#include "files_fixture.h"

namespace zb::files::testing {
namespace {

// Every test starts from the same Docs tree built in SetUp: two plain files, a read-only file, an
// empty folder and a folder holding one file. This lets the refusal tables below point at each
// kind of entry by a fixed device path.
class FileOpsTest : public FilesTest {
 protected:
  void SetUp() override {
    Put(Host("Docs/a.txt"), "alpha");
    Put(Host("Docs/b.txt"), "beta");
    Put(Host("Docs/ro.txt"), "locked");
    // ro.txt is written first and made read-only afterwards, since a write to it would be refused
    // once the bit is set. Full gets no create_directories call, yet later tests read
    // Full/inner.txt, so writing the file also made its folder.
    MakeReadOnly(Host("Docs/ro.txt"));
    fs::create_directories(Host("Docs/Empty"));
    Put(Host("Docs/Full/inner.txt"), "inner");
  }

  // The names in a host folder, to show nothing (such as a half-made copy) was left behind.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    // The host's listing order is unspecified, so sorting lets two snapshots compare equal exactly
    // when they hold the same names. A stray half-made copy, or a missing file, changes the
    // vector.
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Each row gives a label, the device path passed to the call, and the error GetLastError must
// report afterwards. A folder, the root and a card are all denied rather than not found. A file in
// the state folder reports a missing path, as if that folder did not exist. The nullptr row stands
// for no name at all.
const Refusal kDeleteRefusals[] = {
    {"a missing file", u"\\Docs\\none.txt", ERROR_FILE_NOT_FOUND},
    {"a missing folder on the way", u"\\None\\a.txt", ERROR_PATH_NOT_FOUND},
    {"a folder", u"\\Docs\\Empty", ERROR_ACCESS_DENIED},
    {"a read-only file", u"\\Docs\\ro.txt", ERROR_ACCESS_DENIED},
    {"the root", u"\\", ERROR_ACCESS_DENIED},
    {"a storage card", u"\\Storage Card", ERROR_ACCESS_DENIED},
    {"a wildcard", u"\\Docs\\*.txt", ERROR_INVALID_NAME},
    {"the state folder", u"\\.zonbrel\\profile.ini", ERROR_PATH_NOT_FOUND},
    {"no name", nullptr, ERROR_INVALID_PARAMETER},
};

// The Names snapshots before and after show that no refusal added or removed anything in Docs. The
// last check shows the host's profile.ini under device::StateFolder() survived a delete aimed at
// it through its device path.
TEST_F(FileOpsTest, DeleteFileRefusals) {
  auto before = Names(Host("Docs"));
  ExpectRefusals(kDeleteRefusals, DeleteFileW);
  EXPECT_EQ(Names(Host("Docs")), before);
  EXPECT_TRUE(fs::exists(device::StateFolder() / "profile.ini"));
}

// Both the folder and the file name differ in case from the host's, yet the call reaches
// Docs/a.txt, so name lookup ignores case.
TEST_F(FileOpsTest, DeleteFileRemovesTheFileWhateverItsCase) {
  EXPECT_TRUE(DeleteFileW(u"\\docs\\A.TXT"));
  EXPECT_FALSE(fs::exists(Host("Docs/a.txt")));
}

// Even a handle that shares reading and writing blocks the delete. Once it is closed the same call
// succeeds, so the refusal came from the open handle alone.
TEST_F(FileOpsTest, DeleteFileOfAnOpenFileIsASharingViolation) {
  Handle h(Open(u"\\Docs\\a.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
  ASSERT_TRUE(h.valid());
  EXPECT_FALSE(DeleteFileW(u"\\Docs\\a.txt"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(fs::exists(Host("Docs/a.txt")));
  h.Close();
  EXPECT_TRUE(DeleteFileW(u"\\Docs\\a.txt"));
}

TEST_F(FileOpsTest, ReadOnlyFileIsDeletedOnceTheBitIsCleared) {
  // The read-only bit set in SetUp is what made the delete refusal. Clearing it through the device
  // with FILE_ATTRIBUTE_NORMAL is enough to let the delete through.
  ASSERT_TRUE(SetFileAttributesW(u"\\Docs\\ro.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileW(u"\\Docs\\ro.txt"));
}

// Holds the same fields as a Refusal row, but with both a source and a target, since MoveFileW
// takes two paths.
struct MoveRefusal {
  const char* what;
  const char16_t* from;
  const char16_t* to;
  DWORD error;
};

// A target differing only in case counts as existing. A card's mount point acts as an existing
// target, and it is a protected source. Moving Full below itself is a parameter error, even though
// Full\Deeper does not exist. Moving into the state folder reports a missing path, but moving onto
// it is denied.
const MoveRefusal kMoveRefusals[] = {
    {"the target exists", u"\\Docs\\a.txt", u"\\Docs\\B.TXT", ERROR_ALREADY_EXISTS},
    {"a folder onto a file", u"\\Docs\\Empty", u"\\Docs\\b.txt", ERROR_ALREADY_EXISTS},
    {"a missing source", u"\\Docs\\none.txt", u"\\Docs\\c.txt", ERROR_FILE_NOT_FOUND},
    {"a missing source folder", u"\\None\\a.txt", u"\\Docs\\c.txt", ERROR_PATH_NOT_FOUND},
    {"a missing target folder", u"\\Docs\\a.txt", u"\\None\\a.txt", ERROR_PATH_NOT_FOUND},
    {"a folder into itself", u"\\Docs\\Full", u"\\Docs\\Full\\Deeper", ERROR_INVALID_PARAMETER},
    {"onto a storage card", u"\\Docs\\a.txt", u"\\Storage Card", ERROR_ALREADY_EXISTS},
    {"a storage card itself", u"\\Storage Card", u"\\Docs\\Card", ERROR_ACCESS_DENIED},
    {"the program folder", u"\\Program Files\\Zonbrel", u"\\Docs\\Zonbrel", ERROR_ACCESS_DENIED},
    {"the root", u"\\", u"\\Docs\\Root", ERROR_ACCESS_DENIED},
    {"a bad new name", u"\\Docs\\a.txt", u"\\Docs\\a?.txt", ERROR_INVALID_NAME},
    {"into the state folder", u"\\Docs\\a.txt", u"\\.zonbrel\\a.txt", ERROR_PATH_NOT_FOUND},
    {"onto the state folder", u"\\Docs\\Empty", u"\\.zonbrel", ERROR_ACCESS_DENIED},
};

TEST_F(FileOpsTest, MoveFileRefusals) {
  for (const MoveRefusal& r : kMoveRefusals) {
    // Calling this before each row keeps one row's error from passing for the next row's.
    PoisonLastError();
    EXPECT_FALSE(MoveFileW(r.from, r.to)) << r.what;
    EXPECT_EQ(GetLastError(), r.error) << r.what;
  }
  // After every row has failed, each file still holds its text and Empty is still a folder, so no
  // failed move half-happened.
  EXPECT_EQ(Get(Host("Docs/a.txt")), "alpha");
  EXPECT_EQ(Get(Host("Docs/b.txt")), "beta");
  EXPECT_EQ(Get(Host("Docs/Full/inner.txt")), "inner");
  EXPECT_TRUE(fs::is_directory(Host("Docs/Empty")));
}

TEST_F(FileOpsTest, MoveFileRenamesAndMovesFilesAndFolders) {
  // Three kinds of move are made in turn. A file goes into another folder under a new name. A
  // folder, named by a lower-case path, goes to the root under a new name and carries its content
  // along. A file from Docs goes onto the storage card, where it lands in the host folder
  // device_.card().
  EXPECT_TRUE(MoveFileW(u"\\Docs\\a.txt", u"\\Docs\\Empty\\moved.txt"));
  EXPECT_EQ(Get(Host("Docs/Empty/moved.txt")), "alpha");
  EXPECT_FALSE(fs::exists(Host("Docs/a.txt")));
  EXPECT_TRUE(MoveFileW(u"\\docs\\full", u"\\Renamed"));
  EXPECT_EQ(Get(Host("Renamed/inner.txt")), "inner");
  EXPECT_TRUE(MoveFileW(u"\\Docs\\b.txt", u"\\Storage Card\\b.txt"));
  EXPECT_EQ(Get(device_.card() / "b.txt"), "beta");
}

TEST_F(FileOpsTest, MoveFileChangesOnlyTheCaseOfAName) {
  EXPECT_TRUE(MoveFileW(u"\\Docs\\a.txt", u"\\Docs\\A.TXT"));
  // Names()[0] is A.TXT only if the host name really changed. std::sort uses byte order, so A.TXT
  // sorts before Empty, Full, b.txt and ro.txt, while a.txt would sort after Full. Unlike the
  // first row of kMoveRefusals, a target that differs only in case is not refused here.
  EXPECT_EQ(Names(Host("Docs"))[0], "A.TXT");
  EXPECT_TRUE(MoveFileW(u"\\Docs\\Empty", u"\\Docs\\EMPTY"));
  EXPECT_TRUE(fs::is_directory(Host("Docs/EMPTY")));
  EXPECT_TRUE(MoveFileW(u"\\Docs\\b.txt", u"\\Docs\\b.txt"));  // the same name: nothing to do
}

TEST_F(FileOpsTest, MoveFileOfAnOpenFileIsASharingViolation) {
  Handle h(Open(u"\\Docs\\a.txt", GENERIC_READ));
  // h is still open at this point; it closes only when the test ends.
  EXPECT_FALSE(MoveFileW(u"\\Docs\\a.txt", u"\\Docs\\c.txt"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(fs::exists(Host("Docs/a.txt")));
}

TEST_F(FileOpsTest, MoveFileTakesTheAttributesAlong) {
  ASSERT_TRUE(SetFileAttributesW(u"\\Docs\\Full\\inner.txt", FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesW(u"\\Docs\\a.txt", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY));
  // Attributes set through the device follow a moved file, and also a file inside a moved folder.
  // They therefore travel with the entry rather than staying with the old path.
  ASSERT_TRUE(MoveFileW(u"\\Docs\\a.txt", u"\\a.txt"));
  ASSERT_TRUE(MoveFileW(u"\\Docs\\Full", u"\\Full"));
  EXPECT_EQ(GetFileAttributesW(u"\\a.txt"), DWORD(FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(u"\\Full\\inner.txt"), DWORD(FILE_ATTRIBUTE_HIDDEN));
  // A new file at the old place starts plain.
  Handle(Open(u"\\Docs\\a.txt", GENERIC_WRITE, 0, CREATE_NEW));
  // The unnamed Handle above is destroyed at the end of its own statement, which closes the new
  // file before its attributes are read. A NORMAL result shows that the moved file's SYSTEM and
  // READONLY bits were not left behind on the old name.
  EXPECT_EQ(GetFileAttributesW(u"\\Docs\\a.txt"), DWORD(FILE_ATTRIBUTE_NORMAL));
}

// A card on another host file system: the move copies and then removes the original.
TEST_F(FileOpsTest, MoveFileAcrossHostFileSystems) {
  fs::path shm = "/dev/shm";
  struct stat a {}, b {};
  // The test needs /dev/shm on a different host device (st_dev) from the device root. If either
  // stat fails, or both paths share a device, the move never has to cross file systems, so the
  // test is skipped.
  if (::stat(shm.c_str(), &a) != 0 || ::stat(device_.root().c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    GTEST_SKIP() << "no second host file system to mount a card from";
  }
  // The card folder's name ends in the device root's own folder name, so runs with different roots
  // use different card folders.
  fs::path card = shm / ("zbcard-" + device_.root().filename().string());
  fs::create_directories(card);
  // After this profile is written, the device path \SD resolves to the card folder under /dev/shm.
  device_.WriteProfile("[storage cards]\nSD = " + card.string() + "\n");
  ASSERT_TRUE(SetFileAttributesW(u"\\Docs\\a.txt", FILE_ATTRIBUTE_HIDDEN));
  // This move has to copy and then delete, and the hidden attribute still arrives with the file.
  EXPECT_TRUE(MoveFileW(u"\\Docs\\a.txt", u"\\SD\\a.txt"));
  EXPECT_EQ(Get(card / "a.txt"), "alpha");
  EXPECT_FALSE(fs::exists(Host("Docs/a.txt")));
  EXPECT_EQ(GetFileAttributesW(u"\\SD\\a.txt"), DWORD(FILE_ATTRIBUTE_HIDDEN));
  Put(Host("Docs/a.txt"), "again");
  // A new a.txt moved onto the card's existing a.txt is refused with ERROR_ALREADY_EXISTS. The
  // card's copy keeps "alpha", so the cross-device path does not overwrite.
  EXPECT_FALSE(MoveFileW(u"\\Docs\\a.txt", u"\\SD\\a.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(Get(card / "a.txt"), "alpha");
  // A folder is not moved across host file systems at all. The card then holds only a.txt, so no
  // partial copy of Full was left on it.
  EXPECT_FALSE(MoveFileW(u"\\Docs\\Full", u"\\SD\\Full"));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
  EXPECT_TRUE(fs::exists(Host("Docs/Full/inner.txt")));
  EXPECT_EQ(Names(card), std::vector<std::string>{"a.txt"});
  // The card folder lies under /dev/shm, not under the device root, so it is removed here.
  fs::remove_all(card);
}

struct CopyRefusal {
  const char* what;
  const char16_t* from;
  const char16_t* to;
  // Passed straight through as CopyFileW's third argument.
  BOOL failIfExists;
  DWORD error;
};

// Only the first row sets failIfExists. It yields ERROR_FILE_EXISTS, where MoveFileW's existing
// target gave ERROR_ALREADY_EXISTS. A copy onto its own source, spelled in other letters, is a
// sharing violation. A read-only target is denied even with replacement allowed.
const CopyRefusal kCopyRefusals[] = {
    {"the target exists", u"\\Docs\\a.txt", u"\\Docs\\b.txt", TRUE, ERROR_FILE_EXISTS},
    {"a missing source", u"\\Docs\\none.txt", u"\\Docs\\c.txt", FALSE, ERROR_FILE_NOT_FOUND},
    {"a missing source folder", u"\\None\\a.txt", u"\\Docs\\c.txt", FALSE, ERROR_PATH_NOT_FOUND},
    {"a folder as source", u"\\Docs\\Full", u"\\Docs\\c.txt", FALSE, ERROR_ACCESS_DENIED},
    {"a folder as target", u"\\Docs\\a.txt", u"\\Docs\\Empty", FALSE, ERROR_ACCESS_DENIED},
    {"a read-only target", u"\\Docs\\a.txt", u"\\Docs\\ro.txt", FALSE, ERROR_ACCESS_DENIED},
    {"a missing target folder", u"\\Docs\\a.txt", u"\\None\\c.txt", FALSE, ERROR_PATH_NOT_FOUND},
    {"onto itself", u"\\Docs\\a.txt", u"\\DOCS\\A.txt", FALSE, ERROR_SHARING_VIOLATION},
    {"a bad new name", u"\\Docs\\a.txt", u"\\Docs\\c|d.txt", FALSE, ERROR_INVALID_NAME},
};

TEST_F(FileOpsTest, CopyFileRefusalsLeaveEverythingAsItWas) {
  // Besides the contents checked after the loop, this snapshot shows that no failed call left
  // behind a new or half-made file in Docs.
  auto before = Names(Host("Docs"));
  for (const CopyRefusal& r : kCopyRefusals) {
    PoisonLastError();
    EXPECT_FALSE(CopyFileW(r.from, r.to, r.failIfExists)) << r.what;
    EXPECT_EQ(GetLastError(), r.error) << r.what;
  }
  EXPECT_EQ(Names(Host("Docs")), before);
  EXPECT_EQ(Get(Host("Docs/a.txt")), "alpha");
  EXPECT_EQ(Get(Host("Docs/b.txt")), "beta");
  EXPECT_EQ(Get(Host("Docs/ro.txt")), "locked");
}

TEST_F(FileOpsTest, CopyFileCopiesContentAttributesAndWriteTime) {
  ASSERT_TRUE(SetFileAttributesW(u"\\Docs\\ro.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  // The copy goes onto the card. The READONLY|HIDDEN attributes set on the source come with it,
  // and its host write time equals the source's.
  ASSERT_TRUE(CopyFileW(u"\\Docs\\ro.txt", u"\\Storage Card\\copy.txt", TRUE));
  EXPECT_EQ(Get(device_.card() / "copy.txt"), "locked");
  EXPECT_EQ(GetFileAttributesW(u"\\Storage Card\\copy.txt"), DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(fs::last_write_time(device_.card() / "copy.txt"), fs::last_write_time(Host("Docs/ro.txt")));
}

TEST_F(FileOpsTest, CopyFileReplacesWhenAsked) {
  // With failIfExists FALSE an existing target is overwritten, and the source is left unchanged.
  ASSERT_TRUE(CopyFileW(u"\\Docs\\a.txt", u"\\Docs\\b.txt", FALSE));
  EXPECT_EQ(Get(Host("Docs/b.txt")), "alpha");
  EXPECT_EQ(Get(Host("Docs/a.txt")), "alpha");
}

TEST_F(FileOpsTest, CopyFileRespectsOpenHandles) {
  {
    // Each block's Handle closes at the block's closing brace, so the three cases do not see one
    // another's handles. A reader of the target, even one sharing writes, keeps b.txt from being
    // replaced.
    Handle target(Open(u"\\Docs\\b.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
    EXPECT_FALSE(CopyFileW(u"\\Docs\\a.txt", u"\\Docs\\b.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Get(Host("Docs/b.txt")), "beta");
  }
  {
    // A source held open for writing with no sharing cannot be read by the copy, and the target
    // c.txt is never created.
    Handle source(Open(u"\\Docs\\a.txt", GENERIC_WRITE, 0));
    EXPECT_FALSE(CopyFileW(u"\\Docs\\a.txt", u"\\Docs\\c.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(fs::exists(Host("Docs/c.txt")));
  }
  {
    Handle reader(Open(u"\\Docs\\a.txt", GENERIC_READ, FILE_SHARE_READ));
    char c;
    DWORD done = 0;
    // Reading one byte moves the reader's file pointer to 1. The copy reads the same file, and the
    // check below requires that position to be unchanged.
    ASSERT_TRUE(ReadFile(reader.get(), &c, 1, &done, nullptr));
    EXPECT_TRUE(CopyFileW(u"\\Docs\\a.txt", u"\\Docs\\c.txt", TRUE));  // sharing readers may copy
    EXPECT_EQ(SetFilePointer(reader.get(), 0, nullptr, FILE_CURRENT), 1u);  // and the reader keeps its place
  }
  // c.txt can only have come from the third block, the one copy that succeeded.
  EXPECT_EQ(Get(Host("Docs/c.txt")), "alpha");
}

// A copy onto a file is made whole beside it first; one whose process was killed before it took
// the file's place goes when a copy is next made onto that file or its folder is listed. A copy
// still being made, and a user's file of a name like one, stay; the device lists neither copy.
TEST_F(FileOpsTest, KilledCopiesGoWhenTheirFileIsWrittenOrTheirFolderListed) {
  // A child that exits at once is forked and reaped, to obtain a process id that is no longer
  // running. A copy file named with that id counts as left by a killed process.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string mark = "\xEF\xB9\x95" "copy-";  // the small colon no device name puts on the host
  // dead and live differ only in the process id and suffix. The one with the reaped child's id
  // must be removed; the one with this test's own id is a copy still being made and must stay.
  const std::string dead = ".b.txt" + mark + std::to_string(gone) + "-Ab12Cd";
  const std::string live = ".b.txt" + mark + std::to_string(getpid()) + "-Ef34Gh";
  // These are look-alikes the cleanup must not touch. The first has the dead id and suffix but a
  // plain ".copy-" instead of mark; the second has mark but no number where the id goes.
  const std::vector<std::string> users = {".b.txt.copy-" + std::to_string(gone) + "-Ab12Cd", ".b.txt" + mark + "x-Ab12Cd"};
  for (const std::string& name : users) Put(Host("Docs/" + name), "mine");
  Put(Host("Docs/" + live), "being made");
  // Each step is one trigger for the cleanup. One is a listing of Docs, which must show neither
  // copy but must show each look-alike once. The other is a copy onto b.txt.
  const struct {
    const char* step;
    std::function<void()> run;
  } kSteps[] = {
      {"a listing of the folder",
       [&] {
         std::vector<std::string> listed;
         WIN32_FIND_DATAW found;
         HANDLE find = FindFirstFileW(u"\\Docs\\*", &found);
         // Inside a lambda an ASSERT returns only from the lambda, so a failed FindFirstFileW
         // still lets the loop run its checks after the step.
         ASSERT_NE(find, INVALID_HANDLE_VALUE);
         do listed.push_back(zb::ToUtf8(found.cFileName));
         while (FindNextFileW(find, &found));
         FindClose(find);
         for (const std::string& copy : {dead, live}) EXPECT_EQ(std::count(listed.begin(), listed.end(), copy), 0) << "shown";
         for (const std::string& name : users) EXPECT_EQ(std::count(listed.begin(), listed.end(), name), 1) << name;
       }},
      {"a copy onto the file", [] { ASSERT_TRUE(CopyFileW(u"\\Docs\\a.txt", u"\\Docs\\b.txt", FALSE)); }},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.step);
    // dead is written again before each step, because the previous step removed it.
    Put(Host("Docs/" + dead), "half");
    step.run();
    EXPECT_FALSE(fs::exists(Host("Docs/" + dead)));
    EXPECT_EQ(Get(Host("Docs/" + live)), "being made");
    for (const std::string& name : users) EXPECT_EQ(Get(Host("Docs/" + name)), "mine") << name;
  }
}

// A file a program makes as temporary is its scratch (a save's file beside its target): opened
// by its name, but never listed, and gone at the first listing of its folder once its program has
// ended. A file of such a name made as any other is listed and stays.
TEST_F(FileOpsTest, ScratchFilesAreNeverListedAndGoOnceTheirProgramHasEnded) {
  using zb::testing::ReapHelper;
  using zb::testing::SpawnHelper;
  // Both helpers are reaped before the test goes on, so the scratch file made by "make-scratch"
  // now belongs to a program that has ended.
  ASSERT_EQ(ReapHelper(SpawnHelper({"make-scratch", "\\Docs\\ended.saving"})), 0);
  ASSERT_EQ(ReapHelper(SpawnHelper({"make-file", "\\Docs\\plain.saving"})), 0);
  // This process makes its own scratch with FILE_ATTRIBUTE_TEMPORARY, so its program is still
  // running. Closing the handle shows the file stays even with no handle open.
  Handle own(CreateFileW(u"\\Docs\\running.saving", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr));
  ASSERT_TRUE(own.valid());
  own.Close();
  // Both scratch files report only TEMPORARY and can be opened by name, so keeping them out of
  // listings does not hide them from GetFileAttributesW or CreateFileW.
  for (const char16_t* scratch : {u"\\Docs\\ended.saving", u"\\Docs\\running.saving"}) {
    EXPECT_EQ(GetFileAttributesW(scratch), DWORD(FILE_ATTRIBUTE_TEMPORARY)) << zb::ToUtf8(scratch);
    EXPECT_TRUE(Handle(CreateFileW(scratch, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)).valid());
  }
  // Returns an empty vector when FindFirstFileW finds nothing, rather than failing the test.
  auto listed = [] {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(u"\\Docs\\*.saving", &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(zb::ToUtf8(found.cFileName));
    while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
  };
  // This first listing shows only plain.saving, and it is also the call that removes ended.saving.
  EXPECT_EQ(listed(), std::vector<std::string>{"plain.saving"});
  EXPECT_FALSE(fs::exists(Host("Docs/ended.saving"))) << "the ended program's scratch went as the folder was listed";
  EXPECT_TRUE(fs::exists(Host("Docs/running.saving"))) << "a running program's stays";
  EXPECT_EQ(Get(Host("Docs/plain.saving")), "made");
  // A file made again under the ended scratch's name is an ordinary one.
  ASSERT_EQ(ReapHelper(SpawnHelper({"make-file", "\\Docs\\ended.saving"})), 0);
  // Made again by the "make-file" helper, ended.saving is now listed, and the names come back
  // sorted.
  EXPECT_EQ(listed(), (std::vector<std::string>{"ended.saving", "plain.saving"}));
}

// An existing file, the root and a card all report "already exists". The state folder itself is
// denied, and a folder inside it reports a missing path, as if it were not there.
const Refusal kCreateDirectoryRefusals[] = {
    {"an existing folder", u"\\Docs\\Empty", ERROR_ALREADY_EXISTS},
    {"an existing folder in another case", u"\\DOCS\\EMPTY", ERROR_ALREADY_EXISTS},
    {"an existing file", u"\\Docs\\a.txt", ERROR_ALREADY_EXISTS},
    {"a missing parent", u"\\None\\New", ERROR_PATH_NOT_FOUND},
    {"the root", u"\\", ERROR_ALREADY_EXISTS},
    {"a storage card", u"\\Storage Card", ERROR_ALREADY_EXISTS},
    {"a bad name", u"\\Docs\\New>", ERROR_INVALID_NAME},
    {"the state folder", u"\\.zonbrel", ERROR_ACCESS_DENIED},
    {"in the state folder", u"\\.zonbrel\\New", ERROR_PATH_NOT_FOUND},
};

TEST_F(FileOpsTest, CreateDirectoryRefusals) {
  // CreateDirectoryW takes a second argument, so a lambda adapts it to the one-path form
  // ExpectRefusals calls.
  ExpectRefusals(kCreateDirectoryRefusals, [](const char16_t* path) { return CreateDirectoryW(path, nullptr); });
  EXPECT_EQ(Names(Host("Docs/Empty")).size(), 0u);
}

TEST_F(FileOpsTest, CreateDirectoryMakesFoldersOnTheDeviceAndCards) {
  // Paths are matched without case (\docs) and may use forward slashes with a trailing separator.
  // The second folder lands in the card's host folder.
  EXPECT_TRUE(CreateDirectoryW(u"\\docs\\New Folder", nullptr));
  EXPECT_TRUE(fs::is_directory(Host("Docs/New Folder")));
  EXPECT_TRUE(CreateDirectoryW(u"/Storage Card/Podcasts/", nullptr));
  EXPECT_TRUE(fs::is_directory(device_.card() / "Podcasts"));
}

// The program folder itself is denied, but the folder it sits in reports "not empty", since the
// program folder is still in it.
const Refusal kRemoveDirectoryRefusals[] = {
    {"a folder with files", u"\\Docs\\Full", ERROR_DIR_NOT_EMPTY},
    {"a missing folder", u"\\Docs\\None", ERROR_FILE_NOT_FOUND},
    {"a missing parent", u"\\None\\Deeper", ERROR_PATH_NOT_FOUND},
    {"a file", u"\\Docs\\a.txt", ERROR_DIRECTORY},
    {"the root", u"\\", ERROR_ACCESS_DENIED},
    {"a storage card", u"\\Storage Card", ERROR_ACCESS_DENIED},
    {"the program folder", u"\\Program Files\\Zonbrel", ERROR_ACCESS_DENIED},
    {"the folder the program folder sits in", u"\\Program Files", ERROR_DIR_NOT_EMPTY},
};

TEST_F(FileOpsTest, RemoveDirectoryRefusals) {
  ExpectRefusals(kRemoveDirectoryRefusals, RemoveDirectoryW);
  EXPECT_TRUE(fs::exists(Host("Docs/Full/inner.txt")));
  EXPECT_TRUE(fs::is_directory(Host("Program Files")));
}

TEST_F(FileOpsTest, RemoveDirectoryOfAReadOnlyFolderIsDenied) {
  // A read-only folder cannot be removed even when empty. Clearing the bit through the device lets
  // the same call succeed.
  ASSERT_TRUE(SetFileAttributesW(u"\\Docs\\Empty", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(RemoveDirectoryW(u"\\Docs\\Empty"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(SetFileAttributesW(u"\\Docs\\Empty", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(RemoveDirectoryW(u"\\Docs\\Empty"));
  EXPECT_FALSE(fs::exists(Host("Docs/Empty")));
}

}  // namespace
}  // namespace zb::files::testing
