// Tags from paths: every row of the name table at formatting complexity 2, the lower
// complexities, which tags may be replaced, the name, time and size tags, and CheckItem.
#include "decoder_test_support.h"
#include "file_source.h"
#include "item_text.h"

namespace {

using namespace zbtest;
// Tag whose integer instances list, in the order written, which tags ReadInfo guessed from the
// path.
constexpr DWORD kDerived = 0x80027533u;

// One row of the name table: the path read, and the artist, album, title and track expected at
// complexity 2.
struct GuessRow {
  const char* row;  // the name-table row the case stands for
  const char16_t* path;
  const char16_t* artist;
  const char16_t* album;
  const char16_t* title;
  long track;  // -99999: none
};

// One case per rule, with smart formatting on and complexity 2. A file name split on " - " puts a
// leading number into the track: "\Music\Misc\05 - Band - Song" gives track 5, artist Band, title
// Song, and the folder Misc as album; a folder named "Artist - Album" gives both of those tags
// itself.
constexpr GuessRow kNameTable[] = {
    {"no separator", u"\\Artist\\Album\\Song.mp3", u"Artist", u"Album", u"Song", -99999},
    {"nothing after the first separator", u"\\Art\\Alb\\Song -.mp3", u"Art", u"Alb", u"Song -", -99999},
    {"no separator, folder album cut to its artist", u"\\Top\\Artist - Album\\Song.mp3", u"Top", u"Artist", u"Song", -99999},
    {"two parts, first a number, folder album", u"\\X\\Artist - Album\\07 Song.mp3", u"Artist", u"Album", u"Song", 7},
    {"two parts, first a number, no folder album", u"\\Artist\\Album\\03 - Song.mp3", u"Artist", u"Album", u"Song", 3},
    {"two parts, second a number", u"\\Artist\\Album\\Song - 04.mp3", u"Album", u"Album", u"Song", 4},
    {"two parts, no number, folder album", u"\\X\\Artist - Album\\Intro - Outro.mp3", u"Artist", u"Album", u"Intro - Outro", -99999},
    {"two parts, no number, no folder album", u"\\Music\\Misc\\Band - Song.mp3", u"Band", u"Misc", u"Song", -99999},
    {"three parts, first a number, no folder album", u"\\Music\\Misc\\05 - Band - Song.mp3", u"Band", u"Misc", u"Song", 5},
    {"three parts, first a number, folder album", u"\\X\\Artist - Album\\05 - Part - Two.mp3", u"Artist", u"Album", u"Part - Two", 5},
    {"three parts, second a number, no folder album", u"\\Music\\Misc\\Record - 06 - Song.mp3", u"Misc", u"Record", u"Song", 6},
    {"three parts, second a number, folder album", u"\\X\\Artist - Album\\Other - 06 - Song.mp3", u"Artist", u"Album", u"Song", 6},
    {"three parts, third a number with a further separator", u"\\Music\\Misc\\Band - Record - 09 - Song.mp3", u"Band", u"Record", u"Song", 9},
    {"three parts, third a number with a further dash", u"\\Music\\Misc\\Band-Record-09-Song.mp3", u"Band", u"Record", u"Song", 9},
    {"three parts, third a number, no further separator, folder album", u"\\X\\Artist - Album\\Part - One - 10.mp3", u"Artist", u"Artist", u"Part - One", 10},
    {"three parts, third a number, no further separator, no folder album", u"\\Music\\Misc\\Record - Song - 11.mp3", u"Misc", u"Record", u"Song", 11},
    {"three parts, no number, no folder album", u"\\Music\\Misc\\Band - Record - Song.mp3", u"Band", u"Record", u"Song", -99999},
    {"three parts, no number, folder album", u"\\X\\Artist - Album\\A - B - C.mp3", u"Artist", u"Album", u"A - B - C", -99999},
    {"a separator at the start counts as none", u"\\Artist\\Album\\-Song.mp3", u"Artist", u"Album", u"-Song", -99999},
    {"two separators never share a dash", u"\\A - B\\03 - - Title Title Mix.wma", u"A", u"B", u"- Title Title Mix", 3},
};

// Turns smart formatting on, replacing off and complexity 2 before each test; tests change these
// settings as they go.
class PathTagsTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Settings().formattingSmart = 1;
    Settings().formattingReplaceAny = 0;
    Settings().formattingComplexity = 2;
  }
  // Made when the fixture is constructed, before SetUp runs.
  InputSource source_ = MakeFileSource();

 public:
  // Public so that ExpectGuesses, a free function, can set the complexity.
  void Complexity(int c) { Settings().formattingComplexity = static_cast<DWORD>(c); }
};

