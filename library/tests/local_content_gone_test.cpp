// Entries whose files are gone: a scan marks them missing, so the library holds each song once
// after a folder was renamed, moved off the device or emptied, whether the player ran meanwhile
// or not; and only those: a file the scan passes over but which is there, a file outside the
// folder scanned, and the songs of a card that is out stay as they are.
#include "local_content_fixture.h"

#include <string>
#include <utility>
#include <vector>

#include "playlist.h"
#include "utf8_text.h"

namespace {

using namespace lctest;

class LocalContentGone : public LocalContentTest {
 protected:
  // The sources of the entries Browse lists: those marked present.
  std::vector<std::u16string> Present() {
    std::vector<std::u16string> sources;
    CLibraryLock lock(library_);
    for (CSqlQuery row = library_->Database()->ExecQuery(u"select source from media where valid > 0 order by source;");
         !row.Eof(); row.NextRow())
      sources.push_back(row.GetText(0, u""));
    return sources;
  }
  bool Listed(const std::u16string& path) {
    CPlaylist* list = GetLocalContentPlaylist();
    for (int i = 0; list && i < list->GetCount(); ++i)
      if (list->GetItemPath(i) == path) return true;
    return false;
  }
  // A folder of the test's beside the device, removed with the test.
  struct HostFolder {
    explicit HostFolder(fs::path where) : path(std::move(where)) { fs::create_directories(path); }
    ~HostFolder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
    fs::path path;
  };
  // A folder of the host moved (a rename where both lie on the card), as a file manager moves it.
  static void Move(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::rename(from, to);
  }
};

// What a scan of the card, then a scan of the whole device (as the player's at its start), leave
// of each entry after, with nothing running, a folder of the card was renamed, a song deleted, the
// smallest song made too small for the scan to list, a song of a folder outside the card deleted
// and a second card taken out.
TEST_F(LocalContentGone, AScanMarksMissingOnlyTheEntriesWhoseFilesAreGone) {
  const HostFolder sd{device_.root().string() + "-sd"};
  device_.WriteProfile("[storage cards]\nStorage Card = " + device_.card().string() + "\nSD Card = " + sd.path.string() +
                       "\n");
  OnCard(TestMusic().ogg, "Old Name/beta.ogg");
  OnCard(TestMusic().other, "Old Name/gamma.mp3");
  OnCard(TestMusic().mp3, "Keep/small.mp3");
  OnCard(TestMusic().ogg, "Keep/deleted.ogg");
  fs::copy_file(TestMusic().ogg, sd.path / "sd.ogg");
  fs::create_directories(device_.Host("Elsewhere"));
  fs::copy_file(TestMusic().ogg, device_.Host("Elsewhere/elsewhere.ogg"));
  ASSERT_EQ(RunLocalContentScan(nullptr, nullptr, nullptr), 6);

  Move(device_.card() / "Old Name", device_.card() / "New Name");
  fs::remove(device_.card() / "Keep" / "deleted.ogg");
  fs::remove(device_.Host("Elsewhere/elsewhere.ogg"));
  const HostFolder sdOut{sd.path.string() + ".out"};
  fs::rename(sd.path, sdOut.path);
  // small.mp3 is there, but the scans pass it over from now on.
  settings_->minimumSizeAudioFile = static_cast<DWORD>(fs::file_size(TestMusic().mp3)) + 1;
  ASSERT_GT(fs::file_size(TestMusic().other), settings_->minimumSizeAudioFile);
  ASSERT_GT(fs::file_size(TestMusic().ogg), settings_->minimumSizeAudioFile);

  const struct {
    const char16_t* source;
    bool afterCardScan, afterDeviceScan;  // present after each scan
  } entries[] = {
      {u"\\Storage Card\\Old Name\\beta.ogg", false, false},
      {u"\\Storage Card\\Old Name\\gamma.mp3", false, false},
      {u"\\Storage Card\\Keep\\deleted.ogg", false, false},
      {u"\\Storage Card\\Keep\\small.mp3", true, true},
      {u"\\Elsewhere\\elsewhere.ogg", true, false},  // gone, and found so by the scan that looks there
      {u"\\SD Card\\sd.ogg", true, true},            // a card out is not its files gone
  };
  ASSERT_EQ(RunLocalContentScan(u"\\Storage Card", nullptr, nullptr), 2);
  for (const auto& e : entries)
    EXPECT_EQ(Valid(e.source) > 0, e.afterCardScan) << "after the card's scan: " << WideToUtf8(e.source);
  ASSERT_EQ(RunLocalContentScan(nullptr, nullptr, nullptr), 2);
  for (const auto& e : entries) {
    EXPECT_EQ(Valid(e.source) > 0, e.afterDeviceScan) << "after the device's scan: " << WideToUtf8(e.source);
    EXPECT_NE(Valid(e.source), -1000) << "kept, marked missing: " << WideToUtf8(e.source);
  }
  EXPECT_EQ(Present(), (std::vector<std::u16string>{u"\\SD Card\\sd.ogg", u"\\Storage Card\\Keep\\small.mp3",
                                                    u"\\Storage Card\\New Name\\beta.ogg",
                                                    u"\\Storage Card\\New Name\\gamma.mp3"}))
      << "each song once";
}

// While the player runs: a folder renamed on the card, moved off the device, or moved onto the
// card from outside takes its songs along in the list and in the library, with no word about
// each file from the shell.
TEST_F(LocalContentGone, FoldersRenamedMovedOffAndOnWhileRunningTakeTheirSongsAlong) {
  const HostFolder host{device_.root().string() + "-outside"};
  const fs::path& outside = host.path;
  fs::create_directories(outside / "Came");
  fs::copy_file(TestMusic().mp3, outside / "Came" / "came.mp3");
  const std::u16string first = OnCard(TestMusic().mp3, "Old Name/alpha.mp3");
  OnCard(TestMusic().ogg, "Old Name/beta.ogg");
  OnCard(TestMusic().ogg, "Leaving/leaving.ogg");
  CreateLocalContentLists();
  ASSERT_TRUE(PumpUntil([&] { return Present().size() == 3; }, 20000)) << "the first scan stored the songs";

  const struct {
    const char* what;
    fs::path from, to;
    std::vector<std::u16string> went, came;
  } moves[] = {
      {"renamed on the card", device_.card() / "Old Name", device_.card() / "New Name",
       {u"\\Storage Card\\Old Name\\alpha.mp3", u"\\Storage Card\\Old Name\\beta.ogg"},
       {u"\\Storage Card\\New Name\\alpha.mp3", u"\\Storage Card\\New Name\\beta.ogg"}},
      {"moved off the device", device_.card() / "Leaving", outside / "Leaving", {u"\\Storage Card\\Leaving\\leaving.ogg"}, {}},
      {"moved onto the card", outside / "Came", device_.card() / "Came", {}, {u"\\Storage Card\\Came\\came.mp3"}},
  };
  size_t songs = 3;
  for (const auto& m : moves) {
    SCOPED_TRACE(m.what);
    Move(m.from, m.to);
    songs += m.came.size();
    songs -= m.went.size();
    const auto settled = [&] {
      for (const std::u16string& path : m.went)
        if (Listed(path) || Valid(path) != 0) return false;
      for (const std::u16string& path : m.came)
        if (!Listed(path) || Stored(path, TAG_ARTIST) != u"The Band" || Valid(path) <= 0) return false;
      return Present().size() == songs && GetLocalContentPlaylist()->GetCount() == static_cast<int>(songs);
    };
    EXPECT_TRUE(PumpUntil(settled, 20000)) << Present().size() << " entries present, "
                                           << GetLocalContentPlaylist()->GetCount() << " listed";
  }
  EXPECT_EQ(Present().size(), 3u) << "the two renamed and the one that came";
  EXPECT_FALSE(Listed(first));
}

}  // namespace
