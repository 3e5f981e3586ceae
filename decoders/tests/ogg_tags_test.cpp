// Titles and tags of Ogg files: GetFileInfo's "Artist - Title" (from a cleared buffer, each part
// cut to 127 characters, never past MAX_PATH), the playing file's title, and the Vorbis-comment
// reader: its results, stream information equal to a whole open's, the table's order, cover art
// stored as exactly the bytes decoded, and unhandled comments when the setting asks for them.
#include <tremor/ivorbisfile.h>

#include <cstdio>
#include <cstring>

#include "decoder_test_support.h"
#include "file_source.h"
#include "item_text.h"
#include "mp3_test_support.h"
#include "ogg_comments.h"
#include "ogg_decoder.h"
#include "ogg_test_support.h"

// IDs of the stream-information tags, built with TAG_ID from a number and the integer type; the
// IDs after them are given as raw values.
#define TAG_LENGTH_ID TAG_ID(1004, TAG_TYPE_INT)
#define TAG_BIT_RATE_ID TAG_ID(1005, TAG_TYPE_INT)
#define TAG_SAMPLE_RATE_ID TAG_ID(1008, TAG_TYPE_INT)
#define TAG_CHANNELS_ID TAG_ID(1009, TAG_TYPE_INT)
#define TAG_BITS_ID TAG_ID(1010, TAG_TYPE_INT)
#define TAG_IS_VBR_ID TAG_ID(1011, TAG_TYPE_INT)
#define TAG_ALBUM_ARTIST_ID 0x00010008u
#define TAG_TRACK_ID 0x000203E9u
#define TAG_TRACK_GAIN_ID 0x00032712u
#define TAG_ARTWORK_TYPE_ID 0x80021B5Cu
#define TAG_ARTWORK_MIME_ID 0x80011B5Au
#define TAG_UNHANDLED_NAME_ID 0x80014A39u
#define TAG_UNHANDLED_DATA_ID 0x80054A3Bu

namespace {

using namespace zbtest;

// Each test gets a fresh file source, released in TearDown, and an initialised module.
class OggTagsTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    source_ = MakeFileSource();
    OggDecoder.Init();
  }
  void TearDown() override {
    source_.Release(&source_);
    DeviceTest::TearDown();
  }
  InputSource source_;
};

// Joins times copies of piece; a count of 0 gives an empty string.
std::u16string Repeat(const std::u16string& piece, size_t times) {
  std::u16string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Asks for the size first with a null buffer, then reads into a buffer of that size; a failure of
// either call gives an empty vector, as does an instance of size 0.
std::vector<BYTE> Instance(IMediaItem* item, DWORD id, DWORD instance) {
  DWORD size = 0;
  if (FAILED(item->GetInstance(id, instance, nullptr, &size))) return {};
  std::vector<BYTE> bytes(size);
  if (FAILED(item->GetInstance(id, instance, bytes.data(), &size))) return {};
  return bytes;
}

std::u16string InstanceText(IMediaItem* item, DWORD id, DWORD instance) {
  const std::vector<BYTE> bytes = Instance(item, id, instance);
  if (bytes.size() < 2) return u"<none>";
  return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()));
}

// Each case gives the expected title and length; the buffer holds 400 characters so any write past
// MAX_PATH can be seen.
TEST_F(OggTagsTest, TitlesAreArtistAndTitleFromACleanBufferElseTheFileName) {
  const struct {
    const char* name;
    std::u16string shown;
    int lengthMs;
  } kCases[] = {
      {"tagged", u"Zoë & the Ångströms - Über den Wolken ☁", 1000},
      {"empty_artist", u"Unknown Artist - Only a title", 500},
      {"title_only", u"Just the title", 500},  // nothing of what the buffer held before
      {"both_empty", u"both_empty", 500},
      {"no_comments", u"no_comments", 500},
      {"long_names", Repeat(u"Ä", 127) + u" - " + Repeat(u"t", 126), 500},  // no half of the emoji
  };
  // For long_names the title shown is 127 + 3 + 126 = 256 characters, inside MAX_PATH's 260.
  for (const auto& c : kCases) {
    const std::u16string path = PutOggFixture(device_, c.name);
    WCHAR title[400];
    // Filling with 'x' shows both whether the title starts from a cleared buffer and whether
    // anything lands past MAX_PATH.
    std::fill(title, title + 400, u'x');
    int length = -1;
    OggDecoder.GetFileInfo(&source_, path.c_str(), title, &length);
    EXPECT_EQ(std::u16string(title), c.shown) << c.name;
    EXPECT_EQ(length, c.lengthMs) << c.name;
    // Characters from MAX_PATH up to index 399 must still be 'x'.
    EXPECT_TRUE(std::all_of(title + MAX_PATH, title + 400, [](WCHAR w) { return w == u'x'; }))
        << c.name << ": written past MAX_PATH characters";
  }
  // A zero-byte file and a missing one fall back to the name: the path without its leading
  // backslash and its 4-character extension, so "\empty.ogg" of 10 characters gives the 5 from
  // index 1, "empty". A null length pointer is accepted.
  WriteHostFile(device_.Host("empty.ogg"), {});
  for (const char16_t* path : {u"\\empty.ogg", u"\\missing.ogg"}) {
    WCHAR title[MAX_PATH] = u"unchanged";
    OggDecoder.GetFileInfo(&source_, path, title, nullptr);
    EXPECT_EQ(std::u16string(title), std::u16string(path + 1, std::u16string_view(path).size() - 5));
  }
}

