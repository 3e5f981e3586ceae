// LoadFromPathOrUrl: an existing file is read as it is; a URL is downloaded by the core into a
// temporary file beside the program that is read under the URL's name and never left behind;
// with an insert position the list's own entry gives way to its entries, in order.
#include <functional>
#include <string>
#include <vector>

#include "reader_device.h"

namespace zb::testing {
namespace {

// The two temporary names DownloadToFile looks for while it runs, so a test can read from
// core.temporaries which names existed at that moment; the stale-name test creates the first one
// beforehand, so both are then recorded.
constexpr const char16_t* kFirstTemporary = u"\\Program Files\\Zonbrel\\tmpplaylist[1].tmp";
constexpr const char16_t* kSecondTemporary = u"\\Program Files\\Zonbrel\\tmpplaylist[2].tmp";

// Downloads by writing `body` into the file it is handed, or fails after writing part of it.
class DownloadCore : public CScriptCore {
 public:
  // The text written into the handed file. With fails set, only its first half is written, by
  // integer division: "a.mp3\r\nb.mp3\r\n" is 14 bytes, so 7 are written, which is "a.mp3\r\n".
  std::string body;
  bool fails = false;
  // Each URL passed in, in call order, so a test can show that no download was attempted.
  std::vector<std::u16string> asked;
  std::vector<std::u16string> temporaries;  // the temporary names that existed during each call

