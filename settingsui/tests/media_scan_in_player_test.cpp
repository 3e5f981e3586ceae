// "Perform Media Scan" in the real player, as a user runs it from the Library page: when the
// scan has passed over files for being small, the dialog says how many, below which size, and
// which setting does it; on a store that is full the dialog says that the library stopped writing,
// counts as added only what the library's file holds, and what the library held stays whole; when
// room comes back during the scan, the library writes again and ends with every song, a batch it
// lost stored again. At 240x320 and at 480x640 (kept as PNG files to look at).
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "options_in_player.h"
#include "testing/small_store.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kLibraryPage = 1, kAutoScan = 1029, kScan = 1044, kCounts = 1008, kStatus = 1126;

std::u16string TextOf(HWND control) {
  WCHAR text[400] = {};
  GetWindowTextW(control, text, 400);
  return text;
}

// M of the scan dialog's "N items found. M added."
int AddedIn(HWND dialog) {
  const std::u16string counts = TextOf(GetDlgItem(dialog, kCounts));
  const size_t dot = counts.find(u". ");
  return dot == std::u16string::npos ? 0 : std::atoi(std::string(counts.begin() + dot + 2, counts.end()).c_str());
}

class MediaScanInPlayer : public OptionsInPlayer, public ::testing::WithParamInterface<NamedScreen> {
 protected:
  // Opens the Library page, turns automatic scanning off (when on) and runs "Perform Media
  // Scan": its dialog.
  HWND RunScanFromTheLibraryPage(HWND sheet) {
    HWND page = ShowPage(sheet, kLibraryPage);
    EXPECT_NE(page, nullptr);
    if (!page) return nullptr;
    if (IsDlgButtonChecked(page, kAutoScan) == BST_CHECKED) TapWindow(GetDlgItem(page, kAutoScan));
    EXPECT_EQ(ReadUntil([&] { return static_cast<LRESULT>(IsWindowEnabled(GetDlgItem(page, kScan))); },
                        [](LRESULT on) { return on != 0; }),
              TRUE)
        << "\"Perform Media Scan\" is there once automatic scanning is off";
    TapWindow(GetDlgItem(page, kScan));
    HWND dialog = nullptr;
    ReadUntil([&] { return reinterpret_cast<LRESULT>(dialog = FindWindowW(nullptr, u"Update")); },
              [](LRESULT w) { return w != 0; });
    return dialog;
  }

  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

// The dialog's status once it holds `wanted`, or as it stands once the scan's counts have not
// moved for as long as a loaded machine needs: a scan of hundreds of songs on a busy machine
// takes longer than that in all, while it goes on storing them.
std::u16string StatusOnceItSays(HWND dialog, const char16_t* wanted) {
  std::u16string status, counts = TextOf(GetDlgItem(dialog, kCounts));
  for (Deadline deadline;; RealSleep(50)) {
    status = TextOf(GetDlgItem(dialog, kStatus));
    if (status.find(wanted) != std::u16string::npos) return status;
    if (const std::u16string now = TextOf(GetDlgItem(dialog, kCounts)); now != counts) {
      counts = now;
      deadline = Deadline();
    } else if (deadline.Passed()) {
      return status;
    }
  }
}

TEST_P(MediaScanInPlayer, TheScanSaysHowManySmallFilesItPassedOverAndWhy) {
  const NamedScreen& s = GetParam();
  UseScreen(s.width, s.height, s.dpi);
  fs::create_directories(device.card() / "Music");
  // Three songs of 20 s pass the smallest size (300 KB); two of a second each do not.
  ASSERT_TRUE(MakeMp3(device.card() / "Music" / "long 1.mp3", 20));
  ASSERT_TRUE(MakeMp3(device.card() / "Music" / "short 1.mp3", 1));
  for (const char* name : {"long 2.mp3", "long 3.mp3"}) fs::copy_file(device.card() / "Music" / "long 1.mp3", device.card() / "Music" / name);
  fs::copy_file(device.card() / "Music" / "short 1.mp3", device.card() / "Music" / "short 2.mp3");
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(AskUntil(window, 125, 3), 3) << "the scan at start-up listed the long songs";

  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
  HWND dialog = RunScanFromTheLibraryPage(sheet);
  ASSERT_NE(dialog, nullptr) << "the scan dialog opened";
  const std::u16string status = StatusOnceItSays(dialog, u"has been updated");
  RealSleep(500);  // the last tick painted
  Shot(std::string("scan-") + s.name);
  EXPECT_NE(status.find(u"The library has been updated."), std::u16string::npos);
  EXPECT_NE(status.find(u"2 files smaller than 300 KB were left out"), std::u16string::npos)
      << std::string(status.begin(), status.end()) << RunTool({"tail", "-c", "6000", (device.root() / ".zonbrel" / "debug.log").string()}).out;
  EXPECT_NE(status.find(u"\"Hide small files from Local Content\" (Advanced)"), std::u16string::npos) << "and why";
  EXPECT_EQ(player->Stop(), 0);
}

std::string ScreenName(const ::testing::TestParamInfo<NamedScreen>& info) {
  return "Screen" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// The store is made before the fixture's device, which then lies on it.
struct StoreMadeFirst {
  SmallStore store{64 << 20};
};

class MediaScanOnAFullStore : public StoreMadeFirst, public MediaScanInPlayer {};

TEST_P(MediaScanOnAFullStore, TheScanSaysThatTheLibraryStoppedWritingAndWhatItHadStaysWhole) {
  if (!store.unavailable().empty()) GTEST_SKIP() << store.unavailable();
  const NamedScreen& s = GetParam();
  UseScreen(s.width, s.height, s.dpi);
  const DWORD everySize = 0;  // the songs are short
  WriteSetting(u"minimumSizeAudioFile", REG_DWORD, &everySize, sizeof everySize);
  auto track = [&](int k) {
    const fs::path album = device.card() / "Music" / ("Album " + std::to_string(k / 20));
    fs::create_directories(album);
    return album / ("track " + std::to_string(k) + ".mp3");
  };
  const fs::path song = track(0);
  ASSERT_TRUE(MakeMp3(song, 1));
  auto put = [&](int from, int to) {
    for (int k = from; k < to; ++k) fs::copy_file(song, track(k));
  };
  put(1, 40);
  const std::string db = device.ProgramFile("metadata.db").string();
  auto stored = [&] {
    return static_cast<LRESULT>(std::atoi(RunTool({"sqlite3", db, "select count(*) from media;"}).out.c_str()));
  };
  // The library holds its file for itself while the player runs, and stores what the scan listed
  // a moment later: it is read between runs until it holds the first songs, however slow the
  // machine is to store them.
  for (const Deadline deadline(kLoadedMachineMs); stored() < 40 && !deadline.Passed();) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AskUntil(window, 125, 40), 40) << "the scan at start-up listed the first songs";
    RealSleep(2000);
    ASSERT_EQ(player->Stop(), 0);
  }
  ASSERT_EQ(stored(), 40) << "the library stored the first songs";
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(AskUntil(window, 125, 40), 40);

