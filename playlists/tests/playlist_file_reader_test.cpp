// LoadFile over real files in a device folder: the layout by ending and by content, encodings by
// byte-order mark, ending and the default setting, the line layouts with their titles and
// lengths, ASX in lines and in one line, the binary PLT, and the failures that add nothing.
#include <string>
#include <utility>
#include <vector>

#include "reader_device.h"

namespace zb::testing {
namespace {

// One read to check: the files written to the device, the path given to LoadFile, the device's
// default encoding, LoadFile's return value, and the listing it must leave.
struct ReadCase {
  const char* name;
  // May be empty, as for a stream path, or hold several files of which only `path` is loaded, as
  // in the 1252 case that writes both an .m3u and a .pls.
  std::vector<std::pair<std::u16string, std::string>> files;  // device path, bytes
  const char16_t* path;
  // One of the constants below, or a plain number as in the PLT case.
  int defaultEncoding;
  // 0 or the index of the first entry read when entries are added; -1 when the read adds nothing,
  // as every failing case here shows.
  int result;
  // One line per entry: index, path, quoted title, length in milliseconds, and a last column that
  // reads 0 only for an entry given both a title and a length. A closing line gives current,
  // history and position.
  const char* listing;
};

// Each case gets a new ReaderDevice built with its default encoding, so no file, entry or setting
// carries over from the case before. SCOPED_TRACE puts the case's name on any failure.
void ExpectReads(std::initializer_list<ReadCase> cases) {
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderDevice device(c.defaultEncoding);
    // Every file is on the device before LoadFile runs, so relative references in a list can find
    // the files they name.
    for (const auto& [path, bytes] : c.files) device.Write(path, bytes);
    EXPECT_EQ(device.Playlist().LoadFile(c.path, nullptr), c.result);
    EXPECT_EQ(device.Listing(), c.listing);
  }
}

// A PLT image: the header, the count, then each path as a 262-character record.
std::string Plt(uint32_t count, std::initializer_list<std::u16string> paths) {
  // The header's UTF-16 bytes with the two-byte mark dropped by substr(2). The header is 25
  // characters, so 50 bytes, and the count takes that to 54.
  std::string bytes = Utf16Bom(u"withMP3 Playlist File 1.1").substr(2);
  // The count as four bytes, low byte first: a count of 3 gives 03 00 00 00.
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(count >> shift & 0xFF);
  for (const std::u16string& path : paths) {
    std::u16string record = path;
    // Padding to 262 characters makes every record 524 bytes. resize would also cut a longer path
    // to 262.
    record.resize(262, u'\0');
    bytes += Utf16Bom(record).substr(2);
  }
  return bytes;
}

// The three values for the device's default-encoding setting. The case names call -1 the 1252
// default and -2 the UTF-8 default.
constexpr int kAnsi = 0;
constexpr int k1252 = -1;
constexpr int kUtf8 = -2;

// Lengths are read in seconds and listed times 1000: Length1=200 becomes 200000. A -1 length stays
// -1, and an entry given no length shows -2. Relative paths join the list's folder.
TEST(PlaylistFileReader, LineLayoutsWithTitlesAndLengths) {
  // In the fourth case, Title9 and Length9 name an entry that never gets a File9 line, so neither
  // lands anywhere. Length1 still reaches entry 0 after File2 has been read.
  ExpectReads({
      {"a PLS entry with its title and length is settled",
       {{u"\\My Music\\list.pls", "[playlist]\r\nFile1=a.mp3\r\nTitle1=A\r\nLength1=200\r\nNumberOfEntries=1\r\n"}},
       u"\\My Music\\list.pls", kAnsi, 0,
       "    0 \\My Music\\a.mp3 \"A\" 200000 0\n  current -1, history, position 0\n"},
      {"a PLS title that is only the file's name, with or without its extension, settles nothing",
       {{u"\\M\\list.pls", "[playlist]\nFile1=03 - A.mp3\nTitle1=03 - A\nLength1=20\nFile2=b.mp3\nLength2=30\nTitle2=b.mp3\n"}},
       u"\\M\\list.pls", kAnsi, 0,
       "    0 \\M\\03 - A.mp3 \"03 - A\" 20000 1\n    1 \\M\\b.mp3 \"b.mp3\" 30000 1\n  current -1, history, position 0\n"},
      {"M3U: an #EXTINF title that is only the file's name settles nothing",
       {{u"\\M\\list.m3u", "#EXTM3U\n#EXTINF:20,03 - A\n03 - A.mp3\n#EXTINF:20,03 - B\n03 - A.mp3\n"}}, u"\\M\\list.m3u",
       kAnsi, 0,
       "    0 \\M\\03 - A.mp3 \"03 - A\" 20000 1\n    1 \\M\\03 - A.mp3 \"03 - B\" 20000 0\n"
       "  current -1, history, position 0\n"},
      {"PLS titles and lengths go to the entry of their number, before its file line or after",
       {{u"\\M\\list.pls",
         "Title1=before any entry\nFile1=http://radio/s\nLength9=-1\nTitle9=Radio\nFile2=b.mp3\nLength1=30\n"}},
       u"\\M\\list.pls", kAnsi, 0,
       "    0 http://radio/s \"before any entry\" 30000 0\n    1 \\M\\b.mp3 \"b.mp3\" -2 1\n"
       "  current -1, history, position 0\n"},
      {"PLS entries in any order each keep their own title and length",
       {{u"\\M\\list.pls",
         "[playlist]\nTitle2=Two\nLength2=20\nFile3=c.mp3\nFile2=b.mp3\nTitle3=Three\nLength3=30\nFile1=a.mp3\n"
         "Title1=One\nNumberOfEntries=3\n"}},
       u"\\M\\list.pls", kAnsi, 0,
       "    0 \\M\\c.mp3 \"Three\" 30000 0\n    1 \\M\\b.mp3 \"Two\" 20000 0\n    2 \\M\\a.mp3 \"One\" -2 1\n"
       "  current -1, history, position 0\n"},
      {"a PLS title without a number goes to the entry read last",
       {{u"\\M\\list.pls", "File1=a.mp3\nFile2=b.mp3\nTitle=Last\nLength = 4\n"}}, u"\\M\\list.pls", kAnsi, 0,
       "    0 \\M\\a.mp3 \"a.mp3\" -2 1\n    1 \\M\\b.mp3 \"Last\" 4000 0\n  current -1, history, position 0\n"},
      {"M3U: #EXTINF forms give the next entry its title and length",
       {{u"\\M\\list.m3u", "#EXTM3U\n#EXTINF:-1,Radio\nhttp://radio/live\n#EXTINF:Only Title\nb.mp3\nc.mp3\n"}},
       u"\\M\\list.m3u", kAnsi, 0,
       "    0 http://radio/live \"Radio\" -1 0\n    1 \\M\\b.mp3 \"Only Title\" -2 1\n    2 \\M\\c.mp3 \"c.mp3\" -2 1\n"
       "  current -1, history, position 0\n"},
      {".lst is M3U", {{u"\\M\\list.lst", "a.mp3\r\n"}}, u"\\M\\list.lst", kAnsi, 0,
       "    0 \\M\\a.mp3 \"a.mp3\" -2 1\n  current -1, history, position 0\n"},
      {".php is M3U, even when its text begins like a PLS", {{u"\\M\\list.php", "[b.mp3]\r\n"}}, u"\\M\\list.php",
       kAnsi, 0, "    0 \\M\\[b.mp3] \"[b.mp3]\" -2 1\n  current -1, history, position 0\n"},
      {"..\\x.mp3 in \\A\\B is \\A\\x.mp3",
       {{u"\\A\\B\\list.m3u", "..\\x.mp3\n"}}, u"\\A\\B\\list.m3u", kAnsi, 0,
       "    0 \\A\\x.mp3 \"x.mp3\" -2 1\n  current -1, history, position 0\n"},
  });
}

// A line too long for the line buffer is passed over alone, with a note in the debug log that
// says where; every entry after it is still read.
TEST(PlaylistFileReader, ALongLineIsPassedOverAloneAndTheEntriesAfterItAreKept) {
  // Each case adds `note`, text that must appear somewhere in the device's debug log after the
  // load.
  const struct {
    const char* name;
    const char16_t* path;
    std::string text;
    const char* listing;
    const char* note;
  } cases[] = {
      {"M3U: a line of 1040 is skipped; one of 1039 that is no path is passed over",
       u"\\M\\list.m3u", "a.mp3\n" + std::string(1039, 'y') + "\nb.mp3\n" + std::string(1040, 'x') + "\nc.mp3\n",
       "    0 \\M\\a.mp3 \"a.mp3\" -2 1\n    1 \\M\\b.mp3 \"b.mp3\" -2 1\n    2 \\M\\c.mp3 \"c.mp3\" -2 1\n"
       "  current -1, history, position 0\n",
       "Playlist: line 4 (1040 characters) is skipped: a line holds at most 1039 in \\M\\list.m3u"},
      {"M3U: a long entry takes its #EXTINF along; a long comment does not",
       u"\\M\\long.m3u",
       "#EXTM3U\n#EXTINF:5,Lost\n" + std::string(5000, 'z') + "\nd.mp3\n#EXTINF:7,Kept\n#" + std::string(2000, 'c') +
           "\ne.mp3\n",
       "    0 \\M\\d.mp3 \"d.mp3\" -2 1\n    1 \\M\\e.mp3 \"Kept\" 7000 0\n  current -1, history, position 0\n",
       "Playlist: line 3 (5000 characters) is skipped"},
      {"PLS: a long title is skipped and the entries after it are read",
       u"\\M\\list.pls", "[playlist]\nFile1=a.mp3\nTitle1=" + std::string(3000, 't') + "\nFile2=b.mp3\nTitle2=B\n",
       "    0 \\M\\a.mp3 \"a.mp3\" -2 1\n    1 \\M\\b.mp3 \"B\" -2 1\n  current -1, history, position 0\n",
       "Playlist: line 3 (3007 characters) is skipped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderDevice device;
    device.Write(c.path, c.text);
    EXPECT_EQ(device.Playlist().LoadFile(c.path, nullptr), 0);
    EXPECT_EQ(device.Listing(), c.listing);
    // On failure the whole log is printed, so a wrong note can be seen next to the right one.
    EXPECT_NE(device.DebugLog().find(c.note), std::string::npos) << device.DebugLog();
  }
}

// The listing always prints names in UTF-8, so every case, whatever its source encoding, compares
// against the same Café bytes.
TEST(PlaylistFileReader, Encodings) {
  // The UTF-8 name with a newline, shared by several cases that differ only in mark, ending or
  // default.
  const std::string cafeUtf8 = "Caf\xC3\xA9.mp3\n";
  ExpectReads({
      {"UTF-16 with its byte-order mark, whatever the setting says",
       {{u"\\M\\list.m3u", Utf16Bom(u"\u00DCber \u0416.mp3\r\n\u266B.mp3")}}, u"\\M\\list.m3u", kUtf8, 0,
       "    0 \\M\\\xC3\x9C" "ber \xD0\x96.mp3 \"\xC3\x9C" "ber \xD0\x96.mp3\" -2 1\n"
       "    1 \\M\\\xE2\x99\xAB.mp3 \"\xE2\x99\xAB.mp3\" -2 1\n  current -1, history, position 0\n"},
      {"UTF-8 with its mark under a 1252 default", {{u"\\M\\list.m3u", "\xEF\xBB\xBF" + cafeUtf8}}, u"\\M\\list.m3u",
       k1252, 0, "    0 \\M\\Caf\xC3\xA9.mp3 \"Caf\xC3\xA9.mp3\" -2 1\n  current -1, history, position 0\n"},
      {".m3u8 without a mark is UTF-8 under a 1252 default", {{u"\\M\\list.m3u8", cafeUtf8}}, u"\\M\\list.m3u8", k1252,
       0, "    0 \\M\\Caf\xC3\xA9.mp3 \"Caf\xC3\xA9.mp3\" -2 1\n  current -1, history, position 0\n"},
      {"the same bytes as .m3u are well-formed UTF-8: read as UTF-8 under a 1252 default",
       {{u"\\M\\list.m3u", cafeUtf8}}, u"\\M\\list.m3u", k1252, 0,
       "    0 \\M\\Caf\xC3\xA9.mp3 \"Caf\xC3\xA9.mp3\" -2 1\n  current -1, history, position 0\n"},
      {"1252 bytes as .m3u and .pls are read in the default 1252",
       {{u"\\M\\list.m3u", "Caf\xE9.mp3\n"}, {u"\\M\\list.pls", "[playlist]\nFile1=Caf\xE9.mp3\n"}}, u"\\M\\list.m3u",
       k1252, 0, "    0 \\M\\Caf\xC3\xA9.mp3 \"Caf\xC3\xA9.mp3\" -2 1\n  current -1, history, position 0\n"},
      {"a UTF-8 default reads .m3u as UTF-8", {{u"\\M\\list.m3u", cafeUtf8}}, u"\\M\\list.m3u", kUtf8, 0,
       "    0 \\M\\Caf\xC3\xA9.mp3 \"Caf\xC3\xA9.mp3\" -2 1\n  current -1, history, position 0\n"},
      {"the program's .dat lists are PLS in UTF-8", {{u"\\M\\current.dat", "[playlist]\nFile1=" + cafeUtf8}},
       u"\\M\\current.dat", k1252, 0,
       "    0 \\M\\Caf\xC3\xA9.mp3 \"Caf\xC3\xA9.mp3\" -2 1\n  current -1, history, position 0\n"},
  });
}

// Here the endings (.txt, .cgi) say nothing about the layout, so the text decides. A blank line or
// an HTML break before "[playlist]" still makes it PLS. The -1 rows are documents this call turns
// away, with the listing left empty.
TEST(PlaylistFileReader, LayoutByContentWhenNoEndingDecides) {
  ExpectReads({
      {"a text beginning \"[playlist]\" is PLS", {{u"\\M\\list.txt", " \r\n[playlist]\nFile1=a.mp3\nTitle1=A\n"}},
       u"\\M\\list.txt", kAnsi, 0, "    0 \\M\\a.mp3 \"A\" -2 1\n  current -1, history, position 0\n"},
      {"HTML breaks around a PLS", {{u"\\M\\get.cgi", "<br>\n[playlist]\nFile1=http://r/1\n"}}, u"\\M\\get.cgi", kAnsi,
       0, "    0 http://r/1 \"http://r/1\" -2 1\n  current -1, history, position 0\n"},
      {"anything else is M3U", {{u"\\M\\list.txt", "#EXTINF:5,Five\na.mp3\n"}}, u"\\M\\list.txt", kAnsi, 0,
       "    0 \\M\\a.mp3 \"Five\" 5000 0\n  current -1, history, position 0\n"},
      {"a document beginning with '<' needs a feed parser", {{u"\\M\\feed.xml", "  <rss><channel/></rss>"}},
       u"\\M\\feed.xml", kAnsi, -1, "  current -1, history, position 0\n"},
      {".pspl needs a feed parser", {{u"\\M\\smart.pspl", "<pspl version=\"1.0\"/>"}}, u"\\M\\smart.pspl", kAnsi, -1,
       "  current -1, history, position 0\n"},
  });
}

// Entries are matched whatever the case of their tag (<entry> and <Entry>). A ref outside any
// entry adds nothing.
TEST(PlaylistFileReader, AsxLines) {
  std::string oneLine = "<asx version=\"3.0\"><title>Five</title>";
  // Five entries on one line, each URL holding a bare '&' that must come through unescaped.
  for (int i = 1; i <= 5; ++i) oneLine += "<entry><ref href=\"http://h/" + std::to_string(i) + "?a=1&b=2\"/></entry>";
  oneLine += "</asx>";
  // In the second case missing.wma is not on the device, so there.wma is taken and later.wma
  // dropped. The next entry yields both URLs and the UNC path, but not later.wma.
  ExpectReads({
      {"an ASX on one line is split into lines; bare '&' stay in the URLs", {{u"\\M\\list.asx", oneLine}},
       u"\\M\\list.asx", kAnsi, 0,
       "    0 http://h/1?a=1&b=2 \"http://h/1?a=1&b=2\" -2 1\n    1 http://h/2?a=1&b=2 \"http://h/2?a=1&b=2\" -2 1\n"
       "    2 http://h/3?a=1&b=2 \"http://h/3?a=1&b=2\" -2 1\n    3 http://h/4?a=1&b=2 \"http://h/4?a=1&b=2\" -2 1\n"
       "    4 http://h/5?a=1&b=2 \"http://h/5?a=1&b=2\" -2 1\n  current -1, history, position 0\n"},
      {"an entry takes its first local reference that exists, and every URL reference",
       {{u"\\M\\there.wma", "x"},
        {u"\\M\\later.wma", "x"},
        {u"\\M\\list.wmwebasx",
         "<asx version=\"3.0\">\r\n<ref href=\"http://before/entry\"/>\r\n<entry>\r\n<ref href=\"missing.wma\"/>\r\n"
         "<ref href=\"there.wma\"/>\r\n<ref href=\"later.wma\"/>\r\n</entry>\r\n<Entry>\r\n<ref href=\"http://h/1\"/>\r\n"
         "<ref href=\"http://h/2\"/>\r\n<ref href=\"\\\\server\\share\\x.wma\"/>\r\n<ref href=\"later.wma\"/>\r\n"
         "</entry>\r\n</asx>\r\n"}},
       u"\\M\\list.wmwebasx", kAnsi, 0,
       "    0 \\M\\there.wma \"there.wma\" -2 1\n    1 http://h/1 \"http://h/1\" -2 1\n"
       "    2 http://h/2 \"http://h/2\" -2 1\n"
       "    3 \\\\server\\share\\x.wma \"x.wma\" -2 1\n  current -1, history, position 0\n"},
      {"<Param Name=\"Encoding\" Value=\"UTF-8\"> reads the ASX as UTF-8 under a 1252 default",
       {{u"\\M\\list.asx",
         "<asx>\n<param name=\"encoding\" value=\"utf-8\"/>\n<entry>\n<ref href=\"http://h/Caf\xC3\xA9\"/>\n</entry>\n"
         "</asx>\n"}},
       u"\\M\\list.asx", k1252, 0, "    0 http://h/Caf\xC3\xA9 \"http://h/Caf\xC3\xA9\" -2 1\n  current -1, history, position 0\n"},
  });
}

TEST(PlaylistFileReader, PltRecords) {
  // The cut-short case keeps 54 bytes of header and count, 524 for the first record and 13 for the
  // second. That is six whole characters, "\bbbbb", plus a lone byte that is dropped.
  ExpectReads({
      {"records in order, a relative one joining the folder",
       {{u"\\M\\list.plt", Plt(2, {u"\\Music\\a.mp3", u"b.mp3"})}}, u"\\M\\list.plt", kAnsi, 0,
       "    0 \\Music\\a.mp3 \"a.mp3\" -2 1\n    1 \\M\\b.mp3 \"b.mp3\" -2 1\n  current -1, history, position 0\n"},
      {"a count of 3 over two records gives two entries",
       {{u"\\M\\list.plt", Plt(3, {u"\\a.mp3", u"\\b.mp3"})}}, u"\\M\\list.plt", kAnsi, 0,
       "    0 \\a.mp3 \"a.mp3\" -2 1\n    1 \\b.mp3 \"b.mp3\" -2 1\n  current -1, history, position 0\n"},
      {"a last record cut short keeps what it has",
       {{u"\\M\\list.plt", Plt(2, {u"\\a.mp3", u"\\bbbbbbb.mp3"}).substr(0, 54 + 524 + 2 * 6 + 1)}},
       u"\\M\\list.plt", kAnsi, 0,
       "    0 \\a.mp3 \"a.mp3\" -2 1\n    1 \\bbbbb \"bbbbb\" -2 1\n  current -1, history, position 0\n"},
      {"a count of 0 gives nothing", {{u"\\M\\list.plt", Plt(0, {u"\\a.mp3"})}}, u"\\M\\list.plt", kAnsi, -1,
       "  current -1, history, position 0\n"},
      {"a file without the header is no PLT", {{u"\\M\\list.plt", "\\a.mp3\r\n\\b.mp3"}}, u"\\M\\list.plt", kAnsi, -1,
       "  current -1, history, position 0\n"},
      {"a PLT is read as bytes even where the default page cannot decode it",
       {{u"\\M\\list.plt", Plt(1, {u"\\a.mp3"})}}, u"\\M\\list.plt", 50000, 0,
       "    0 \\a.mp3 \"a.mp3\" -2 1\n  current -1, history, position 0\n"},
  });
}

// A stream path is added as it stands. A folder adds only its own media files, sorted by name:
// Sub\c.mp3 and notes.txt are left out. The remaining rows each return -1 and add nothing.
TEST(PlaylistFileReader, WhatIsNoFileToRead) {
  ExpectReads({
      {"a stream path is one entry", {}, u"MMS://host/live", kAnsi, 0,
       "    0 MMS://host/live \"MMS://host/live\" -2 1\n  current -1, history, position 0\n"},
      {"a folder adds its media files",
       {{u"\\Music\\b.mp3", "x"}, {u"\\Music\\a.ogg", "x"}, {u"\\Music\\notes.txt", "x"}, {u"\\Music\\Sub\\c.mp3", "x"}},
       u"\\Music", kAnsi, 0,
       "    0 \\Music\\a.ogg \"a.ogg\" -2 1\n    1 \\Music\\b.mp3 \"b.mp3\" -2 1\n  current -1, history, position 0\n"},
      {"a path shorter than 6 characters", {{u"\\a.m3", "a.mp3\n"}}, u"\\a.m3", kAnsi, -1,
       "  current -1, history, position 0\n"},
      {"a missing file", {}, u"\\M\\missing.m3u", kAnsi, -1, "  current -1, history, position 0\n"},
      {"a file of one byte cannot be read as text", {{u"\\M\\list.m3u", "a"}}, u"\\M\\list.m3u", kAnsi, -1,
       "  current -1, history, position 0\n"},
      {"a list of comments gives nothing", {{u"\\M\\list.m3u", "#EXTM3U\r\n# nothing here\r\n\r\n"}}, u"\\M\\list.m3u",
       kAnsi, -1, "  current -1, history, position 0\n"},
  });
}

// LoadFile appends after an existing entry and returns the index of the first entry it read: 1
// here, with old.mp3 at 0.
TEST(PlaylistFileReader, TheIndexOfTheFirstEntryReadAndOneBatchForTheViews) {
  ReaderDevice device;
  device.Write(u"\\M\\list.pls", "[playlist]\nFile1=a.mp3\nTitle1=A\nFile2=b.mp3\nLength2=3\n");
  device.Playlist().InsertItem(u"\\M\\old.mp3", -1, nullptr, -2);
  device.Playlist().SetCurrentIndex(0);
  // The view is added after the insert and SetCurrentIndex, so the trace below holds only what
  // LoadFile sends.
  device.AddView();
  EXPECT_EQ(device.Playlist().LoadFile(u"\\M\\list.pls", nullptr), 1);
  // The insertions reach the views when the batch ends, each entry complete by then.
  EXPECT_EQ(device.TakeTrace(),
            "  1: PLM_BATCH 0 0\n"
            "  1: PLM_ITEMCHANGED 1 1\n"
            "  1: PLM_ITEMCHANGED 2 2\n"
            "  1: PLM_CURRENT 0 0\n"
            "  1: PLM_BATCH 1 0\n");
  // The "*" marks the current entry. It stays on old.mp3 because loading appends without changing
  // the current index.
  EXPECT_EQ(device.Listing(),
            "  * 0 \\M\\old.mp3 \"old.mp3\" -2 1\n    1 \\M\\a.mp3 \"A\" -2 1\n    2 \\M\\b.mp3 \"b.mp3\" 3000 1\n"
            "  current 0, history, position 0\n");

  // A file that cannot be read still opens and closes its batch, and changes nothing.
  EXPECT_EQ(device.Playlist().LoadFile(u"\\M\\missing.pls", nullptr), -1);
  // PLM_BATCH 0 opens a batch and PLM_BATCH 1 closes it. A failed read sends only that pair.
  EXPECT_EQ(device.TakeTrace(), "  1: PLM_BATCH 0 0\n  1: PLM_BATCH 1 0\n");
  // Still the three entries from the first load; the failed read added none.
  EXPECT_EQ(device.Playlist().GetCount(), 3);
}

}  // namespace
}  // namespace zb::testing