TEST_F(PathTagsTest, EveryRowOfTheNameTable) {
  for (const GuessRow& row : kNameTable) {
    SCOPED_TRACE(row.row);
    ItemHolder item;
    // Each row is read into a fresh item, and ReadInfo must answer S_OK.
    ASSERT_EQ(source_.ReadInfo(&source_, row.path, item), S_OK);
    EXPECT_EQ(StringTag(item, TAG_ARTIST), row.artist);
    EXPECT_EQ(StringTag(item, TAG_ALBUM), row.album);
    EXPECT_EQ(StringTag(item, TAG_SONG_TITLE), row.title);
    EXPECT_EQ(IntTag(item, TAG_TRACK_NUMBER), row.track);
    // Guessed tags are listed as artist, title, album, with the track last and only when the row
    // found one.
    std::vector<DWORD> derived = {TAG_ARTIST, TAG_SONG_TITLE, TAG_ALBUM};
    if (row.track > 0) derived.push_back(TAG_TRACK_NUMBER);
    EXPECT_EQ(IntInstances(item, kDerived), derived);
  }
}

// A path read at a formatting complexity, and the artist, album and title it gives.
struct ComplexityCase {
  int complexity;
  const char16_t* path;
  const char16_t* artist;
  const char16_t* album;
  const char16_t* title;
};

void ExpectGuesses(PathTagsTest& test, InputSource& source, std::initializer_list<ComplexityCase> cases) {
  for (const ComplexityCase& c : cases) {
    SCOPED_TRACE(zbtest::Narrow(c.path) + " at " + std::to_string(c.complexity));
    test.Complexity(c.complexity);
    ItemHolder item;
    ASSERT_EQ(source.ReadInfo(&source, c.path, item), S_OK);
    EXPECT_EQ(StringTag(item, TAG_ARTIST), c.artist);
    EXPECT_EQ(StringTag(item, TAG_ALBUM), c.album);
    EXPECT_EQ(StringTag(item, TAG_SONG_TITLE), c.title);
  }
}

// Complexity 1 takes artist and album from the two folders and the whole file name as title; 0
// keeps only the title; -1 guesses nothing.
TEST_F(PathTagsTest, LowerComplexitiesUseLessOfTheNames) {
  ExpectGuesses(*this, source_,
                {{1, u"\\Artist\\Album\\Song.mp3", u"Artist", u"Album", u"Song"},
                 {0, u"\\Artist\\Album\\Song.mp3", u"<none>", u"<none>", u"Song"},
                 {-1, u"\\Artist\\Album\\Song.mp3", u"<none>", u"<none>", u"<none>"},
                 // No splitting below 2.
                 {1, u"\\X\\Artist - Album\\07 Song.mp3", u"X", u"Artist - Album", u"07 Song"}});
}

// A card's name and the device root say where a file is kept: they are never its artist or album.
TEST_F(PathTagsTest, StorageCardsAndTheRootAreNoArtistOrAlbum) {
  // A file in a folder under the card or straight under the root gets that folder as album and no
  // artist; a file directly in either gets only a title. At complexity 2 the name split still
  // gives Record and Song, and the card is still no artist.
  ExpectGuesses(*this, source_,
                {{1, u"\\Storage Card\\loose\\Song.mp3", u"<none>", u"loose", u"Song"},
                 {2, u"\\Storage Card\\loose\\Song.mp3", u"<none>", u"loose", u"Song"},
                 {1, u"\\Storage Card\\Song.mp3", u"<none>", u"<none>", u"Song"},
                 {1, u"\\storage card\\Artist\\Album\\Song.mp3", u"Artist", u"Album", u"Song"},
                 {1, u"\\loose\\Song.mp3", u"<none>", u"loose", u"Song"},
                 {1, u"\\Song.mp3", u"<none>", u"<none>", u"Song"},
                 {2, u"\\Storage Card\\Record - Song - 11.mp3", u"<none>", u"Record", u"Song"}});
}