// A null source with an empty path asks for the playing file's title and length; once stopped, a
// null path leaves the length as it was.
TEST_F(OggTagsTest, AnEmptyPathAsksThePlayingFile) {
  const std::u16string path = PutOggFixture(device_, "tagged");
  BoundDecoder bound(OggDecoder, &source_);
  // Room 0 keeps the play open while its title is asked for.
  bound.output().room = 0;
  ASSERT_EQ(OggDecoder.Play(path.c_str()), 0);
  WCHAR title[MAX_PATH] = u"unchanged";
  int length = -1;
  OggDecoder.GetFileInfo(nullptr, u"", title, &length);
  EXPECT_EQ(std::u16string(title), u"Zoë & the Ångströms - Über den Wolken ☁");
  EXPECT_EQ(length, 1000);
  OggDecoder.Stop();
  length = -1;
  OggDecoder.GetFileInfo(nullptr, nullptr, title, &length);
  EXPECT_EQ(length, -1) << "nothing plays";
}

// A null source, a null or empty path, a null item, and a missing, empty or non-Vorbis file all
// give E_FAIL.
TEST_F(OggTagsTest, TheReaderRefusesWhatItCannotReadAndSkipsStreams) {
  const std::u16string path = PutOggFixture(device_, "tagged");
  PutOggFixture(device_, "no_vorbis");
  WriteHostFile(device_.Host("empty.ogg"), {});
  ItemHolder item;
  const LONG kFail = static_cast<LONG>(E_FAIL);
  EXPECT_EQ(ReadVorbisComments(nullptr, path.c_str(), item), kFail);
  EXPECT_EQ(ReadVorbisComments(&source_, nullptr, item), kFail);
  EXPECT_EQ(ReadVorbisComments(&source_, u"", item), kFail);
  EXPECT_EQ(ReadVorbisComments(&source_, path.c_str(), nullptr), kFail);
  for (const char16_t* bad : {u"\\missing.ogg", u"\\empty.ogg", u"\\no_vorbis.ogg"})
    EXPECT_EQ(ReadVorbisComments(&source_, bad, item), kFail) << Narrow(bad);
  // A source that cannot seek is not read at all: the reader returns 0 and the item gets no tag.
  InputSource stream = NotSeekable(source_);
  EXPECT_EQ(ReadVorbisComments(&stream, path.c_str(), item), 0);
  DWORD count = 99;
  item->GetTagCount(&count);
  EXPECT_EQ(count, 0u) << "nothing read of a stream";
}

TEST_F(OggTagsTest, TheNamedCommentsLandInTheirTagsInTheTablesOrder) {
  const std::u16string path = PutOggFixture(device_, "tagged");
  ItemHolder item;
  EXPECT_EQ(ReadVorbisComments(&source_, path.c_str(), item), 0);
  EXPECT_EQ(StringTag(item, TAG_ALBUM_ARTIST_ID), u"The Orchestra") << "the later name in the table wins";
  EXPECT_EQ(IntTag(item, TAG_TRACK_ID), 7);
  float gain = 0;
  // The track gain is stored as a float and read back with GetFloat.
  EXPECT_EQ(item->GetFloat(TAG_TRACK_GAIN_ID, &gain), S_OK);
  EXPECT_FLOAT_EQ(gain, -6.48f);
  EXPECT_EQ(IntTag(item, TAG_LENGTH_ID), 1000);
  EXPECT_EQ(IntTag(item, TAG_SAMPLE_RATE_ID), 44100);
  EXPECT_EQ(IntTag(item, TAG_CHANNELS_ID), 2);
  EXPECT_EQ(IntTag(item, TAG_BITS_ID), 16);
  // Only the bit rate is checked as a floor; the other stream values are checked exactly.
  EXPECT_GT(IntTag(item, TAG_BIT_RATE_ID), 50000);
  EXPECT_EQ(IntTag(item, TAG_IS_VBR_ID), 1);
  EXPECT_EQ(Instance(item, TAG_UNHANDLED_NAME_ID, 0).size(), 0u) << "unhandled tags are off by default";
}