  // Records the URL and the temporary names present, then writes the body. It returns the byte
  // count, or -1 after a partial write when failing, so the loader sees a failure although the
  // file already holds some text.
  int DownloadToFile(LPCWSTR url, HANDLE file) override {
    asked.push_back(url);
    for (const char16_t* name : {kFirstTemporary, kSecondTemporary}) {
      // GetFileAttributesW gives INVALID_FILE_ATTRIBUTES for a name that does not exist, so only
      // names present during the call are recorded. The tests therefore require the loader to
      // create its temporary before asking the core.
      if (GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES) temporaries.push_back(name);
    }
    const std::string sent = fails ? body.substr(0, body.size() / 2) : body;
    DWORD written = 0;
    // An empty body skips WriteFile, and written stays 0.
    if (!sent.empty()) WriteFile(file, sent.data(), static_cast<DWORD>(sent.size()), &written, nullptr);
    return fails ? -1 : static_cast<int>(written);
  }
};

// The listing of a playlist with no entry lines.
const char* const kEmpty = "  current -1, history, position 0\n";

// A local path that does not exist and a URL with no core both return 0. Neither reaches the core,
// neither leaves a file beside the program, and neither changes the list.
TEST(PlaylistLoadFromPathOrUrl, AMissingLocalPathCreatesNoTemporaryFile) {
  ReaderDevice device;
  DownloadCore core;
  EXPECT_EQ(device.Playlist().LoadFromPathOrUrl(u"\\M\\missing.m3u", -1, &core), 0);
  // A URL without a core to fetch it is given up the same way.
  EXPECT_EQ(device.Playlist().LoadFromPathOrUrl(u"http://h/list.m3u", -1, nullptr), 0);
  // The core was passed for the local path too, yet it is never asked: only URLs go to it.
  EXPECT_TRUE(core.asked.empty());
  EXPECT_TRUE(device.ProgramFiles().empty());
  EXPECT_EQ(device.Listing(), kEmpty);
}

TEST(PlaylistLoadFromPathOrUrl, AFailedDownloadLeavesNoTemporaryFile) {
  ReaderDevice device;
  DownloadCore core;
  core.body = "a.mp3\r\nb.mp3\r\n";
  core.fails = true;
  EXPECT_EQ(device.Playlist().LoadFromPathOrUrl(u"http://h/list.m3u", -1, &core), 0);
  EXPECT_EQ(core.asked, std::vector<std::u16string>{u"http://h/list.m3u"});
  // The first temporary existed during the failed call. It is gone afterwards, and the complete
  // line already written to it ("a.mp3\r\n") is not added to the list.
  EXPECT_EQ(core.temporaries, std::vector<std::u16string>{kFirstTemporary});
  EXPECT_TRUE(device.ProgramFiles().empty());
  EXPECT_EQ(device.Listing(), kEmpty);

  // The player core cannot fetch anything yet: the scripted core stands for it.
  EXPECT_EQ(device.Playlist().LoadFromPathOrUrl(u"http://h/list.m3u", -1, &device.Core()), 0);
  // A download through the device's own core also gives 0 and leaves no file.
  EXPECT_TRUE(device.ProgramFiles().empty());
}

TEST(PlaylistLoadFromPathOrUrl, ADownloadIsReadUnderTheUrlsNameAndDeleted) {
  struct Case {
    const char* name;
    const char16_t* url;
    std::string body;
    int defaultEncoding;
    const char* listing;
  };
  const Case cases[] = {
      {"relative entries lie beside the list on its server", u"http://h/dir/list.m3u?id=2",
       "#EXTINF:10,Ten\r\nsong.mp3\r\nhttp://other/x.mp3\r\n\\Music\\local.mp3\r\n", 0,
       "    0 http://h/dir/song.mp3 \"Ten\" 10000 0\n    1 http://other/x.mp3 \"http://other/x.mp3\" -2 1\n"
       "    2 \\Music\\local.mp3 \"local.mp3\" -2 1\n  current -1, history, position 0\n"},
      {"the URL's .m3u8 makes the text UTF-8", u"http://h/list.m3u8", "Caf\xC3\xA9.mp3\n", -1,
       "    0 http://h/Caf\xC3\xA9.mp3 \"http://h/Caf\xC3\xA9.mp3\" -2 1\n  current -1, history, position 0\n"},
      {"a .pls URL is known by its text", u"http://h/radio.pls", "[playlist]\nFile1=http://s/1\nTitle1=One\n", 0,
       "    0 http://s/1 \"One\" -2 1\n  current -1, history, position 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The device is built with each case's default encoding, so the .m3u8 case shows that the
    // URL's suffix, not that default, decides how the text is read.
    ReaderDevice device(c.defaultEncoding);
    DownloadCore core;
    core.body = c.body;
    EXPECT_EQ(device.Playlist().LoadFromPathOrUrl(c.url, -1, &core), 1);
    // Only the first name was in use, because no earlier temporary exists in these cases.
    EXPECT_EQ(core.temporaries, std::vector<std::u16string>{kFirstTemporary});
    EXPECT_EQ(device.Listing(), c.listing);
    EXPECT_TRUE(device.ProgramFiles().empty());
  }
}

TEST(PlaylistLoadFromPathOrUrl, AStaleTemporaryNameIsPassedOverAndLeftAlone) {
  ReaderDevice device;
  // A file already holding the first name forces the loader to use the second one.
  device.Write(kFirstTemporary, "stale");
  DownloadCore core;
  core.body = "http://s/1\n";
  EXPECT_EQ(device.Playlist().LoadFromPathOrUrl(u"http://h/list.m3u", -1, &core), 1);
  EXPECT_EQ(core.temporaries, (std::vector<std::u16string>{kFirstTemporary, kSecondTemporary}));
  // The stale file is left in place, while the second temporary, used for this download, is
  // deleted.
  EXPECT_EQ(device.ProgramFiles(), std::vector<std::string>{"tmpplaylist[1].tmp"});
  EXPECT_EQ(device.Playlist().GetItemPath(0), u"http://s/1");
}

// One layout of the list before a load of \M\list.m3u, with the result and listing expected
// afterwards.
struct InsertCase {
  const char* name;
  std::vector<const char16_t*> entries;
  int current;
  const char* file;  // the text of \M\list.m3u
  // Passed to LoadFromPathOrUrl: -1 appends the entries; a position past the last entry removes
  // nothing and also appends.
  int insertAt;
  int result;
  const char* listing;
};

TEST(PlaylistLoadFromPathOrUrl, TheListsEntryGivesWayToItsEntriesInOrder) {
  // In the first case, the list's entry at 1 is replaced by b, c and d at 1 to 3, and z moves from
  // 2 to 4. Because the replaced entry was current, its first entry, b, becomes current. In the
  // second case, z is current and moves from 1 to 2, and the current index follows it.
  const InsertCase cases[] = {
      {"in the middle, the entry asked to play: its first entry becomes current",
       {u"\\M\\a.mp3", u"\\M\\list.m3u", u"\\M\\z.mp3"}, 1, "b.mp3\nc.mp3\nd.mp3\n", 1, 1,
       "    0 \\M\\a.mp3 \"a.mp3\" -2 1\n  * 1 \\M\\b.mp3 \"b.mp3\" -2 1\n    2 \\M\\c.mp3 \"c.mp3\" -2 1\n"
       "    3 \\M\\d.mp3 \"d.mp3\" -2 1\n    4 \\M\\z.mp3 \"z.mp3\" -2 1\n  current 1, history, position 0\n"},
      {"at the start, another entry current: that one stays current",
       {u"\\M\\list.m3u", u"\\M\\z.mp3"}, 1, "b.mp3\nc.mp3\n", 0, 1,
       "    0 \\M\\b.mp3 \"b.mp3\" -2 1\n    1 \\M\\c.mp3 \"c.mp3\" -2 1\n  * 2 \\M\\z.mp3 \"z.mp3\" -2 1\n"
       "  current 2, history 2, position 1\n"},
      {"a list that reads as nothing leaves its entry",
       {u"\\M\\a.mp3", u"\\M\\list.m3u"}, 1, "#EXTM3U\n", 1, 0,
       "    0 \\M\\a.mp3 \"a.mp3\" -2 1\n  * 1 \\M\\list.m3u \"list.m3u\" -2 1\n  current 1, history 1, position 1\n"},
      {"without an insert position the entries are appended", {u"\\M\\list.m3u"}, 0, "b.mp3\n", -1, 1,
       "  * 0 \\M\\list.m3u \"list.m3u\" -2 1\n    1 \\M\\b.mp3 \"b.mp3\" -2 1\n  current 0, history 0, position 1\n"},
      {"an insert position past the entries removes nothing", {u"\\M\\list.m3u"}, 0, "b.mp3\n", 5, 1,
       "  * 0 \\M\\list.m3u \"list.m3u\" -2 1\n    1 \\M\\b.mp3 \"b.mp3\" -2 1\n  current 0, history 0, position 1\n"},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderDevice device;
    device.Write(u"\\M\\list.m3u", c.file);
    // Each entry is appended in turn, so the list's entry stands where the case's entries array
    // puts it.
    for (const char16_t* entry : c.entries) device.Playlist().InsertItem(entry, -1, nullptr, -2);
    device.Playlist().SetCurrentIndex(c.current);
    device.Playlist().ClearHistory();
    EXPECT_EQ(device.Playlist().LoadFromPathOrUrl(u"\\M\\list.m3u", c.insertAt, nullptr), c.result);
    EXPECT_EQ(device.Listing(), c.listing);
  }
}

// Entries a, list, z with the list's entry at 1, loaded at 1, and one view watching.
TEST(PlaylistLoadFromPathOrUrl, TheViewsSeeTheEntryRemovedAndTheNewEntriesMoved) {
  ReaderDevice device;
  device.Write(u"\\M\\list.m3u", "b.mp3\nc.mp3\n");
  for (const char16_t* entry : {u"\\M\\a.mp3", u"\\M\\list.m3u", u"\\M\\z.mp3"})
    device.Playlist().InsertItem(entry, -1, nullptr, -2);
  device.AddView();
  EXPECT_EQ(device.Playlist().LoadFromPathOrUrl(u"\\M\\list.m3u", 1, nullptr), 1);
  // The view is told of the load in two batches: first two item changes and a current change, then
  // the removal of entry 1 and two moves.
  EXPECT_EQ(device.TakeTrace(),
            "  1: PLM_BATCH 0 0\n"
            "  1: PLM_ITEMCHANGED 3 3\n"
            "  1: PLM_ITEMCHANGED 4 4\n"
            "  1: PLM_CURRENT -1 0\n"
            "  1: PLM_BATCH 1 0\n"
            "  1: PLM_REMOVED 1 0\n"
            "  1: PLM_MOVED 1 0x00010002\n"
            "  1: PLM_MOVED 1 0x00020003\n");
}

// The playlist another program edits while the download waits answering.
class EditingCore : public DownloadCore {
 public:
  // Runs before each download, standing for another program changing the list while the load
  // waits.
  std::function<void()> edit;
  int DownloadToFile(LPCWSTR url, HANDLE file) override {
    if (edit) edit();
    return DownloadCore::DownloadToFile(url, file);
  }
};

struct EditCase {
  const char* name;
  std::function<void(CPlaylist&)> edit;
  const char* listing;
};

TEST(PlaylistLoadFromPathOrUrl, AnEditDuringTheDownloadLeavesTheEntriesInTheirPlaces) {
  // Removing a moves the list's entry from 1 to 0, and b and c replace it there. Inserting y at 0
  // moves it to 2, and b and c take 2 and 3. With the list's entry removed, nothing is replaced
  // and b and c go after z.
  const EditCase cases[] = {
      {"an entry before the list's entry removed: its entries take the entry where it now stands",
       [](CPlaylist& p) { p.RemoveItem(0); },
       "  * 0 \\M\\b.mp3 \"b.mp3\" -2 1\n    1 \\M\\c.mp3 \"c.mp3\" -2 1\n    2 \\M\\z.mp3 \"z.mp3\" -2 1\n"
       "  current 0, history, position 0\n"},
      {"an entry inserted before it: the same",
       [](CPlaylist& p) { p.InsertItem(u"\\M\\y.mp3", 0, nullptr, -2); },
       "    0 \\M\\y.mp3 \"y.mp3\" -2 1\n    1 \\M\\a.mp3 \"a.mp3\" -2 1\n  * 2 \\M\\b.mp3 \"b.mp3\" -2 1\n"
       "    3 \\M\\c.mp3 \"c.mp3\" -2 1\n    4 \\M\\z.mp3 \"z.mp3\" -2 1\n  current 2, history, position 0\n"},
      {"the list's entry removed: every other entry stays, the list's appended",
       [](CPlaylist& p) { p.RemoveItem(1); },
       "  * 0 \\M\\a.mp3 \"a.mp3\" -2 1\n    1 \\M\\z.mp3 \"z.mp3\" -2 1\n    2 \\M\\b.mp3 \"b.mp3\" -2 1\n"
       "    3 \\M\\c.mp3 \"c.mp3\" -2 1\n  current 0, history, position 0\n"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderDevice device;
    EditingCore core;
    // Rooted local paths, so resolving them against the URL leaves them as written.
    core.body = "\\M\\b.mp3\r\n\\M\\c.mp3\r\n";
    for (const char16_t* entry : {u"\\M\\a.mp3", u"http://h/list.m3u", u"\\M\\z.mp3"})
      device.Playlist().InsertItem(entry, -1, nullptr, -2);
    // The list's entry is current, so the first two cases show the current index moving to its
    // first entry wherever that now stands.
    device.Playlist().SetCurrentIndex(1);
    device.Playlist().ClearHistory();
    // Captures the case and the device by reference. It runs inside DownloadToFile, after
    // LoadFromPathOrUrl has started.
    core.edit = [&] { c.edit(device.Playlist()); };
    // Insert position 1 is where the list's entry stood before the edit. The listings show the
    // entries placed where the entry stands after the edit: at 0 in the first case and at 2 in the
    // second.
    EXPECT_EQ(device.Playlist().LoadFromPathOrUrl(u"http://h/list.m3u", 1, &core), 1);
    EXPECT_EQ(device.Listing(), c.listing);
  }
}

}  // namespace
}  // namespace zb::testing
