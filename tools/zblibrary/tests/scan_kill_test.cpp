// A first scan killed with SIGKILL at twenty random moments: `zblibrary scan` on a card of 500
// tagged files (MP3 from lame, Ogg Vorbis from oggenc), stopped anywhere in its run. Each time
// the database must pass its integrity check and hold only whole entries (each with exactly the
// rows an uninterrupted scan gives it), and the next scan must complete the library.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "card_scan_fixture.h"
#include "decoders/tests/tag_builder.h"

namespace {

using namespace libtest;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 500;
constexpr int kPerFolder = 50;
constexpr int kOggEvery = 10;  // one file in ten is Ogg Vorbis
constexpr int kKills = 20;

std::vector<char> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Per entry, its source and how many rows each tag table holds for it.
std::map<std::string, std::string> Entries(const fs::path& db) {
  std::istringstream rows(Shell(db,
                                "select source, (select count(*) from int_tags t where t.mid=m.mid), "
                                "(select count(*) from real_tags t where t.mid=m.mid), "
                                "(select count(*) from date_tags t where t.mid=m.mid), "
                                "(select count(*) from guid_tags t where t.mid=m.mid), "
                                "(select count(*) from str_tags t where t.mid=m.mid), "
                                "(select count(*) from blob_tags t where t.mid=m.mid) from media m;"));
  std::map<std::string, std::string> out;
  for (std::string line; std::getline(rows, line);) {
    const size_t bar = line.find('|');
    if (bar != std::string::npos) out[line.substr(0, bar)] = line.substr(bar + 1);
  }
  return out;
}

class ScanKill : public CardScanTest {
 protected:
  void SetUp() override {
    CardScanTest::SetUp();
    MakeCard();
  }

  void MakeCard() {
    const fs::path work = device_.root() / "work";
    fs::create_directories(work);
    const fs::path wav = work / "tone.wav", mp3 = work / "plain.mp3", ogg = work / "tagged.ogg";
    ASSERT_TRUE(RunQuietly("sox -n -r 22050 -c 1 -b 16 '" + wav.string() + "' synth 0.5 sine 440"));
    ASSERT_TRUE(RunQuietly("lame --quiet -b 32 -t '" + wav.string() + "' '" + mp3.string() + "'"));
    ASSERT_TRUE(RunQuietly("oggenc -Q -t Song -a Artist -l Album -N 1 -o '" + ogg.string() + "' '" + wav.string() + "'"));
    const std::vector<char> audio = ReadAll(mp3), vorbis = ReadAll(ogg);
    ASSERT_FALSE(audio.empty() || vorbis.empty());
    for (int k = 0; k < kFiles; ++k) {
      const fs::path folder = device_.card() / "Music" / ("Artist " + std::to_string(k / kPerFolder));
      fs::create_directories(folder);
      std::ofstream out(folder / ("track " + std::to_string(k) + (k % kOggEvery == 0 ? ".ogg" : ".mp3")), std::ios::binary);
      if (k % kOggEvery == 0) {
        out.write(vorbis.data(), static_cast<std::streamsize>(vorbis.size()));
        continue;
      }
      const zbtest::Bytes tag = zbtest::Id3v2Tag({
          zbtest::Id3v2Frame("TIT2", zbtest::Id3Text("Song " + std::to_string(k))),
          zbtest::Id3v2Frame("TPE1", zbtest::Id3Text("Artist " + std::to_string(k / kPerFolder))),
          zbtest::Id3v2Frame("TRCK", zbtest::Id3Text(std::to_string(k % 10 + 1))),
      });
      out.write(reinterpret_cast<const char*>(tag.data()), static_cast<std::streamsize>(tag.size()));
      out.write(audio.data(), static_cast<std::streamsize>(audio.size()));
    }
    fs::remove_all(work);
  }