TEST_F(PathTagsTest, ExistingTagsDecideWhatIsGuessed) {
  {  // Without replacing, an item that has any of the three gets no guess at all.
    ItemHolder item;
    item->SetString(TAG_ARTIST, u"Known");
    source_.ReadInfo(&source_, u"\\A\\B\\05 - Band - Song.mp3", item);
    EXPECT_EQ(StringTag(item, TAG_ARTIST), u"Known");
    EXPECT_EQ(StringTag(item, TAG_SONG_TITLE), u"<none>");
    EXPECT_TRUE(IntInstances(item, kDerived).empty());
  }
  Settings().formattingReplaceAny = 1;
  {  // Replacing: every guess is written and listed.
    ItemHolder item;
    item->SetString(TAG_ARTIST, u"Known");
    source_.ReadInfo(&source_, u"\\A\\B\\05 - Band - Song.mp3", item);
    EXPECT_EQ(StringTag(item, TAG_ARTIST), u"Band");
    EXPECT_EQ(StringTag(item, TAG_SONG_TITLE), u"Song");
    EXPECT_EQ(IntInstances(item, kDerived), (std::vector<DWORD>{TAG_ARTIST, TAG_SONG_TITLE, TAG_ALBUM, TAG_TRACK_NUMBER}));
  }
  {  // All three present: nothing to guess.
    ItemHolder item;
    for (DWORD id : {TAG_ARTIST, TAG_ALBUM, TAG_SONG_TITLE}) item->SetString(id, u"Known");
    source_.ReadInfo(&source_, u"\\A\\B\\05 - Band - Song.mp3", item);
    EXPECT_EQ(StringTag(item, TAG_ARTIST), u"Known");
    EXPECT_TRUE(IntInstances(item, kDerived).empty());
  }
  // With smart formatting off, nothing is guessed, not even the title.
  Settings().formattingSmart = 0;
  ItemHolder item;
  source_.ReadInfo(&source_, u"\\A\\B\\Song.mp3", item);
  EXPECT_EQ(StringTag(item, TAG_SONG_TITLE), u"<none>");
}

// A 1234-byte file with a dot inside its name: the name runs to the last dot, the extension has no
// dot, and the path stops before the last backslash.
TEST_F(PathTagsTest, NameTimeAndSizeTags) {
  WriteHostFile(device_.Host("Music/Band/Tune.Live.mp3"), RandomBytes(1234, 1));
  ItemHolder item;
  ASSERT_EQ(source_.ReadInfo(&source_, u"\\Music\\Band\\Tune.Live.mp3", item), S_OK);
  EXPECT_EQ(StringTag(item, TAG_FILE), u"\\Music\\Band\\Tune.Live.mp3");
  EXPECT_EQ(StringTag(item, TAG_FILE_PATH), u"\\Music\\Band");
  EXPECT_EQ(StringTag(item, TAG_FILE_NAME), u"Tune.Live");
  EXPECT_EQ(StringTag(item, TAG_FILE_EXTENSION), u"mp3");
  EXPECT_EQ(IntTag(item, TAG_SIZE), 1234);
  FILETIME written{};
  // The last-write time tag is set; a nonzero high word shows that a real time was stored.
  EXPECT_EQ(item->GetFileTime(TAG_ID(2008, TAG_TYPE_DATE), &written), S_OK);
  EXPECT_NE(written.dwHighDateTime, 0u);

  ItemHolder bare;
  source_.ReadInfo(&source_, u"\\NoExtension", bare);
  EXPECT_EQ(StringTag(bare, TAG_FILE_NAME), u"NoExtension");
  EXPECT_EQ(StringTag(bare, TAG_FILE_EXTENSION), u"<none>");
  EXPECT_EQ(IntTag(bare, TAG_SIZE), -99999);  // no such file: no size, no times

  ItemHolder share;
  // A network-share path still gives its name, but no size.
  source_.ReadInfo(&source_, u"\\\\server\\share\\Song.mp3", share);
  EXPECT_EQ(StringTag(share, TAG_FILE_NAME), u"Song");
  EXPECT_EQ(IntTag(share, TAG_SIZE), -99999);
}

