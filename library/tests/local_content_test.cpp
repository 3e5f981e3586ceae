// The Local Content scan: which files and folders it takes, what a scan puts into the library
// (every file with its tags, read once), what it does with files that cannot be read or vanish,
// the query modes that wait for a scan, and the updaters following the device while they run:
// files made, deleted and renamed, and a storage card taken out and put back.
#include "local_content_fixture.h"

#include <aygshell.h>

#include <algorithm>
#include <vector>

#include "library_fixture.h"
#include "local_content_library.h"
#include "local_content_scan.h"
#include "playlist.h"
#include "querytags.h"

namespace {

using namespace lctest;

// ---- Filters ----

TEST(LocalContentFilter, ExtensionsCompareWhole) {
  const struct {
    LPCWSTR filter;
    LPCWSTR path;
    bool matches;
  } kCases[] = {
      {u"*.MP3;*.OGG", u"\\a\\song.mp3", true},
      {u"*.MP3;*.OGG", u"\\a\\song.OGG", true},
      {u"*.MP3;*.OGG", u"\\a\\song.mp", false},      // a part of an extension is not one
      {u"*.MP3;*.OGG", u"\\a\\song.mp3x", false},
      {u"*.M3U8", u"\\a\\list.m3u", false},
      {u"*.MP3", u"\\a.b\\song", false},              // the dot of a folder is no extension
      {u"*.MP3", u"\\.mp", false},                    // too short to be a file with an extension
      {nullptr, u"\\a\\anything.xyz", true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(MatchesExtensionFilter(c.filter, c.path), c.matches)
        << std::string(c.path, c.path + wcslen(c.path)).c_str();
  }
}

TEST(LocalContentFilter, IgnoredFoldersAreWholeLeadingComponents) {
  zb::testing::TestDevice device;
  CSettings* settings = GetSettings();
  ASSERT_NE(settings, nullptr);
  const DWORD saved = settings->restrictPaths;
  settings->restrictPaths = 0xFFFF;
  const struct {
    LPCWSTR path;
    bool ignored;
  } kCases[] = {
      {u"\\Temp", true},
      {u"\\Temp\\x", true},
      {u"\\temp\\x", true},
      {u"\\Templates", false},
      {u"\\Templates\\Temp", false},  // only a leading folder counts
      {u"\\Windows\\Fonts", true},
      {u"\\Windows2", false},
      {u"\\Storage Card\\Music", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsIgnoredFolder(*settings, c.path), c.ignored) << std::string(c.path, c.path + wcslen(c.path)).c_str();
  }
  settings->restrictPaths = 0;  // no candidate counts
  EXPECT_FALSE(IsIgnoredFolder(*settings, u"\\Temp\\x"));
  EXPECT_FALSE(IsIgnoredFolder(*settings, u"\\Windows"));
  settings->restrictPaths = saved;
}

// ---- A scan into the library ----

// Counts the entries the library stores while it lives.
struct StoreCounter {
  explicit StoreCounter(CMediaLibrary* library) : library_(library) {
    library_->Advise(LIBEVENT_ITEM_ADDED, 0, Count, reinterpret_cast<DWORD_PTR>(this));
  }
  ~StoreCounter() { library_->Unadvise(LIBEVENT_ITEM_ADDED, 0, Count, reinterpret_cast<DWORD_PTR>(this)); }
  static void Count(DWORD, DWORD_PTR self, LPCWSTR text, const LIBEVENTINFO*) {
    auto* counter = reinterpret_cast<StoreCounter*>(self);
    counter->sources.push_back(text ? text : u"");
  }
  CMediaLibrary* library_;
  std::vector<std::u16string> sources;
};

TEST_F(LocalContentTest, AScanStoresEveryMediaFileWithItsTags) {
  const std::u16string mp3 = OnCard(TestMusic().mp3, "Music/Band/alpha.mp3");
  const std::u16string ogg = OnCard(TestMusic().ogg, "Music/beta.ogg");
  OnCard(TestMusic().mp3, "Music/notes.txt");  // not a media type
  EXPECT_EQ(RunLocalContentScan(u"\\Storage Card", nullptr, nullptr), 2);
  EXPECT_EQ(Stored(mp3, TAG_SONG_TITLE), u"Alpha");
  EXPECT_EQ(Stored(mp3, TAG_ARTIST), u"The Band");
  EXPECT_EQ(Stored(mp3, TAG_ALBUM), u"First Album");
  EXPECT_EQ(Stored(ogg, TAG_SONG_TITLE), u"Beta");
  EXPECT_EQ(Stored(ogg, TAG_ARTIST), u"The Band");
  EXPECT_EQ(Stored(u"\\Storage Card\\Music\\notes.txt", TAG_SONG_TITLE), u"(no entry)");
  EXPECT_GT(Valid(mp3), 0);
}

TEST_F(LocalContentTest, ASecondScanReadsOnlyWhatChanged) {
  const std::u16string mp3 = OnCard(TestMusic().mp3, "alpha.mp3");
  const std::u16string ogg = OnCard(TestMusic().ogg, "beta.ogg");
  ASSERT_EQ(RunLocalContentScan(u"\\Storage Card", nullptr, nullptr), 2);
  {
    StoreCounter stores(library_);
    ASSERT_EQ(RunLocalContentScan(u"\\Storage Card", nullptr, nullptr), 2);
    EXPECT_TRUE(stores.sources.empty()) << "nothing changed, nothing is read again";
  }
  // The MP3 file replaced by other music: another size, so it is read again.
  fs::copy_file(TestMusic().other, device_.card() / "alpha.mp3", fs::copy_options::overwrite_existing);
  StoreCounter stores(library_);
  ASSERT_EQ(RunLocalContentScan(u"\\Storage Card", nullptr, nullptr), 2);
  EXPECT_EQ(stores.sources, std::vector<std::u16string>{mp3});
  EXPECT_EQ(Stored(mp3, TAG_SONG_TITLE), u"Gamma");
  EXPECT_EQ(Stored(ogg, TAG_SONG_TITLE), u"Beta");
}

TEST_F(LocalContentTest, UnreadableAndVanishedFilesDoNotStopTheRest) {
  const std::u16string good = OnCard(TestMusic().mp3, "a/good.mp3");
  const fs::path bad = device_.card() / "a" / "broken.ogg";
  std::ofstream(bad) << std::string(4096, 'x');  // an Ogg file in name only
  CPlaylist list(nullptr);
  list.InsertItem(u"\\Storage Card\\a\\gone.mp3", -1, nullptr, -2);  // listed, then deleted
  list.InsertItem(u"\\Storage Card\\a\\broken.ogg", -1, nullptr, -2);
  list.InsertItem(good.c_str(), -1, nullptr, -2);
  for (int i = 0; i < list.GetCount(); ++i) ValidateLocalEntry(list, i);
  for (int i = 0; i < list.GetCount(); ++i) EXPECT_EQ(list.GetItemStatus(i), 0) << "entry " << i << " is settled";
  EXPECT_EQ(Stored(good, TAG_SONG_TITLE), u"Alpha");
  EXPECT_EQ(Valid(u"\\Storage Card\\a\\gone.mp3"), -1000);
  // The whole scan over the same folder finds both files and stores the readable one.
  EXPECT_EQ(RunLocalContentScan(u"\\Storage Card\\a", nullptr, nullptr), 2);
  EXPECT_EQ(Stored(good, TAG_ARTIST), u"The Band");
}

TEST_F(LocalContentTest, ScanModesWaitForAScanOfThisRun) {
  const std::u16string mp3 = OnCard(TestMusic().mp3, "alpha.mp3");
  const auto query = [&](LONG mode, DWORD* count) {
    IMediaItem* item = nullptr;
    EXPECT_EQ(library_->CreateItem(&item), S_OK);
    item->SetInstance(QTAG_PARAMS, QPARAM_VALIDITY, &mode, sizeof mode);
    IMediaList* list = nullptr;
    const HRESULT result = library_->QueryMedia(item, &list);
    item->Release();
    *count = 0;
    if (list) {
      list->GetCount(count);
      list->Release();
    }
    return result;
  };
  DWORD count = 0;
  EXPECT_EQ(query(QVALID_SCAN_WAIT, &count), E_PENDING);
  EXPECT_EQ(query(QVALID_SCAN_READY, &count), E_PENDING);
  ASSERT_EQ(RunLocalContentScan(nullptr, nullptr, nullptr), 1);
  for (LONG mode : {QVALID_SCAN_WAIT, QVALID_SCAN_READY}) {
    EXPECT_EQ(query(mode, &count), S_OK) << "mode " << mode;
    EXPECT_EQ(count, 1u) << "mode " << mode;
  }
}

TEST_F(LocalContentTest, AStoppedScanKeepsWhatItStoredAndResumesNextTime) {
  const std::u16string first = OnCard(TestMusic().mp3, "x/first.mp3");
  const std::u16string second = OnCard(TestMusic().ogg, "x/second.ogg");
  // The player closes while its scan runs: the lists end after the first file was stored.
  CreateLocalContentLists();
  ASSERT_TRUE(PumpUntil([&] { return Stored(first, TAG_SONG_TITLE) == u"Alpha"; }, 20000));
  DestroyLocalContentLists();
  // The next run scans again: what was stored stays and is not read again.
  StoreCounter stores(library_);
  ASSERT_EQ(RunLocalContentScan(u"\\Storage Card\\x", nullptr, nullptr), 2);
  EXPECT_EQ(Stored(first, TAG_SONG_TITLE), u"Alpha");
  EXPECT_EQ(Stored(second, TAG_SONG_TITLE), u"Beta");
  EXPECT_EQ(std::count(stores.sources.begin(), stores.sources.end(), first), 0);
}

// ---- The updaters while the player runs ----

class LocalContentWatch : public LocalContentTest {
 protected:
  int Count() {
    CPlaylist* list = GetLocalContentPlaylist();
    return list ? list->GetCount() : -1;
  }
  bool Listed(const std::u16string& path) {
    CPlaylist* list = GetLocalContentPlaylist();
    for (int i = 0; list && i < list->GetCount(); ++i) {
      if (list->GetItemPath(i) == path) return true;
    }
    return false;
  }
  // Starts the lists and waits (bounded) until the scan stored `source`.
  void StartAndWaitFor(const std::u16string& source) {
    CreateLocalContentLists();
    ASSERT_TRUE(PumpUntil([&] { return Stored(source, TAG_SONG_TITLE) != u"(no entry)"; }, 20000));
  }
};

TEST_F(LocalContentWatch, FilesMadeDeletedAndRenamedReachTheListAndTheLibrary) {
  const std::u16string alpha = OnCard(TestMusic().mp3, "Music/alpha.mp3");
  StartAndWaitFor(alpha);
  EXPECT_TRUE(Listed(alpha));

  const std::u16string made = OnCard(TestMusic().ogg, "Music/made.ogg");
  ASSERT_TRUE(PumpUntil([&] { return Stored(made, TAG_SONG_TITLE) == u"Beta"; }, 20000));
  EXPECT_TRUE(Listed(made));

  fs::rename(device_.card() / "Music" / "made.ogg", device_.card() / "Music" / "renamed.ogg");
  const std::u16string renamed = u"\\Storage Card\\Music\\renamed.ogg";
  ASSERT_TRUE(PumpUntil([&] { return Stored(renamed, TAG_SONG_TITLE) == u"Beta"; }, 20000));
  EXPECT_FALSE(Listed(made));
  EXPECT_TRUE(Listed(renamed));
  EXPECT_LE(Valid(made), 0) << "the old name is no longer present";

  fs::remove(device_.card() / "Music" / "alpha.mp3");
  ASSERT_TRUE(PumpUntil([&] { return !Listed(alpha); }, 20000));
  EXPECT_LE(Valid(alpha), 0);
  EXPECT_NE(Valid(alpha), -1000) << "a deleted file's entry is kept, marked missing";
}

// A file made while the scan runs is listed by its change notice and found again by the scan (or
// the other way round): the list mirrors the device, so it holds each file once.
TEST_F(LocalContentTest, AFileAlreadyListedIsNotListedAgainByTheScan) {
  for (const char* name : {"Music/a.mp3", "Music/b.mp3", "Music/c.mp3"}) OnCard(TestMusic().mp3, name);
  const std::u16string b = u"\\Storage Card\\Music\\b.mp3";
  for (const std::vector<std::u16string>& before :
       {std::vector<std::u16string>{b}, std::vector<std::u16string>{u"\\Storage Card\\Music\\A.MP3"}}) {
    CPlaylist list(nullptr);
    for (const std::u16string& path : before) list.InsertItem(path.c_str(), -1, nullptr, -2);
    CFolderScan scan;
    scan.AddSearchFolder(list, u"\\Storage Card\\Music", FALSE, TRUE, u"*.MP3", FALSE, 0);
    std::vector<std::u16string> paths;
    for (int i = 0; i < list.GetCount(); ++i) paths.push_back(list.GetItemPath(i));
    ASSERT_EQ(paths.size(), 3u) << "each file once";
    std::vector<std::u16string> upper = paths;
    for (std::u16string& p : upper) _wcsupr(p.data());
    EXPECT_EQ(upper, (std::vector<std::u16string>{u"\\STORAGE CARD\\MUSIC\\A.MP3", u"\\STORAGE CARD\\MUSIC\\B.MP3",
                                                  u"\\STORAGE CARD\\MUSIC\\C.MP3"}));
  }
}

TEST_F(LocalContentWatch, ACardBackWithinFourSecondsKeepsItsEntries) {
  const std::u16string alpha = OnCard(TestMusic().mp3, "alpha.mp3");
  StartAndWaitFor(alpha);
  const int listed = Count();
  const fs::path away = device_.card().string() + ".out";
  fs::rename(device_.card(), away);
  PumpUntil([] { return false; }, 1000);
  fs::rename(away, device_.card());
  PumpUntil([] { return false; }, 5000);  // past the grace time
  EXPECT_EQ(Count(), listed);
  EXPECT_TRUE(Listed(alpha));
  EXPECT_GT(Valid(alpha), 0);
}

// The library is held (the player plays with "suspend the library while playing" on, or the store
// filled) while the scan lists the card: the scan waits, and once the library is back it lists on
// to the last folder and stores every file. A listing step that came round while held was turned
// into a validation step, and the listing stopped for good at the folder it had reached.
TEST_F(LocalContentWatch, AScanHeldWhileItListsGoesOnToTheLastFolderOnceReleased) {
  constexpr int kFolders = 40;
  std::vector<std::u16string> songs;
  for (int k = 0; k < kFolders; ++k) songs.push_back(OnCard(TestMusic().mp3, "held/folder " + std::to_string(k) + "/a.mp3"));
  CreateLocalContentLists();
  ASSERT_TRUE(PumpUntil([&] { return Count() >= 1; }, 20000));
  library_->ChangeMode(LIBMODE_HOLD, LIBMODE_HOLD);
  const int listed = Count();
  PumpUntil([] { return false; }, 300);  // the scan's steps come round meanwhile
  EXPECT_EQ(Count(), listed) << "nothing is listed while the library is held";
  ASSERT_LT(listed, kFolders) << "the listing was under way when the library was held";
  library_->ChangeMode(0, LIBMODE_HOLD);
  EXPECT_TRUE(PumpUntil([&] { return Count() == kFolders; }, 30000)) << Count() << " listed";
  auto allStored = [&] {
    return std::all_of(songs.begin(), songs.end(), [&](const std::u16string& song) { return Stored(song, TAG_SONG_TITLE) == u"Alpha"; });
  };
  EXPECT_TRUE(PumpUntil(allStored, 30000));
  for (const std::u16string& song : songs) EXPECT_EQ(Stored(song, TAG_SONG_TITLE), u"Alpha") << WideToUtf8(song);
}

// The database is full as the scan stores (its page count held where it is), and has room again
// when the library is reopened, as the player's retry reopens it: the scan stores every song, and
// once the lists end the file holds each of them once.
TEST_F(LocalContentWatch, AScanThatMeetsAFullDatabaseStoresEverySongOnceThereIsRoomAgain) {
  constexpr int kSongs = 60;
  std::vector<std::u16string> songs;
  for (int k = 0; k < kSongs; ++k)
    songs.push_back(OnCard(TestMusic().mp3, "full/album " + std::to_string(k / 20) + "/song " + std::to_string(k) + ".mp3"));
  auto exec = [&](const std::string& sql) {
    CLibraryLock lock(library_);
    return library_->Database()->Exec(sql.c_str());
  };
  auto stored = [&] {
    return static_cast<int>(std::count_if(songs.begin(), songs.end(), [&](const std::u16string& song) {
      return Stored(song, TAG_SONG_TITLE) == u"Alpha";
    }));
  };
  // Held while the store is capped: a scan quicker than the test would otherwise store every
  // song before the cap, and none would meet it.
  library_->ChangeMode(LIBMODE_HOLD, LIBMODE_HOLD);
  CreateLocalContentLists();
  int pages = 0;
  {
    CLibraryLock lock(library_);
    pages = library_->Database()->ExecScalar(u"PRAGMA page_count;");
  }
  exec("PRAGMA max_page_count = " + std::to_string(pages) + ";");
  library_->ChangeMode(0, LIBMODE_HOLD);
  ASSERT_TRUE(PumpUntil([&] { return library_->WriteSuspended(); }, 20000)) << "a write met the full database";
  ASSERT_LT(stored(), kSongs);

  exec("PRAGMA max_page_count = 1000000;");
  library_->Reopen();
  EXPECT_TRUE(PumpUntil([&] { return stored() == kSongs; }, 30000)) << stored() << " stored";
  DestroyLocalContentLists();
  link_->Release();
  link_ = nullptr;
  const fs::path db = device_.Host("Program Files/Zonbrel/metadata.db");
  EXPECT_EQ(libtest::ShellValue(db, "PRAGMA integrity_check;"), "ok");
  EXPECT_EQ(libtest::ShellValue(db, "select count(*), count(distinct source) from media where source like '%\\full\\%';"),
            std::to_string(kSongs) + "|" + std::to_string(kSongs));
}

// A song counts as added once the library's file holds it: not while the batch it was written in
// waits for the analysis to commit it, nor once that batch went with the connection (the scan is
// then to start over and stores it again). At the end every song is added, and in the file.
TEST_F(LocalContentWatch, TheScanCountsAsAddedOnlyWhatTheFileHolds) {
  constexpr int kSongs = 100;
  for (int k = 0; k < kSongs; ++k)
    OnCard(TestMusic().mp3, "count/album " + std::to_string(k / 20) + "/song " + std::to_string(k) + ".mp3");
  auto settled = [](CPlaylist* list) { return list->GetCount() - list->CountPendingItems(); };
  {
    CLibraryLock hold(library_);  // the analysis waits for it: the batch handed over stays uncommitted
    // A batch ends once it holds 80 songs and has been open a second, and a quick machine stores
    // all 100 in well under that. While a key waits in the queue each step of the scan gives way
    // after one song, a step at least 120 ms after the last: the batch is held open past its
    // second, then the key goes and the scan reads on to its 80th song.
    CreateLocalContentLists();  // its window gives the thread its queue; the scan waits for the pump
    CPlaylist* list = GetLocalContentPlaylist();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, VK_SPACE, 0));
    ASSERT_TRUE(PumpButKeysUntil([&] { return settled(list) > 0; }, 60000)) << "the scan stored its first song";
    const DWORD opened = GetTickCount();
    ASSERT_TRUE(PumpButKeysUntil([&] { return GetTickCount() - opened > 1000; }, 60000));
    ASSERT_LT(settled(list), 80) << "one song a step while the key waits";
    MSG key;
    ASSERT_TRUE(PeekMessageW(&key, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    ASSERT_TRUE(PumpUntil([&] { return library_->IsBusy(); }, 60000)) << "a batch was handed to the analysis";
    const int written = settled(list);
    ASSERT_GT(written, 0);
    EXPECT_EQ(GetListUnsaved(list), written) << "the file holds none of them yet";
    library_->Reopen();  // the connection goes, and the batch with it
    EXPECT_EQ(GetListUnsaved(list), written) << "lost, so still not added";
    EXPECT_GT(GetListScanProgress(list), 0) << "the scan is to start over";
  }
  CPlaylist* list = GetLocalContentPlaylist();
  EXPECT_TRUE(PumpUntil(
      [&] { return list->GetCount() == kSongs && settled(list) == kSongs && GetListUnsaved(list) == 0 && GetListScanProgress(list) == 0; },
      60000))
      << settled(list) << " settled, " << GetListUnsaved(list) << " of them not in the file";
  DestroyLocalContentLists();
  link_->Release();
  link_ = nullptr;
  const fs::path db = device_.Host("Program Files/Zonbrel/metadata.db");
  EXPECT_EQ(libtest::ShellValue(db, "select count(*), count(distinct source) from media where source like '%\\count\\%';"),
            std::to_string(kSongs) + "|" + std::to_string(kSongs));
}

TEST_F(LocalContentWatch, ACardGoneLongerIsRemovedAndComesBackWithTheNextScan) {
  const std::u16string alpha = OnCard(TestMusic().mp3, "alpha.mp3");
  StartAndWaitFor(alpha);
  const fs::path away = device_.card().string() + ".out";
  fs::rename(device_.card(), away);
  ASSERT_TRUE(PumpUntil([&] { return !Listed(alpha); }, 10000));
  EXPECT_EQ(Valid(alpha), 0) << "missing, not deleted";
  fs::rename(away, device_.card());
  ASSERT_TRUE(PumpUntil([&] { return Listed(alpha) && Valid(alpha) > 0; }, 20000));
}

TEST_F(LocalContentWatch, NoticesNobodyReadGoWithTheLists) {
  const std::u16string alpha = OnCard(TestMusic().mp3, "Music/alpha.mp3");
  StartAndWaitFor(alpha);
  // Files arrive while the thread handles nothing: their notices wait in its queue.
  OnCard(TestMusic().ogg, "Music/one.ogg");
  OnCard(TestMusic().ogg, "Music/two.ogg");
  MSG message;
  const DWORD began = GetTickCount();
  while (!PeekMessageW(&message, nullptr, WM_FILECHANGEINFO, WM_FILECHANGEINFO, PM_NOREMOVE) &&
         GetTickCount() - began < 5000)
    Sleep(10);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_FILECHANGEINFO, WM_FILECHANGEINFO, PM_NOREMOVE));
  // The lists go with them unread: the updaters free them (the leak checker sees any left).
  DestroyLocalContentLists();
  EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_FILECHANGEINFO, WM_FILECHANGEINFO, PM_NOREMOVE));
}