  put(40, 400);
  store.Fill();
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
  HWND dialog = RunScanFromTheLibraryPage(sheet);
  ASSERT_NE(dialog, nullptr) << "the scan dialog opened";
  const std::u16string status = StatusOnceItSays(dialog, u"stopped writing");
  RealSleep(500);  // the last tick painted
  Shot(std::string("full-store-") + s.name);
  const int shownAdded = AddedIn(dialog);
  EXPECT_NE(status.find(u"The library stopped writing: the storage is full or failing."), std::u16string::npos)
      << std::string(status.begin(), status.end()) << RunTool({"tail", "-c", "6000", (device.root() / ".zonbrel" / "debug.log").string()}).out;
  EXPECT_EQ(status.find(u"has been updated"), std::u16string::npos);
  EXPECT_EQ(player->Stop(), 0);

  store.Free();
  EXPECT_EQ(RunTool({"sqlite3", db, "PRAGMA integrity_check;"}).out, "ok\n");
  EXPECT_GE(stored(), 40) << "what it had is kept";
  EXPECT_LE(shownAdded, stored()) << "the dialog counted as added only what the library's file holds";
}

class MediaScanThroughAFullStore : public StoreMadeFirst, public MediaScanInPlayer {
 protected:
  // The user's first scan, of `songs` short songs, twenty an album: one song linked under every
  // name, so that they take the room of one.
  void PutSongs(int songs) {
    const DWORD everySize = 0, notAtStart = 1;
    WriteSetting(u"minimumSizeAudioFile", REG_DWORD, &everySize, sizeof everySize);
    WriteSetting(u"disableLocalContent", REG_DWORD, &notAtStart, sizeof notAtStart);
    const fs::path first = device.card() / "Music" / "Album 0" / "track 0.mp3";
    fs::create_directories(first.parent_path());
    ASSERT_TRUE(MakeMp3(first, 1));
    for (int k = 1; k < songs; ++k) {
      const fs::path album = device.card() / "Music" / ("Album " + std::to_string(k / 20));
      fs::create_directories(album);
      fs::create_hard_link(first, album / ("track " + std::to_string(k) + ".mp3"));
    }
  }
  // The player started and "Perform Media Scan" run from the Library page: its dialog.
  void StartTheScan(HWND* dialog) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RunTheScan(dialog));
  }
  // "Perform Media Scan" run from the Library page of the running player: its dialog.
  void RunTheScan(HWND* dialog) {
    HWND sheet = OpenSheet();
    ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
    *dialog = RunScanFromTheLibraryPage(sheet);
    ASSERT_NE(*dialog, nullptr) << "the scan dialog opened";
  }
  std::string LogTail() { return RunTool({"tail", "-c", "6000", Log().string()}).out; }
  fs::path Log() { return device.root() / ".zonbrel" / "debug.log"; }
  // The songs in the library's file, each once: "count|distinct".
  std::string StoredSongs() {
    return RunTool({"sqlite3", device.ProgramFile("metadata.db").string(),
                    "select count(*), count(distinct source) from media where source like '%\\track %.mp3';"})
        .out;
  }
};