// "/" between names is the device's "\\": a path written either way gives the same names, guesses,
// size and key.
TEST_F(PathTagsTest, SlashesGiveTheTagsOfBackslashes) {
  WriteHostFile(device_.Host("Music/Band/07 Tune.mp3"), RandomBytes(1234, 1));
  const DWORD tags[] = {TAG_FILE, TAG_FILE_PATH, TAG_FILE_NAME, TAG_FILE_EXTENSION, TAG_ARTIST, TAG_ALBUM, TAG_SONG_TITLE};
  ItemHolder expected;
  ASSERT_EQ(source_.ReadInfo(&source_, u"\\Music\\Band\\07 Tune.mp3", expected), S_OK);
  ASSERT_EQ(StringTag(expected, TAG_FILE_NAME), u"07 Tune");
  // Slashes at the start, in the middle or only before the name all give the backslash path's
  // tags, its size and track 7.
  for (const char16_t* path : {u"/Music/Band/07 Tune.mp3", u"\\Music/Band/07 Tune.mp3", u"\\Music\\Band/07 Tune.mp3"}) {
    SCOPED_TRACE(Narrow(path));
    ItemHolder item;
    ASSERT_EQ(source_.ReadInfo(&source_, path, item), S_OK);
    for (DWORD tag : tags) EXPECT_EQ(StringTag(item, tag), StringTag(expected, tag)) << std::hex << tag;
    EXPECT_EQ(IntTag(item, TAG_SIZE), 1234);
    EXPECT_EQ(IntTag(item, TAG_TRACK_NUMBER), 7);
  }
}

// A relative path or a null path, source or item all fail. CheckItem also fails for a relative
// path, for null find data and for 2 as its third argument, and leaves changed as it was.
TEST_F(PathTagsTest, BadArgumentsFail) {
  ItemHolder item;
  EXPECT_EQ(source_.ReadInfo(&source_, u"relative.mp3", item), E_FAIL);
  EXPECT_EQ(source_.ReadInfo(&source_, nullptr, item), E_FAIL);
  EXPECT_EQ(source_.ReadInfo(nullptr, u"\\a.mp3", item), E_FAIL);
  EXPECT_EQ(source_.ReadInfo(&source_, u"\\a.mp3", nullptr), E_FAIL);
  BOOL changed = 5;
  WIN32_FIND_DATAW data{};
  EXPECT_EQ(source_.CheckItem(&source_, u"\\a.mp3", 2, &data, item, &changed), E_FAIL);
  EXPECT_EQ(source_.CheckItem(&source_, u"a.mp3", 1, &data, item, &changed), E_FAIL);
  EXPECT_EQ(source_.CheckItem(&source_, u"\\a.mp3", 1, nullptr, item, &changed), E_FAIL);
  EXPECT_EQ(changed, 5);
}

TEST_F(PathTagsTest, CheckItemComparesSizeAndWholeSecondsOfTheLastWrite) {
  WIN32_FIND_DATAW data{};
  data.nFileSizeLow = 5000;
  const ULONGLONG ticks = 130000000000000000ull + 3000000;  // 0.3 s into a second
  data.ftLastWriteTime = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // FILETIME counts 100 ns ticks, so 10000000 ticks are one second. The base is 0.3 s into a
  // second: adding 6000000 reaches 0.9 s, still the same second, while 7000000 reaches the next
  // second and counts as a change, as does a size 1 byte off.
  const struct {
    const char* what;
    LONG size;
    ULONGLONG written;
    BOOL changed;
  } kCases[] = {
      {"same", 5000, ticks, FALSE},
      {"same second", 5000, ticks + 6000000, FALSE},
      {"next second", 5000, ticks + 7000000, TRUE},
      {"other size", 5001, ticks, TRUE},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ItemHolder item;
    // The item holds the size and write time that CheckItem compares with the find data.
    item->SetInt(TAG_SIZE, c.size);
    const FILETIME written = {static_cast<DWORD>(c.written), static_cast<DWORD>(c.written >> 32)};
    item->SetFileTime(TAG_ID(2008, TAG_TYPE_DATE), &written);
    BOOL changed = 7;
    ASSERT_EQ(source_.CheckItem(&source_, u"\\a.mp3", 1, &data, item, &changed), S_OK);
    EXPECT_EQ(changed, c.changed);
  }
  // An item with no size or time counts as changed.
  ItemHolder empty;
  BOOL changed = FALSE;
  source_.CheckItem(&source_, u"\\a.mp3", 1, &data, empty, &changed);
  EXPECT_TRUE(changed);
}

}  // namespace