// With automatic scanning off the media are left alone, but the card's saved playlists are the
// user's own lists: the playlist chooser still finds them, and a new one as it is made.
TEST_F(LocalContentWatch, SavedPlaylistsAreListedWhileMediaAreNotScanned) {
  settings_->disableLocalContent = 1;
  const std::u16string song = OnCard(TestMusic().mp3, "Music/alpha.mp3");
  fs::create_directories(device_.card() / "Lists");
  std::ofstream(device_.card() / "Lists" / "Road Trip.m3u") << "#EXTM3U\r\n..\\Music\\alpha.mp3\r\n";
  std::ofstream(device_.card() / "Lists" / "Quiet.pls") << "[playlist]\r\nFile1=..\\Music\\alpha.mp3\r\nNumberOfEntries=1\r\n";
  CreateLocalContentLists();
  CPlaylist* files = GetPlaylistFilesList();
  ASSERT_NE(files, nullptr);
  auto settled = [&](int count) {
    if (files->GetCount() != count) return false;
    for (int i = 0; i < count; ++i)
      if (files->GetItemStatus(i) != 0) return false;
    return true;
  };
  ASSERT_TRUE(PumpUntil([&] { return settled(2); }, 20000)) << files->GetCount() << " playlist files listed";
  EXPECT_EQ(files->GetItemPath(0), u"\\Storage Card\\Lists\\Quiet.pls");
  EXPECT_EQ(files->GetItemPath(1), u"\\Storage Card\\Lists\\Road Trip.m3u");
  std::ofstream(device_.card() / "Lists" / "New.m3u") << "#EXTM3U\r\n";
  EXPECT_TRUE(PumpUntil([&] { return settled(3); }, 20000)) << "a playlist made later is followed";
  EXPECT_EQ(Count(), 0) << "no media scanned";
  EXPECT_EQ(Stored(song, TAG_SONG_TITLE), u"(no entry)") << "the library left alone";
}

}  // namespace
