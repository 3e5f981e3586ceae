// `zblibrary scan` on cards as people leave them: links to the folder itself, to its parent and to
// a folder off the card are the device's reparse points, which the scan never enters, so every
// file is stored once and nothing from off the card; and the first SIGTERM ends a long scan at
// its next step, keeping a sound library with what it stored, which the next scan completes. On a
// store that fills up the scan says that the library stopped writing and why, and what it had is
// kept; on a store full before there is a library it says why none could be made.
// Long folder names in any script show in the progress line cut between two characters.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "card_scan_fixture.h"
#include "utf8_text.h"
#include "testing/small_store.h"

namespace {

using namespace libtest;

class ScanOfACard : public CardScanTest {
 protected:
  void SetUp() override {
    CardScanTest::SetUp();
    const fs::path wav = work_ / "tone.wav";
    fs::create_directories(work_);
    ASSERT_TRUE(RunQuietly("sox -n -r 8000 -c 1 -b 16 '" + wav.string() + "' synth 0.2 sine 440"));
    ASSERT_TRUE(RunQuietly("lame --quiet -b 32 '" + wav.string() + "' '" + mp3_.string() + "'"));
  }
  void TearDown() override {
    CardScanTest::TearDown();
    fs::remove_all(work_);
  }

  void Put(const fs::path& file) {
    fs::create_directories(file.parent_path());
    fs::copy_file(mp3_, file, fs::copy_options::overwrite_existing);
  }

  // The exit status once it ended within `seconds`; -1 (and killed) when it did not.
  static int WaitFor(pid_t pid, int seconds) {
    for (int waited = 0; waited < seconds * 100; ++waited) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
  }

  // A whole scan: its exit status (-1 when it took longer than `seconds`) and what it said.
  int ScanAll(std::string* out, int seconds) {
    int pipe[2];
    if (::pipe(pipe) != 0) return -1;
    const pid_t scan = StartScan(pipe[1]);
    ::close(pipe[1]);
    *out = ReadAll(pipe[0]);
    ::close(pipe[0]);
    return WaitFor(scan, seconds);
  }

  static std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    return text;
  }

  fs::path work_ = device_.root().parent_path() / (device_.root().filename().string() + "-work");
  fs::path mp3_ = work_ / "tone.mp3";
};

TEST_F(ScanOfACard, LinksAreNeverEnteredSoEachFileIsStoredOnceAndNothingFromOffTheCard) {
  Put(device_.card() / "Music" / "a.mp3");
  Put(device_.card() / "Music" / "Live" / "b.mp3");
  Put(work_ / "elsewhere" / "c.mp3");
  fs::create_directory_symlink(device_.card() / "Music", device_.card() / "Music" / "Again");
  fs::create_directory_symlink(device_.card(), device_.card() / "Music" / "Live" / "Up");
  fs::create_directory_symlink(work_ / "elsewhere", device_.card() / "Elsewhere");
  std::string out;
  ASSERT_EQ(ScanAll(&out, 120), 0) << out;
  EXPECT_NE(out.find("media files found: 2\n"), std::string::npos) << out;
  EXPECT_EQ(Shell(database_, "select source from media order by source;"),
            "\\Storage Card\\Music\\a.mp3\n\\Storage Card\\Music\\Live\\b.mp3\n");
}