// The store fills while the scan stores, and room comes back before it ends: the library writes
// again where it stopped, and once the scan says it is done the library holds every song once,
// whole, and the scan's batches no longer flush. The scan begins with room for about half of what
// it writes for these songs (some 1.6 MB): it fills the store itself, however fast the machine
// stores them.
TEST_P(MediaScanThroughAFullStore, TheLibraryWritesAgainOnceThereIsRoomAndEndsWithEverySongOnce) {
  if (!store.unavailable().empty()) GTEST_SKIP() << store.unavailable();
  const NamedScreen& s = GetParam();
  UseScreen(s.width, s.height, s.dpi);
  constexpr int kSongs = 600;
  constexpr size_t kRoomForPartOfTheScan = 768 << 10;
  ASSERT_NO_FATAL_FAILURE(PutSongs(kSongs));
  const fs::path log = Log();
  HWND dialog = nullptr;
  ASSERT_NO_FATAL_FAILURE(Start());
  store.Fill(kRoomForPartOfTheScan);
  ASSERT_NO_FATAL_FAILURE(RunTheScan(&dialog));
  std::u16string status = StatusOnceItSays(dialog, u"stopped writing");
  ASSERT_NE(status.find(u"The library stopped writing"), std::u16string::npos)
      << "the scan met the full store\n" << std::string(status.begin(), status.end()) << LogTail();
  EXPECT_NE(status.find(u"free some space and the scan goes on."), std::u16string::npos)
      << "the dialog says what the player does next\n" << std::string(status.begin(), status.end());

  store.Free();
  status = StatusOnceItSays(dialog, u"has been updated");
  EXPECT_NE(status.find(u"The library has been updated."), std::u16string::npos)
      << "the library wrote again and the scan ended\n" << std::string(status.begin(), status.end()) << LogTail();
  const std::string doneLog = LogTail();
  const uintmax_t doneAt = fs::file_size(log);
  EXPECT_EQ(player->Stop(), 0) << "ended by its close";
  // A flush ends a batch of 80 songs, or moves what a batch staged for a read: never one per step.
  std::ifstream in(log, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), {});
  auto flushes = [&](size_t from) {
    constexpr std::string_view kFlush = "Flushing temp tables";
    int n = 0;
    for (size_t at = all.find(kFlush, from); at != std::string::npos; at = all.find(kFlush, at + kFlush.size())) ++n;
    return n;
  };
  EXPECT_LE(flushes(0), kSongs / 20) << doneLog;
  EXPECT_LE(flushes(doneAt), 1) << "none once the scan was done, but for a batch the close ends\n" << doneLog;

  const std::string db = device.ProgramFile("metadata.db").string();
  EXPECT_EQ(RunTool({"sqlite3", db, "PRAGMA integrity_check;"}).out, "ok\n");
  EXPECT_EQ(StoredSongs(), std::to_string(kSongs) + "|" + std::to_string(kSongs) + "\n") << "every song once\n" << doneLog;
}