TEST_F(OggTagsTest, CoverArtIsStoredAsExactlyTheBytesDecoded) {
  const std::u16string path = PutOggFixture(device_, "two_covers");
  ItemHolder item;
  EXPECT_EQ(ReadVorbisComments(&source_, path.c_str(), item), 0);
  // Two pictures are kept in file order, with types 3 and 4 and one MIME text each.
  EXPECT_EQ(IntInstances(item, TAG_ARTWORK_TYPE_ID), (std::vector<DWORD>{3, 4}));
  EXPECT_EQ(InstanceText(item, TAG_ARTWORK_MIME_ID, 0), u"image/png");
  EXPECT_EQ(InstanceText(item, TAG_ARTWORK_MIME_ID, 1), u"image/jpeg");
  const std::vector<BYTE> png = Instance(item, TAG_ARTWORK_DATA, 0), jpeg = Instance(item, TAG_ARTWORK_DATA, 1);
  ASSERT_EQ(png.size(), 70u) << "the decoded picture, not Base64's size bound";
  // The PNG starts with its 8-byte signature, and the JPEG's bytes must match exactly.
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  const std::string tiny = "\xff\xd8\xff\xe0tiny";
  EXPECT_EQ(std::string(jpeg.begin(), jpeg.end()), tiny);
}

// With no comments the reader returns 1, not 0, yet the item still gets length, channels, rate and
// bits; IntTag's -99999 means absent, so a bit rate is set and no VBR flag is.
TEST_F(OggTagsTest, AFileWithoutCommentsGivesItsStreamInformationAndOne) {
  const std::u16string path = PutOggFixture(device_, "no_comments");
  ItemHolder item;
  EXPECT_EQ(ReadVorbisComments(&source_, path.c_str(), item), 1);
  EXPECT_EQ(IntTag(item, TAG_LENGTH_ID), 500);
  EXPECT_EQ(IntTag(item, TAG_CHANNELS_ID), 1);
  EXPECT_EQ(IntTag(item, TAG_SAMPLE_RATE_ID), 44100);
  EXPECT_EQ(IntTag(item, TAG_BITS_ID), 16);
  EXPECT_NE(IntTag(item, TAG_BIT_RATE_ID), -99999);
  EXPECT_EQ(IntTag(item, TAG_IS_VBR_ID), -99999);
}

// The reader sets up no decoder of its own, yet tells what Tremor's whole open of the file tells:
// the length and the bit rate over every link, the first link's format.
TEST_F(OggTagsTest, StreamInformationIsWhatAWholeOpenOfTheFileGives) {
  // Each fixture is also opened whole with Tremor; -1 asks ov_time_total and ov_bitrate for the
  // whole file across its links, and ov_info for the current link.
  for (const char* name : {"s44k_q3", "m8k_q0", "s48k_q8", "m16k_qm1", "chain_alike", "chain_formats", "chain_wide",
                           "no_comments", "tagged"}) {
    SCOPED_TRACE(name);
    OggVorbis_File whole;
    FILE* fixture = std::fopen(OggFixturePath(name).c_str(), "rb");
    ASSERT_NE(fixture, nullptr);
    ASSERT_EQ(ov_open(fixture, &whole, nullptr, 0), 0);  // ov_clear closes the file
    const long long lengthMs = ov_time_total(&whole, -1);
    const long bitrate = ov_bitrate(&whole, -1);
    const vorbis_info* info = ov_info(&whole, -1);
    ASSERT_NE(info, nullptr);
    const std::u16string path = PutOggFixture(device_, name);
    ItemHolder item;
    // Its return is not checked, since no_comments makes it return 1.
    ReadVorbisComments(&source_, path.c_str(), item);
    EXPECT_EQ(IntTag(item, TAG_LENGTH_ID), lengthMs);
    EXPECT_EQ(IntTag(item, TAG_BIT_RATE_ID), bitrate);
    EXPECT_EQ(IntTag(item, TAG_CHANNELS_ID), info->channels);
    EXPECT_EQ(IntTag(item, TAG_SAMPLE_RATE_ID), info->rate);
    int listedMs = -1;
    // With a null title, GetFileInfo gives only the length, which must equal the same total.
    OggDecoder.GetFileInfo(&source_, path.c_str(), nullptr, &listedMs);
    EXPECT_EQ(listedMs, lengthMs);
    ov_clear(&whole);
  }
}