  // A whole scan; false when it did not end well.
  bool CompleteScan() {
    const pid_t pid = StartScan();
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // The library a kill left: sound, its schema whole or not begun, and only whole entries.
  void CheckWhatWasLeft(const std::map<std::string, std::string>& reference, int* partial, int* caughtInCommit) {
    std::ifstream journal(database_.string() + "-journal", std::ios::binary);
    char head[8] = {};
    journal.read(head, sizeof head);
    static constexpr char kMagic[8] = {'\xd9', '\xd5', '\x05', '\xf9', '\x20', '\xa1', '\x63', '\xd7'};
    if (journal.gcount() == sizeof head && std::equal(head, head + 8, kMagic)) ++*caughtInCommit;

    EXPECT_EQ(ShellValue(database_, "PRAGMA integrity_check;"), "ok");
    const std::string schema = ShellValue(database_, kSchemaObjects);
    if (schema == "0") return;  // killed while the new library was being made: nothing is kept
    EXPECT_EQ(schema, schema_) << "a library whose schema is not whole";
    const std::map<std::string, std::string> left = Entries(database_);
    if (!left.empty() && left.size() < reference.size()) ++*partial;
    for (const auto& [source, rows] : left) {
      auto expected = reference.find(source);
      ASSERT_NE(expected, reference.end()) << "an entry no scan makes: " << source;
      EXPECT_EQ(rows, expected->second) << source << " is not whole";
    }
    EXPECT_EQ(ShellValue(database_, "select count(*) from str_tags where mid not in (select mid from media);"), "0");
  }

  // The library's own tables and indexes; the statistics table appears with the first analysis,
  // which runs after a batch, so a kill before it leaves a schema that is whole all the same.
  static constexpr const char* kSchemaObjects =
      "select count(*) from sqlite_master where name not like 'sqlite_stat%';";

  void DropLibrary() {
    fs::remove(database_);
    fs::remove(database_.string() + "-journal");
  }

  std::string schema_;  // how many schema objects a whole library has
};

TEST_F(ScanKill, AKilledFirstScanLeavesWholeEntriesAndTheNextScanCompletesTheLibrary) {
  // An uninterrupted scan gives every entry its rows, and tells how long a scan runs.
  const auto began = Clock::now();
  ASSERT_TRUE(CompleteScan());
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began);
  const std::map<std::string, std::string> reference = Entries(database_);
  ASSERT_EQ(reference.size(), static_cast<size_t>(kFiles));
  schema_ = ShellValue(database_, kSchemaObjects);

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long long> moment(0, whole.count());
  int kills = 0, partial = 0, caughtInCommit = 0;
  for (int attempt = 0; kills < kKills && attempt < 4 * kKills; ++attempt) {
    DropLibrary();
    const pid_t scan = StartScan();
    ASSERT_GT(scan, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(scan, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(scan, &status, 0), scan);
    if (!WIFSIGNALED(status)) {
      // It had ended already: no kill to count. The reference scan may have run slowly on a
      // loaded machine, so the moments are drawn from a shorter span from now on.
      moment = std::uniform_int_distribution<long long>(0, std::max(1LL, moment.b() / 2));
      continue;
    }
    ++kills;
    SCOPED_TRACE("kill " + std::to_string(kills));
    if (fs::exists(database_)) CheckWhatWasLeft(reference, &partial, &caughtInCommit);

    ASSERT_TRUE(CompleteScan());
    EXPECT_EQ(Entries(database_), reference);
    EXPECT_EQ(ShellValue(database_, "select count(*), count(distinct source) from media;"),
              std::to_string(kFiles) + "|" + std::to_string(kFiles));
    EXPECT_EQ(ShellValue(database_, "PRAGMA integrity_check;"), "ok");
  }
  EXPECT_EQ(kills, kKills);
  // How many kills left part of the card stored, and how many landed inside a commit.
  RecordProperty("kills_with_part_stored", partial);
  RecordProperty("kills_inside_a_commit", caughtInCommit);
}

}  // namespace