// Two thousand songs, many batches of the scan: the store fills while the analysis commits one of
// them, and room comes back. The batch that never reached the file is stored again, and the
// dialog counts as added only what the library holds: at the end every song, and it says so.
TEST_P(MediaScanThroughAFullStore, TwoThousandSongsAllEndUpStoredAndTheDialogCountsOnlyWhatWasStored) {
  if (!store.unavailable().empty()) GTEST_SKIP() << store.unavailable();
  const NamedScreen& s = GetParam();
  UseScreen(s.width, s.height, s.dpi);
  constexpr int kSongs = 2000;
  ASSERT_NO_FATAL_FAILURE(PutSongs(kSongs));
  HWND dialog = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartTheScan(&dialog));
  // Once a few batches are in, the library's journal has the room it needs for one: the full
  // store then fails the commit of a batch, on the analysis thread, not a write inside it.
  constexpr int kSomeBatches = 160;
  ASSERT_GE(ReadUntil([&] { return static_cast<LRESULT>(AddedIn(dialog)); }, [](LRESULT n) { return n >= kSomeBatches; }),
            kSomeBatches)
      << "the scan stored its first songs";
  store.Fill();
  std::u16string status = StatusOnceItSays(dialog, u"stopped writing");
  ASSERT_NE(status.find(u"The library stopped writing: the storage is full or failing."), std::u16string::npos)
      << "the dialog says the songs could not be stored\n" << std::string(status.begin(), status.end()) << LogTail();
  Shot(std::string("through-full-store-") + s.name);

  store.Free();
  status = StatusOnceItSays(dialog, u"has been updated");
  const std::u16string shown = TextOf(GetDlgItem(dialog, kCounts));
  Shot(std::string("through-full-store-done-") + s.name);
  EXPECT_NE(status.find(u"The library has been updated."), std::u16string::npos)
      << std::string(status.begin(), status.end()) << LogTail();
  EXPECT_EQ(std::string(shown.begin(), shown.end()),
            std::to_string(kSongs) + " items found. " + std::to_string(kSongs) + " added.");
  EXPECT_EQ(player->Stop(), 0) << "ended by its close";

  EXPECT_EQ(RunTool({"sqlite3", device.ProgramFile("metadata.db").string(), "PRAGMA integrity_check;"}).out, "ok\n");
  EXPECT_EQ(StoredSongs(), std::to_string(kSongs) + "|" + std::to_string(kSongs) + "\n")
      << "every song once, as the dialog said\n" << LogTail();
}

INSTANTIATE_TEST_SUITE_P(Screens, MediaScanInPlayer,
                         ::testing::Values(kSmallScreen, kLargeScreen),
                         ScreenName);

INSTANTIATE_TEST_SUITE_P(Screens, MediaScanOnAFullStore,
                         ::testing::Values(kSmallScreen, kLargeScreen),
                         ScreenName);

INSTANTIATE_TEST_SUITE_P(Screens, MediaScanThroughAFullStore, ::testing::Values(kSmallScreen), ScreenName);

}  // namespace
}  // namespace zb::testing