TEST_F(OggTagsTest, OtherCommentsBecomeUnhandledTagsWhenTheSettingAsks) {
  // The setting is turned on before the read.
  Settings().processUnhandledTags = 1;
  const std::u16string path = PutOggFixture(device_, "tagged");
  ItemHolder item;
  EXPECT_EQ(ReadVorbisComments(&source_, path.c_str(), item), 0);
  std::vector<std::u16string> names;
  for (DWORD i = 0; InstanceText(item, TAG_UNHANDLED_NAME_ID, i) != u"<none>"; ++i)
    names.push_back(InstanceText(item, TAG_UNHANDLED_NAME_ID, i));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"METADATA_BLOCK_PICTURE", u"MOOD"}));
  // Instance 1 is MOOD's; its data is the text with its terminating zero, 5 bytes in all.
  const std::vector<BYTE> mood = Instance(item, TAG_UNHANDLED_DATA_ID, 1);
  EXPECT_EQ(std::string(mood.begin(), mood.end()), std::string("calm", 5)) << "the bytes with their zero";
  // COVERART is handled as artwork, so only one picture is listed.
  EXPECT_EQ(IntInstances(item, TAG_ARTWORK_TYPE_ID), (std::vector<DWORD>{3})) << "COVERART is handled, not kept";
}

// A hostile stream of thousands of comments: each kind keeps a bounded share, in order, and the
// read costs what the list holds, not its square.
TEST_F(OggTagsTest, ThousandsOfOtherCommentsAndPicturesKeepABoundedShareInOrder) {
  Settings().processUnhandledTags = 1;
  std::vector<std::string> lines;
  // 5000 rounds of three comments, 15000 lines in all, with the kinds taking turns.
  for (int i = 0; i < 5000; ++i) {
    lines.push_back("MOOD=" + std::to_string(i));
    lines.push_back("COVERARTMIME=image/png");
    lines.push_back("COVERART=AAEC");
  }
  std::vector<char*> texts;
  std::vector<int> lengths;
  for (std::string& line : lines) {
    texts.push_back(line.data());
    lengths.push_back(static_cast<int>(line.size()));
  }
  // A Tremor comment list built in place from pointers into the strings, their lengths, the count
  // and no vendor; lines, texts and lengths must outlive the read.
  vorbis_comment comments{texts.data(), lengths.data(), static_cast<int>(lines.size()), nullptr};
  ItemHolder item;
  ReadVorbisCommentList(&comments, item);
  // Each kind keeps its first 1024 entries in order: index 1023 holds MOOD's "1023" with its zero,
  // and index 1024 does not exist.
  EXPECT_EQ(InstanceText(item, TAG_UNHANDLED_NAME_ID, 0), u"MOOD");
  const std::vector<BYTE> last = Instance(item, TAG_UNHANDLED_DATA_ID, 1023);
  EXPECT_EQ(std::string(last.begin(), last.end()), std::string("1023", 5));
  EXPECT_EQ(InstanceText(item, TAG_UNHANDLED_NAME_ID, 1024), u"<none>");
  EXPECT_EQ(IntInstances(item, TAG_ARTWORK_TYPE_ID).size(), 1024u);
  EXPECT_EQ(InstanceText(item, TAG_ARTWORK_MIME_ID, 1023), u"image/png");
  EXPECT_EQ(InstanceText(item, TAG_ARTWORK_MIME_ID, 1024), u"<none>");
  // AAEC is the Base64 text of the three bytes 0, 1, 2.
  EXPECT_EQ(Instance(item, TAG_ARTWORK_DATA, 1023), (std::vector<BYTE>{0, 1, 2}));
}

}  // namespace
