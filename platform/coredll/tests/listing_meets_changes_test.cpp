// A folder listing in one program while another changes the folder's scratch files: what the
// listing decides about an entry (hidden, or a dead program's scratch to remove) holds for the
// entry as it is when the listing meets it, not as it was when the listing began.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "coredll/tests/support.h"
#include "files_fixture.h"

namespace zb::files::testing {
namespace {

using zb::testing::ReapHelper;
using zb::testing::SpawnHelper;
using zb::testing::WaitUntil;

class ListingMeetsChangesTest : public FilesTest {
 protected:
  void SetUp() override { Put(Host("Docs/a.txt"), "alpha"); }

  // Lists "\Docs\*" in a second program, held still after its listing began while `during` runs
  // here; the names it listed.
  std::vector<std::string> ListWhile(const std::function<void()>& during) {
    const fs::path fifo = Host("pause.fifo"), out = Host("listed.txt");
    fs::remove(fifo);
    fs::remove(out);
    if (::mkfifo(fifo.c_str(), 0600) != 0) {
      ADD_FAILURE() << "no FIFO";
      return {};
    }
    const pid_t lister = SpawnHelper({"list", "\\Docs\\*", out.string()}, "coredll_helper", {},
                                     {"LD_PRELOAD=" PAUSE_AT_FOLDER_PATH, "ZB_PAUSE_FOLDER=" + fs::canonical(Host("Docs")).string(),
                                      "ZB_PAUSE_FIFO=" + fifo.string()});
    // The FIFO opens for writing once the lister waits on its other end, inside its listing.
    int held = -1;
    const bool paused = WaitUntil([&] { return (held = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; });
    EXPECT_TRUE(paused) << "the lister never reached its listing";
    if (paused) during();
    if (held >= 0) ::close(held);
    EXPECT_EQ(ReapHelper(lister), 0);
    std::vector<std::string> names;
    std::istringstream lines(Get(out));
    for (std::string line; std::getline(lines, line);) names.push_back(line);
    fs::remove(fifo);
    fs::remove(out);
    return names;
  }

  static bool Listed(const std::vector<std::string>& names, const std::string& name) {
    return std::count(names.begin(), names.end(), name) == 1;
  }
};

// A file that takes a dead program's scratch file's place while a listing runs is an ordinary
// file of its maker's: the listing shows it and leaves it, whichever way it came there.
TEST_F(ListingMeetsChangesTest, AFileThatReplacesADeadScratchFileMeanwhileIsListedAndKept) {
  const struct {
    const char* how;
    std::function<void()> replace;
  } kWays[] = {
      {"made anew",
       [] {
         ASSERT_TRUE(DeleteFileW(u"\\Docs\\list.saving"));
         Handle made(CreateFileW(u"\\Docs\\list.saving", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
         ASSERT_TRUE(made.valid());
         DWORD written = 0;
         ASSERT_TRUE(WriteFile(made.get(), "alpha", 5, &written, nullptr));
       }},
      {"moved there",
       [] {
         ASSERT_TRUE(DeleteFileW(u"\\Docs\\list.saving"));
         ASSERT_TRUE(MoveFileW(u"\\Docs\\a.txt", u"\\Docs\\list.saving"));
       }},
  };
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.how);
    Put(Host("Docs/a.txt"), "alpha");
    ASSERT_EQ(ReapHelper(SpawnHelper({"make-scratch", "\\Docs\\list.saving"})), 0);
    const std::vector<std::string> names = ListWhile(way.replace);
    EXPECT_TRUE(Listed(names, "list.saving"));
    EXPECT_EQ(Get(Host("Docs/list.saving")), "alpha") << "the replacing file was removed as the dead scratch";
    const DWORD attributes = GetFileAttributesW(u"\\Docs\\list.saving");
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_TEMPORARY, 0u) << "still marked as the dead program's scratch";
    fs::remove(Host("Docs/list.saving"));
  }
}

// A running program's scratch file made while a listing runs is hidden from it as from any other.
TEST_F(ListingMeetsChangesTest, AScratchFileMadeMeanwhileIsNotListed) {
  HANDLE made = INVALID_HANDLE_VALUE;
  const std::vector<std::string> names = ListWhile([&] {
    made = CreateFileW(u"\\Docs\\b.txt.saving", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY,
                       nullptr);
  });
  Handle scratch(made);
  ASSERT_TRUE(scratch.valid());
  EXPECT_TRUE(Listed(names, "a.txt"));
  EXPECT_FALSE(Listed(names, "b.txt.saving")) << "another program's scratch file was listed";
  EXPECT_TRUE(fs::exists(Host("Docs/b.txt.saving")));
}

}  // namespace
}  // namespace zb::files::testing