TEST_F(ScanOfACard, TheFirstSignalEndsTheScanAndKeepsWhatItStored) {
  constexpr int kFolders = 60, kPerFolder = 10;
  for (int f = 0; f < kFolders; ++f)
    for (int k = 0; k < kPerFolder; ++k)
      Put(device_.card() / "Music" / ("Album " + std::to_string(f)) / ("track " + std::to_string(k) + ".mp3"));
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t scan = StartScan(pipe[1]);
  ::close(pipe[1]);
  // Once it shows its progress the scan is under way.
  std::string out;
  char buffer[256];
  for (ssize_t n; out.find("Album") == std::string::npos && (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<size_t>(n));
  ASSERT_NE(out.find("scanning"), std::string::npos) << out;
  ::kill(scan, SIGTERM);
  const int status = WaitFor(scan, 20);
  out += ReadAll(pipe[0]);
  ::close(pipe[0]);
  EXPECT_EQ(status, 1) << "ended by itself, after one signal\n" << out;
  EXPECT_NE(out.find("zblibrary: the scan was asked to end"), std::string::npos) << out;
  EXPECT_EQ(out.find("media files found"), std::string::npos) << "it did not scan on to the end\n" << out;
  EXPECT_EQ(ShellValue(database_, "PRAGMA integrity_check;"), "ok");
  const int kept = std::atoi(ShellValue(database_, "select count(*) from media;").c_str());
  EXPECT_LT(kept, kFolders * kPerFolder);

  // The next scan goes on from what was kept and completes the library.
  std::string second;
  EXPECT_EQ(ScanAll(&second, 300), 0) << second;
  EXPECT_EQ(ShellValue(database_, "select count(*), count(distinct source) from media;"),
            std::to_string(kFolders * kPerFolder) + "|" + std::to_string(kFolders * kPerFolder));
}

// Each line the progress rewrites shows the folder in whole UTF-8 characters, filled to the same
// width, whatever script its name is in and wherever the width falls in it.
TEST_F(ScanOfACard, TheProgressLineCutsLongFolderNamesBetweenCharacters) {
  const char* folders[] = {
      "Música/Björk – Vespertine (Édition spéciale et inédits)",
      "Μουσική/Μίκης Θεοδωράκης – Ζορμπάς ο Έλληνας και άλλα τραγούδια",
      "Μουσική/ Μίκης Θεοδωράκης – Ζορμπάς ο Έλληνας και άλλα τραγούδια",
      "Музыка/Дмитрий Шостакович – Симфония № 7 Ленинградская",
      "Музыка/ Дмитрий Шостакович – Симфония № 7 Ленинградская",
      "音楽/坂本龍一 – 戦場のメリークリスマス 完全版 オリジナル・サウンドトラック盤",
      "音楽/ 坂本龍一 – 戦場のメリークリスマス 完全版 オリジナル・サウンドトラック盤",
      "音楽/  坂本龍一 – 戦場のメリークリスマス 完全版 オリジナル・サウンドトラック盤",
      "Mix/🎵🎶 party 𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞",
      "Mix/ 🎵🎶 party 𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞𝄞",
  };
  for (const char* folder : folders) Put(device_.card() / folder / "track.mp3");
  std::string out;
  ASSERT_EQ(ScanAll(&out, 120), 0) << out;
  int lines = 0;
  size_t width = 0;
  for (size_t at = out.find("\rscanning "); at != std::string::npos; at = out.find("\rscanning ", at + 1)) {
    const size_t end = out.find_first_of("\r\n", at + 1);
    const std::string line = out.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    SCOPED_TRACE(line);
    ++lines;
    const std::u16string shown = Utf8ToWide(line.substr(std::string("scanning 100% ").size()));
    EXPECT_EQ(WideToUtf8(shown), line.substr(std::string("scanning 100% ").size())) << "whole UTF-8 characters";
    if (width == 0) width = shown.size();
    EXPECT_EQ(shown.size(), width) << "every line as wide as the first";
    const std::u16string name = shown.substr(0, shown.find_last_not_of(u' ') + 1);
    EXPECT_EQ(name.rfind(u"\\Storage Card", 0), 0u);
  }
  EXPECT_GT(lines, static_cast<int>(std::size(folders))) << out;
  EXPECT_EQ(width, 60u);
}

// `zblibrary scan '\Storage Card'` to its end (see RunZbLibrary).
int ScanTheCard(std::string* out) { return RunZbLibrary("scan '\\Storage Card'", out); }

TEST(ScanOnAFullStore, SaysTheLibraryStoppedWritingAndKeepsWhatItHad) {
  zb::testing::SmallStore store(48 << 20);
  if (!store.unavailable().empty()) GTEST_SKIP() << store.unavailable();
  zb::testing::TestDevice device;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  const DWORD everySize = 0;
  RegSetValueExW(key, u"minimumSizeAudioFile", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&everySize), sizeof everySize);
  RegCloseKey(key);
  const fs::path work = device.root() / "work", mp3 = work / "tone.mp3";
  fs::create_directories(work);
  ASSERT_TRUE(RunQuietly("sox -n -r 8000 -c 1 -b 16 '" + (work / "tone.wav").string() + "' synth 0.2 sine 440"));
  ASSERT_TRUE(RunQuietly("lame --quiet -b 32 '" + (work / "tone.wav").string() + "' '" + mp3.string() + "'"));
  auto put = [&](int from, int to) {
    for (int k = from; k < to; ++k) {
      const fs::path folder = device.card() / "Music" / ("Album " + std::to_string(k / 20));
      fs::create_directories(folder);
      fs::copy_file(mp3, folder / ("track " + std::to_string(k) + ".mp3"));
    }
  };
  put(0, 40);
  std::string out;
  ASSERT_EQ(ScanTheCard(&out), 0) << out;
  const fs::path db = device.Host("Program Files/Zonbrel/metadata.db");
  ASSERT_EQ(ShellValue(db, "select count(*) from media;"), "40");

  put(40, 400);
  store.Fill();
  EXPECT_EQ(ScanTheCard(&out), 1) << out;
  // Why, on a line of its own below the counts it explains: not glued to the progress line, where
  // a person reading the counts does not see it.
  const size_t why = out.find("\nzblibrary: the library stopped writing: there is no room left on the storage; what it "
                              "stored before is kept. Free some room and scan again to add the rest.\n");
  EXPECT_NE(why, std::string::npos) << out;
  EXPECT_LT(out.find("entries added: "), why) << out;
  EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
  store.Free();
  EXPECT_EQ(ShellValue(db, "PRAGMA integrity_check;"), "ok");
  EXPECT_GE(std::atoi(ShellValue(db, "select count(*) from media;").c_str()), 40) << "what it had is kept";
}

// A scan into a store that is full before there is any library: the library cannot be made, and
// the scan says why, as the player's box does, instead of sending the person to a log that the
// full store could not take either.
TEST(ScanOnAFullStore, SaysTheLibraryCannotBeMadeForWantOfRoom) {
  zb::testing::SmallStore store(48 << 20);
  if (!store.unavailable().empty()) GTEST_SKIP() << store.unavailable();
  zb::testing::TestDevice device;
  store.Fill();
  std::string out;
  EXPECT_EQ(ScanTheCard(&out), 1) << out;
  EXPECT_NE(out.find("zblibrary: The media library could not be opened or created (\\Program Files\\Zonbrel\\metadata.db): "
                     "there is no room left on the storage; free some room and scan again\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
}

}  // namespace
