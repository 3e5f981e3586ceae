// The playlist writer's layouts byte for byte: relative entries, lengths in whole seconds, the
// M3U info lines, ASX escaping, the PLT image, names it refuses or extends, the encodings, and a
// failed write that leaves the earlier file whole.
#include <string>
#include <vector>

#include "playlist_file_writer.h"
#include "product_device.h"
#include "reader_device.h"

namespace zb::testing {
namespace {

// Four entries, each taking a different branch of the writers: a path under \Music with a title
// and 200500 ms, a path outside \Music with an empty title and a length of -1, a URL carrying &
// and quotes with a length of -2, and a bare path with neither title nor length.
const std::vector<PlaylistItem> kEntries = {
    PlaylistItem(u"\\Music\\A\\x.mp3", u"Ex", 200500),
    PlaylistItem(u"\\Other\\y.mp3", u"", -1),
    PlaylistItem(u"http://r/s?a=1&b=\"2\"", u"Radio", -2),
    PlaylistItem(u"\\Music\\z.mp3"),
};

// A null text means only the write's success and the file's name are checked, not its bytes.
struct TextCase {
  const char16_t* path;
  const char* text;
};

TEST(PlaylistFileWriter, TextLayoutsByEnding) {
  ReaderDevice device(-2);
  CreateDirectoryW(u"\\Music", nullptr);
  const TextCase cases[] = {
      {u"\\Music\\list.pls",
       "[playlist]\r\nFile1=A\\x.mp3\r\nTitle1=Ex\r\nLength1=200\r\nFile2=\\Other\\y.mp3\r\nLength2=-1\r\n"
       "File3=http://r/s?a=1&b=\"2\"\r\nTitle3=Radio\r\nFile4=z.mp3\r\nNumberOfEntries=4\r\nVersion=2\r\n"},
      {u"\\Music\\LIST.M3U",
       "#EXTM3U\r\n#EXTINF:200,Ex\r\nA\\x.mp3\r\n#EXTINF:-1,\r\n\\Other\\y.mp3\r\n#EXTINF:Radio\r\n"
       "http://r/s?a=1&b=\"2\"\r\nz.mp3\r\n"},
      {u"\\Music\\list.lst", "A\\x.mp3\r\n\\Other\\y.mp3\r\nhttp://r/s?a=1&b=\"2\"\r\nz.mp3\r\n"},
      {u"\\Music\\Sub\\list.asx",
       "<ASX VERSION=\"3.0\">\r\n<Param Name=\"encoding\" Value=\"UTF-8\"/>\r\n\r\n"
       "<ENTRY><REF HREF=\"..\\A\\x.mp3\" /></ENTRY>\r\n<ENTRY><REF HREF=\"..\\..\\Other\\y.mp3\" /></ENTRY>\r\n"
       "<ENTRY><REF HREF=\"http://r/s?a=1&amp;b=&quot;2&quot;\" /></ENTRY>\r\n"
       "<ENTRY><REF HREF=\"..\\z.mp3\" /></ENTRY>\r\n</ASX>\r\n"},
      {u"\\Music\\list.txt", nullptr},  // written as list.txt.m3u
  };
  // The ASX case writes into \Music\Sub, so the folder must exist before the loop.
  CreateDirectoryW(u"\\Music\\Sub", nullptr);
  for (const TextCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    EXPECT_EQ(WritePlaylistFile(c.path, kEntries), 1);
    if (c.text) {
      EXPECT_EQ(ReadDeviceText(c.path), c.text);
    }
  }
  // A .txt name is written as the same name plus .m3u, with M3U content. LIST.M3U was written in
  // capitals but is read back here in lower case.
  EXPECT_EQ(ReadDeviceText(u"\\Music\\list.txt.m3u"), ReadDeviceText(u"\\Music\\list.m3u"));
  // No file is left under the name that was asked for.
  EXPECT_EQ(GetFileAttributesW(u"\\Music\\list.txt"), INVALID_FILE_ATTRIBUTES);
}

TEST(PlaylistFileWriter, LinesInTitlesAndPathsCannotStartAnotherEntry) {
  ReaderDevice device;
  const std::vector<PlaylistItem> entries = {PlaylistItem(u"\\a.mp3", u"One\r\nFile2=\\evil.mp3", 5000)};
  ASSERT_EQ(WritePlaylistFile(u"\\list.pls", entries), 1);
  // CR and LF each become a space, so the injected File2 line stays inside Title1. The 5000 ms
  // length becomes Length1=5.
  EXPECT_EQ(ReadDeviceText(u"\\list.pls"), "[playlist]\r\nFile1=a.mp3\r\nTitle1=One  File2=\\evil.mp3\r\nLength1=5\r\n"
                                              "NumberOfEntries=1\r\nVersion=2\r\n");
  CPlaylist back(nullptr);
  back.LoadFile(u"\\list.pls", nullptr);
  EXPECT_EQ(back.GetCount(), 1);
}

TEST(PlaylistFileWriter, EncodingsByEndingAndSetting) {
  const std::vector<PlaylistItem> entries = {PlaylistItem(u"\\Caf\u00E9 \u266B.mp3")};
  {
    ReaderDevice device(-1);  // 1252 has no eighth note: UTF-16 with its mark keeps it, and ends with the last line
    ASSERT_EQ(WritePlaylistFile(u"\\list.m3u", entries), 1);
    // An .m3u whose entry does not fit the code page is written as UTF-16 with its byte-order
    // mark.
    EXPECT_EQ(ReadDeviceText(u"\\list.m3u"), Utf16Bom(u"#EXTM3U\r\nCaf\u00E9 \u266B.mp3\r\n"));
    ASSERT_EQ(WritePlaylistFile(u"\\list.m3u8", entries), 1);
    // .m3u8 is written as UTF-8 with no mark, whatever the entries hold.
    EXPECT_EQ(ReadDeviceText(u"\\list.m3u8"), "#EXTM3U\r\nCaf\xC3\xA9 \xE2\x99\xAB.mp3\r\n");
    ASSERT_EQ(WritePlaylistFile(u"\\state.dat", entries), 1);
    // state.dat keeps its name and gets the PLS layout in UTF-8.
    EXPECT_EQ(ReadDeviceText(u"\\state.dat"), "[playlist]\r\nFile1=Caf\xC3\xA9 \xE2\x99\xAB.mp3\r\nNumberOfEntries=1\r\nVersion=2\r\n");
  }
  {
    ReaderDevice device(-1);  // what 1252 holds is written in 1252
    ASSERT_EQ(WritePlaylistFile(u"\\list.lst", std::vector<PlaylistItem>{PlaylistItem(u"\\Caf\u00E9.mp3")}), 1);
    // É is the single byte E9, with no mark.
    EXPECT_EQ(ReadDeviceText(u"\\list.lst"), "Caf\xE9.mp3\r\n");
  }
}

TEST(PlaylistFileWriter, PltImage) {
  ReaderDevice device;
  std::vector<PlaylistItem> entries = {PlaylistItem(u"\\a.mp3"), PlaylistItem(u"\\b.mp3"), PlaylistItem(u"\\c.mp3")};
  ASSERT_EQ(WritePlaylistFile(u"\\list.plt", entries), 1);
  const std::string image = ReadDeviceText(u"\\list.plt");
  // The expected size is 1626 = 50 + 4 + 3 × 524. That is the 25-character UTF-16 header without
  // its mark, then a 4-byte little-endian count, then one 524-byte record per entry. The second
  // record starts at 54 + 524 and holds the path, its terminating NUL, and zero padding.
  ASSERT_EQ(image.size(), 1626u);
  EXPECT_EQ(image.substr(0, 50), Utf16Bom(u"withMP3 Playlist File 1.1").substr(2));
  EXPECT_EQ(image.substr(50, 4), std::string("\x03\0\0\0", 4));
  EXPECT_EQ(image.substr(54 + 524, 14), Utf16Bom(u"\\b.mp3").substr(2) + std::string(2, '\0'));
  // A path that fills its record is left out, not cut into the name of another file.
  entries.insert(entries.begin() + 1, PlaylistItem((u"\\" + std::u16string(261, u'x')).c_str()));
  // The inserted path is 262 characters and leaves no room for a NUL, so it is dropped. The reload
  // then shows three entries, with b.mp3 still at index 1.
  ASSERT_EQ(WritePlaylistFile(u"\\list.plt", entries), 1);
  CPlaylist back(nullptr);
  back.LoadFile(u"\\list.plt", nullptr);
  ASSERT_EQ(back.GetCount(), 3);
  EXPECT_EQ(back.GetItemPath(1), u"\\b.mp3");
}

TEST(PlaylistFileWriter, RefusedNames) {
  ReaderDevice device;
  // Names ending in .p or .PSPL, the empty name and null are all refused: the write returns 0 and
  // IsWritablePlaylistName agrees.
  for (const char16_t* name : {u"\\x.p", u"\\Smart.PSPL", u"", static_cast<const char16_t*>(nullptr)}) {
    EXPECT_EQ(WritePlaylistFile(name, kEntries), 0);
    EXPECT_FALSE(IsWritablePlaylistName(name));
  }
  // A refused name creates nothing on the device.
  EXPECT_EQ(GetFileAttributesW(u"\\Smart.PSPL"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(WrittenPlaylistName(u"\\a.wmwebasx"), u"\\a.wmwebasx");
  EXPECT_EQ(WrittenPlaylistName(u".wmwebasx"), u".wmwebasx.m3u");  // too short to be one
}

TEST(PlaylistFileWriter, AFailedWriteKeepsTheEarlierFileAndSaysSo) {
  ProductDevice device;
  ASSERT_EQ(WritePlaylistFile(u"\\list.pls", std::vector<PlaylistItem>{PlaylistItem(u"\\keep.mp3")}), 1);
  const std::string before = ReadDeviceText(u"\\list.pls");
  std::vector<PlaylistItem> many;
  for (int i = 0; i < 200; ++i) many.emplace_back((u"\\Music\\entry " + FromUtf8(std::to_string(i)) + u".mp3").c_str());
  for (const char16_t* name : {u"\\list.pls", u"\\list.plt"}) {
    SCOPED_TRACE(ToUtf8(name));
    if (std::u16string(name).ends_with(u".plt")) {
      // This writes a one-entry PLT first, so the failed write below has an earlier file to keep.
      ASSERT_EQ(WritePlaylistFile(name, std::vector<PlaylistItem>{PlaylistItem(u"\\keep.mp3")}), 1);
    }
    const std::string earlier = ReadDeviceText(name);
    {
      // The limit holds only inside this block. Two hundred entries exceed 1000 bytes in both
      // layouts.
      FileSizeLimit limit(1000);
      EXPECT_EQ(WritePlaylistFile(name, many), 0);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    }
    // A failed write leaves the earlier file byte for byte as it was.
    EXPECT_EQ(ReadDeviceText(name), earlier);
  }
  // \keep.mp3 sits in the list's own root folder, so it is written as keep.mp3.
  EXPECT_EQ(before, "[playlist]\r\nFile1=keep.mp3\r\nNumberOfEntries=1\r\nVersion=2\r\n");
}

}  // namespace
}  // namespace zb::testing
