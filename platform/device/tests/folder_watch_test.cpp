// Folder stamps and the path resolution kept by them: every change to a folder's entries, made
// through any door, moves its stamp on before the change returns, so a resolution after it sees
// it at once: creations, deletions, renames (of case too), folders replaced under the same name,
// links given another target, storage cards taken out, and a forked child's changes.
#include "device/folder_watch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <winerror.h>

#include "device/paths.h"
#include "testing/test_device.h"

namespace zb::device {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

class FolderWatchTest : public ::testing::Test {
 protected:
  fs::path Folder(const std::string& relative) const { return TidyHostPath(device_.Host(relative)); }
  // The host path a device path resolves to now; "" when it does not.
  std::string Resolved(const char16_t* device) const {
    std::optional<fs::path> host = ToHost(device);
    return host ? host->string() : std::string();
  }

  testing::TestDevice device_;
};

struct StampCase {
  const char* name;
  std::function<void(const fs::path& folder)> change;
  bool moves;  // whether the folder's stamp moves on
};

TEST_F(FolderWatchTest, EveryChangeOfTheEntriesMovesTheStampOnAndNothingElseDoes) {
  const StampCase cases[] = {
      {"file created", [](const fs::path& f) { Touch(f / "new.mp3"); }, true},
      {"file deleted", [](const fs::path& f) { fs::remove(f / "a.mp3"); }, true},
      {"file renamed", [](const fs::path& f) { fs::rename(f / "a.mp3", f / "b.mp3"); }, true},
      {"case changed", [](const fs::path& f) { fs::rename(f / "a.mp3", f / "A.MP3"); }, true},
      {"moved out", [](const fs::path& f) { fs::rename(f / "a.mp3", f.parent_path() / "a.mp3"); }, true},
      {"moved in", [](const fs::path& f) { fs::rename(f.parent_path() / "outside.mp3", f / "in.mp3"); }, true},
      {"folder made", [](const fs::path& f) { fs::create_directory(f / "Sub"); }, true},
      {"folder itself renamed", [](const fs::path& f) { fs::rename(f, f.string() + "-old"); }, true},
      {"folder itself deleted", [](const fs::path& f) { fs::remove_all(f); }, true},
      {"file written", [](const fs::path& f) { std::ofstream(f / "a.mp3", std::ios::app) << "more"; }, false},
      {"file in a subfolder made", [](const fs::path& f) { Touch(f / "Inner" / "deep.mp3"); }, false},
  };
  for (const StampCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = Folder(std::string("Case ") + c.name);
    Touch(folder / "a.mp3");
    fs::create_directories(folder / "Inner");
    Touch(folder.parent_path() / "outside.mp3");
    const uint64_t before = FolderStamp(folder);
    ASSERT_NE(before, 0u);
    EXPECT_EQ(FolderStamp(folder), before) << "asked again with nothing changed";
    c.change(folder);
    const uint64_t after = FolderStamp(folder);
    if (c.moves) {
      EXPECT_NE(after, before);
    } else {
      EXPECT_EQ(after, before);
    }
    fs::remove(folder.parent_path() / "outside.mp3");
  }
}

TEST_F(FolderWatchTest, AStampNeverComesBackAndAMissingFolderHasNone) {
  const fs::path folder = Folder("Music");
  fs::create_directories(folder);
  std::set<uint64_t> seen;
  for (int i = 0; i < 20; ++i) {
    const uint64_t stamp = FolderStamp(folder);
    ASSERT_NE(stamp, 0u);
    EXPECT_TRUE(seen.insert(stamp).second) << "stamp " << stamp << " came back at round " << i;
    if (i % 2 == 0) {
      Touch(folder / "x.mp3");
    } else {
      fs::remove_all(folder);  // the folder goes and another comes under its name
      fs::create_directories(folder);
    }
  }
  fs::remove_all(folder);
  EXPECT_EQ(FolderStamp(folder), 0u);
  fs::create_symlink(device_.root(), folder);
  EXPECT_EQ(FolderStamp(folder), 0u) << "a link is not watched: its target may change unseen";
}

// Each step changes the device behind the resolver's back (as another program would) and
// resolves again at once.
TEST_F(FolderWatchTest, ResolutionSeesEveryChangeAtOnce) {
  const fs::path music = device_.Host("Music");
  Touch(music / "Song.MP3");
  const std::string song = (music / "Song.MP3").string();
  struct Step {
    const char* what;
    std::function<void()> change;
    const char16_t* device;
    std::string host;  // "" when the path does not resolve to an existing entry
  };
  const Step steps[] = {
      {"as it is", [] {}, u"\\music\\song.mp3", song},
      {"renamed in case", [&] { fs::rename(music / "Song.MP3", music / "SONG.mp3"); }, u"\\Music\\song.mp3",
       (music / "SONG.mp3").string()},
      {"a second spelling, exact, wins", [&] { Touch(music / "song.mp3"); }, u"\\Music\\song.mp3",
       (music / "song.mp3").string()},
      {"the first in byte order otherwise", [] {}, u"\\Music\\Song.mp3", (music / "SONG.mp3").string()},
      {"the exact one deleted", [&] { fs::remove(music / "song.mp3"); }, u"\\Music\\song.mp3",
       (music / "SONG.mp3").string()},
      {"deleted", [&] { fs::remove(music / "SONG.mp3"); }, u"\\Music\\song.mp3", ""},
      {"created", [&] { Touch(music / "sOnG.Mp3"); }, u"\\MUSIC\\SONG.MP3", (music / "sOnG.Mp3").string()},
      {"folder renamed and another made in its place",
       [&] {
         fs::rename(music, device_.Host("Old Music"));
         Touch(music / "Other.mp3");
       },
       u"\\Music\\other.mp3", (music / "Other.mp3").string()},
      {"the old name in the new folder", [] {}, u"\\Music\\song.mp3", ""},
      {"the old folder under its new name", [] {}, u"\\old music\\song.mp3",
       (device_.Host("Old Music") / "sOnG.Mp3").string()},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    // Asked twice: the second answer comes from what the first one kept.
    for (int round = 0; round < 2; ++round) {
      const std::string host = Resolved(step.device);
      if (step.host.empty()) {
        EXPECT_FALSE(fs::exists(host)) << host;
      } else {
        EXPECT_EQ(host, step.host);
      }
    }
  }
}

TEST_F(FolderWatchTest, ALinkGivenAnotherTargetIsFollowedAtOnce) {
  Touch(device_.Host("Targets/One/Album/a.mp3"));
  Touch(device_.Host("Targets/Two/Album/b.mp3"));
  fs::create_directory_symlink(device_.Host("Targets/One"), device_.Host("Linked"));
  EXPECT_EQ(Resolved(u"\\Linked\\Album\\A.MP3"), (device_.Host("Linked") / "Album" / "a.mp3").string());
  EXPECT_EQ(Resolved(u"\\Linked\\Album\\B.MP3"), (device_.Host("Linked") / "Album" / "B.MP3").string());
  fs::remove(device_.Host("Linked"));
  fs::create_directory_symlink(device_.Host("Targets/Two"), device_.Host("Linked"));
  EXPECT_EQ(Resolved(u"\\Linked\\Album\\B.MP3"), (device_.Host("Linked") / "Album" / "b.mp3").string());
  // The link's target folder changes too, with no news to the link's own folder.
  Touch(device_.Host("Targets/Two/Album/c.mp3"));
  EXPECT_EQ(Resolved(u"\\Linked\\Album\\C.MP3"), (device_.Host("Linked") / "Album" / "c.mp3").string());
}

TEST_F(FolderWatchTest, ACardTakenOutAndPutBackIsSeenAtOnce) {
  Touch(device_.card() / "Artist" / "song.ogg");
  const std::string song = (device_.card() / "Artist" / "song.ogg").string();
  const fs::path away = device_.card().string() + "-out";
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(Resolved(u"\\Storage Card\\artist\\SONG.ogg"), song);
    EXPECT_TRUE(MountAt(u"\\Storage Card"));
    fs::rename(device_.card(), away);
    uint32_t error = 0;
    EXPECT_FALSE(ToHost(u"\\Storage Card\\artist\\SONG.ogg", &error));
    EXPECT_EQ(error, static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(MountAt(u"\\Storage Card"));
    fs::rename(away, device_.card());
  }
  // Another card in its place, with other folders.
  fs::rename(device_.card(), away);
  Touch(device_.card() / "Other" / "tune.mp3");
  EXPECT_EQ(Resolved(u"\\Storage Card\\other\\TUNE.mp3"), (device_.card() / "Other" / "tune.mp3").string());
  EXPECT_FALSE(fs::exists(Resolved(u"\\Storage Card\\Artist\\song.ogg")));
  fs::remove_all(away);
}

// A child made by fork alone (no new program) goes on resolving: it must see its own changes
// and the parent's, and the parent the child's, though the parent kept listings before the fork.
TEST_F(FolderWatchTest, AForkedChildAndItsParentSeeEachOthersChanges) {
  const fs::path music = device_.Host("Music");
  Touch(music / "before.mp3");
  ASSERT_EQ(Resolved(u"\\Music\\BEFORE.mp3"), (music / "before.mp3").string());
  ASSERT_TRUE(Resolved(u"\\Music\\child.mp3") == (music / "child.mp3").string());  // kept: missing
  const pid_t child = ::fork();
  if (child == 0) {
    bool ok = Resolved(u"\\Music\\BEFORE.mp3") == (music / "before.mp3").string();
    fs::remove(music / "before.mp3");
    ok = ok && !fs::exists(Resolved(u"\\Music\\BEFORE.mp3"));
    Touch(music / "Child.mp3");
    ok = ok && Resolved(u"\\Music\\child.mp3") == (music / "Child.mp3").string();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not see its own changes";
  EXPECT_EQ(Resolved(u"\\Music\\child.mp3"), (music / "Child.mp3").string());
  EXPECT_FALSE(fs::exists(Resolved(u"\\Music\\before.mp3")));
}

}  // namespace
}  // namespace zb::device
