// Tag storage: whole items stored and loaded with every value type; the kept and overriding tags
// across a re-store; a failed read that never replaces a good entry; the temporary source; shared
// strings with their reference counts, checked with the sqlite3 shell after scripted sequences;
// dates with their full and text values; deleting and counting tags.
#include <gtest/gtest.h>

#include <optional>

#include "tag_rows.h"
#include "tag_storage_fixture.h"
#include "tag_value.h"

namespace {

using namespace libtest;
using testing_helpers::Date;
using testing_helpers::NewItem;
using testing_helpers::Ref;
using testing_helpers::Take;

// Each field and byte differs from the others, so a swapped or truncated field in the loaded GUID
// fails the comparison.
constexpr GUID kGuid = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};

TEST_F(TagStorageTest, AnItemComesBackWithEveryTypeAndInstance) {
  Ref<CMediaItem> item = NewItem(u"\\Music\\a.mp3");
  item->SetString(TAG_ARTIST, u"Artist");
  item->SetInt(TAG_TRACK_NUMBER, 7);
  item->SetFloat(TAG_REPLAYGAIN_TRACK_GAIN, -3.5f);
  const SYSTEMTIME released = Date(2007, 10, 16, 12, 30, 5);
  item->SetSystemTime(TAG_RELEASE_DATE, &released);
  item->SetGuid(TAG_MEDIA_TYPE, kGuid);
  item->SetBytes(TAG_MCDI, "\x01\x02\x03\x04\x05", 5);
  // sizeof a u-string literal counts its terminator, so "Rock" is stored as 10 bytes, its end
  // included.
  item->SetInstance(TAG_GENRE_COLLECTION, 1, u"Rock", sizeof u"Rock");
  item->SetInstance(TAG_GENRE_COLLECTION, 2, u"Pop", sizeof u"Pop");
  ASSERT_EQ(Store(item), S_OK);

  // The item loads by an upper-case source although it was stored in mixed case.
  Ref<CMediaItem> loaded = Load(u"\\MUSIC\\A.MP3");
  EXPECT_EQ(Take([&] { BSTR s = nullptr; loaded->GetString(TAG_ARTIST, &s); return s; }()), u"Artist");
  LONG track = 0;
  EXPECT_EQ(loaded->GetInt(TAG_TRACK_NUMBER, &track), S_OK);
  EXPECT_EQ(track, 7);
  float gain = 0;
  EXPECT_EQ(loaded->GetFloat(TAG_REPLAYGAIN_TRACK_GAIN, &gain), S_OK);
  EXPECT_FLOAT_EQ(gain, -3.5f);
  SYSTEMTIME date{};
  EXPECT_EQ(loaded->GetSystemTime(TAG_RELEASE_DATE, &date), S_OK);
  EXPECT_EQ(CompareDates(date, released, false), 0);
  GUID guid{};
  EXPECT_EQ(loaded->GetGuid(TAG_MEDIA_TYPE, &guid), S_OK);
  EXPECT_EQ(guid, kGuid);
  BYTE bytes[5] = {};
  DWORD size = sizeof bytes;
  EXPECT_EQ(loaded->GetBytes(TAG_MCDI, bytes, &size), S_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), std::string("\x01\x02\x03\x04\x05", 5));
  WCHAR genre[16] = {};
  // The size is reset for the larger buffer, sizeof genre bytes, because GetBytes was handed the
  // same variable.
  size = sizeof genre;
  EXPECT_EQ(loaded->GetInstance(TAG_GENRE_COLLECTION, 2, genre, &size), S_OK);
  EXPECT_EQ(std::u16string(genre), u"Pop");
  BOOL has = FALSE;
  loaded->HasTag(0x00047918, &has);
  EXPECT_TRUE(has) << "the time of the first store";
  loaded->HasTag(0x00047919, &has);
  EXPECT_TRUE(has) << "the time of the last store";
  // A source that was never stored gives E_FAIL.
  EXPECT_EQ(library_->LoadItem(u"\\Music\\none.mp3", loaded.get()), E_FAIL);
}

// An empty optional means the tag is not set on that side. An empty expected value means no value
// may be left after the re-store.
struct KeepCase {
  const char* name;
  DWORD tag;
  std::optional<LONG> inLibrary;
  std::optional<LONG> inItem;
  DWORD listedIn;  // 0, kKeepList or kOverrideList: the new item names the tag there
  std::optional<LONG> expected;
};

class KeptTagsTest : public TagStorageTest, public ::testing::WithParamInterface<KeepCase> {};

// A multi-valued tag takes the number as instance 0 and any other tag takes a plain integer, so a
// case can name either kind.
void SetNumber(CMediaItem* item, DWORD tag, LONG value) {
  if (TAG_IS_MULTI(tag)) item->SetInstance(tag, 0, &value, sizeof value);
  else item->SetInt(tag, value);
}

TEST_P(KeptTagsTest, AReStoreKeepsOrOverridesTheLibrarysValue) {
  const KeepCase& c = GetParam();
  Ref<CMediaItem> first = NewItem(u"\\Music\\a.mp3");
  first->SetString(TAG_ARTIST, u"First");
  if (c.inLibrary) SetNumber(first.get(), c.tag, *c.inLibrary);
  ASSERT_EQ(Store(first), S_OK);

  Ref<CMediaItem> second = NewItem(u"\\Music\\a.mp3");
  second->SetString(TAG_ARTIST, u"Second");
  if (c.inItem) SetNumber(second.get(), c.tag, *c.inItem);
  // The list tag is given the case's tag number as both its instance index and its value.
  if (c.listedIn) second->SetInstance(c.listedIn, c.tag, &c.tag, sizeof(LONG));
  ASSERT_EQ(Store(second), S_OK);

  // The value read is instance 0 of the tag; an id of 0 in the result means none was found.
  const CTagValue stored = library_->GetTagValue(MidOf(u"\\Music\\a.mp3"), c.tag, 0);
  if (c.expected) {
    ASSERT_EQ(stored.id, c.tag);
    EXPECT_EQ(stored.integer, *c.expected);
  } else {
    EXPECT_EQ(stored.id, 0u) << "no value";
  }
  // The re-store replaced the entry instead of adding a second one.
  EXPECT_EQ(Scalar(u"select count(*) from media;"), 1);
}

// For example, with RatingOfTheItemOverrides the library holds 3 and the item brings 5, so 5 is
// stored. AutoRatingIsKept keeps 40 despite the item's 90, and PlayCountIsKept keeps 12 over the
// item's 0.
INSTANTIATE_TEST_SUITE_P(
    Matrix, KeptTagsTest,
    ::testing::Values(KeepCase{"PlayCountIsKept", kPlayCount, 12, 0, 0, 12},
                      KeepCase{"RatingOfTheItemOverrides", kRating, 3, 5, 0, 5},
                      KeepCase{"RatingOfTheLibraryStaysWithoutOne", kRating, 3, std::nullopt, 0, 3},
                      KeepCase{"AutoRatingIsKept", kAutoRating, 40, 90, 0, 40},
                      KeepCase{"AKeptTagTheLibraryLacksIsWritten", kPlayCount, std::nullopt, 4, 0, 4},
                      KeepCase{"AnOrdinaryTagIsReplaced", TAG_TRACK_NUMBER, 3, 5, 0, 5},
                      KeepCase{"AnOrdinaryTagTheItemLacksGoes", TAG_TRACK_NUMBER, 3, std::nullopt, 0, std::nullopt},
                      KeepCase{"TheItemAsksToKeepATag", TAG_TRACK_NUMBER, 3, 5, kKeepList, 3},
                      KeepCase{"TheItemAsksToOverrideAKeptTag", kPlayCount, 12, 0, kOverrideList, 0}),
    [](const ::testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.name); });

TEST_F(TagStorageTest, AFailedReadNeverReplacesAGoodEntry) {
  Ref<CMediaItem> good = NewItem();
  good->SetString(TAG_ARTIST, u"Good");
  ASSERT_EQ(Store(good), S_OK);
  Ref<CMediaItem> failed = NewItem();
  // An item marked as a failed read still stores with S_OK, but the earlier artist stays, and the
  // mark itself is not stored.
  failed->SetInt(TAG_READ_FAILED, 1);
  EXPECT_EQ(Store(failed), S_OK);
  Ref<CMediaItem> loaded = Load(u"\\Music\\a.mp3");
  EXPECT_EQ(Take([&] { BSTR s = nullptr; loaded->GetString(TAG_ARTIST, &s); return s; }()), u"Good");
  BOOL has = TRUE;
  loaded->HasTag(TAG_READ_FAILED, &has);
  EXPECT_FALSE(has);
}

TEST_F(TagStorageTest, StoringNeedsASourceAndAConnection) {
  Ref<CMediaItem> nameless(CreateMediaItem());
  // An item without a source and a null item are both refused.
  EXPECT_EQ(library_->StoreEntry(nameless.get()), E_FAIL);
  EXPECT_EQ(library_->StoreEntry(nullptr), E_FAIL);
  CloseLibrary();
  // A library object that was never opened refuses the store too; it is freed with Release.
  auto* closed = new CMediaLibrary(GetModuleHandleW(nullptr), nullptr);
  EXPECT_EQ(closed->StoreEntry(NewItem().get()), E_FAIL);
  closed->Release();
}

// Outside any batch, and inside the batches a scan opens (where string ids come from memory).
class SharedRowsTest : public TagStorageTest, public ::testing::WithParamInterface<DWORD> {};

// 0 runs outside any batch. Each other value is a mode turned on for the whole sequence and turned
// off before the checks.
INSTANTIATE_TEST_SUITE_P(Batches, SharedRowsTest, ::testing::Values(0u, DWORD{LIBMODE_SCAN}, DWORD{LIBMODE_TEMP_TAGS}));

// A scripted sequence of stores, re-stores and removals; the shell then checks every reference
// count against the rows that use it, and that nothing is left over.
TEST_P(SharedRowsTest, SharedRowsKeepTheirCountsThroughStoresUpdatesAndRemovals) {
  if (GetParam()) {
    // The value equals the mask, which turns the mode's bit on; passing 0 under the same mask
    // below turns it off and ends the batch.
    ASSERT_EQ(library_->ChangeMode(GetParam(), GetParam()), S_OK);
  }
  auto store = [&](const char16_t* source, const char16_t* artist, const char16_t* album, const char* art) {
    Ref<CMediaItem> item = NewItem(source);
    item->SetString(TAG_ARTIST, artist);
    item->SetString(TAG_ALBUM, album);
    item->SetBytes(TAG_MCDI, art, 4);
    item->SetInt(kPlayCount, 1);
    ASSERT_EQ(Store(item), S_OK);
  };
  store(u"\\a.mp3", u"Shared", u"One", "ART1");
  store(u"\\b.mp3", u"Shared", u"Two", "ART1");
  store(u"\\c.mp3", u"Other", u"One", "ART2");
  store(u"\\a.mp3", u"Changed", u"One", "ART2");  // re-store: one use of "Shared" and ART1 goes
  // Removing c takes the uses of 'Other' and ART2 that c held. ART2 keeps a's use, and 'Other'
  // loses its only one.
  ASSERT_EQ(library_->DeleteItems(u"\\c.mp3"), S_OK);
  const DWORD b = MidOf(u"\\b.mp3");
  // Dropping b's album removes the only use of 'Two'.
  ASSERT_EQ(library_->DeleteTag(b, TAG_ALBUM, 0, nullptr), S_OK);
  // b's artist becomes 'Changed', so 'Shared' loses its last use and its row, and 'Changed'
  // reaches two uses, a's and b's.
  ASSERT_EQ(library_->SetTagValue(b, CTagValue::ForText(TAG_ARTIST, u"Changed"), FALSE, nullptr), S_OK);
  if (GetParam()) {
    ASSERT_EQ(library_->ChangeMode(0, GetParam()), S_OK);
  }

  // The counts are read with the shell after closing, so they are what reached the file.
  CloseLibrary();
  EXPECT_EQ(ShellValue(HostDb(), kConsistency), kConsistent);
  EXPECT_EQ(ShellValue(HostDb(), "select value || ':' || refcnt from str_data order by value;"),
            "Changed:2\nOne:1");
  EXPECT_EQ(ShellValue(HostDb(), "select value || ':' || refcnt from blob_data order by value;"), "ART1:1\nART2:1")
      << "ART1 lost a's use, ART2 lost c's";
  EXPECT_EQ(ShellValue(HostDb(), "select group_concat(source) from (select source from media order by source);"),
            "\\a.mp3,\\b.mp3");
  EXPECT_EQ(ShellValue(HostDb(), "PRAGMA integrity_check;"), "ok");
}

// In a batch a string's id comes from memory: a text stored before the batch is shared, and a
// text whose last use went (taking its row) gets a live row when it comes back.
TEST_F(TagStorageTest, InABatchAStringIsSharedAndNeverNamesARowThatWent) {
  auto artistOf = [&](const char16_t* source, const char16_t* artist) {
    Ref<CMediaItem> item = NewItem(source);
    item->SetString(TAG_ARTIST, artist);
    ASSERT_EQ(Store(item), S_OK);
  };
  artistOf(u"\\a.mp3", u"Before");
  // 'Before' was stored outside the batch, and the batch must find that row instead of adding a
  // second one.
  ASSERT_EQ(library_->ChangeMode(LIBMODE_SCAN, LIBMODE_SCAN), S_OK);
  artistOf(u"\\b.mp3", u"Before");
  EXPECT_EQ(Scalar(u"select count(*) from str_data where value='Before';"), 1);
  EXPECT_EQ(Scalar(u"select refcnt from str_data where value='Before';"), 2);
  artistOf(u"\\c.mp3", u"Passing");
  artistOf(u"\\c.mp3", u"Other");  // "Passing" loses its only use, and its row
  EXPECT_EQ(Scalar(u"select count(*) from str_data where value='Passing';"), 0);
  // 'Passing' comes back after its row went, so it must get a new live row.
  artistOf(u"\\d.mp3", u"Passing");
  artistOf(u"\\a.mp3", u"Other");
  artistOf(u"\\b.mp3", u"Other");  // "Before" goes too
  // 'Before' lost its last use with b and comes back for e, so it too needs a new row.
  artistOf(u"\\e.mp3", u"Before");
  ASSERT_EQ(library_->ChangeMode(0, LIBMODE_SCAN), S_OK);
  for (const char16_t* source : {u"\\d.mp3", u"\\e.mp3"}) {
    Ref<CMediaItem> item = Load(source);
    BSTR artist = nullptr;
    ASSERT_EQ(item->GetString(TAG_ARTIST, &artist), S_OK) << testing_helpers::Narrow(source);
    EXPECT_EQ(std::u16string(artist), source[1] == u'd' ? u"Passing" : u"Before");
    SysFreeString(artist);
  }
  CloseLibrary();
  EXPECT_EQ(ShellValue(HostDb(), kConsistency), kConsistent);
  // The tally is 'Before' for e, 'Other' for a, b and c, and 'Passing' for d.
  EXPECT_EQ(ShellValue(HostDb(), "select value || ':' || refcnt from str_data order by value;"),
            "Before:1\nOther:3\nPassing:1");
}

TEST_F(TagStorageTest, InABatchAStringRolledBackIsNeverNamedAgain) {
  auto artistOf = [&](const char16_t* source, const char16_t* artist) {
    Ref<CMediaItem> item = NewItem(source);
    item->SetString(TAG_ARTIST, artist);
    ASSERT_EQ(Store(item), S_OK);
  };
  ASSERT_EQ(library_->ChangeMode(LIBMODE_SCAN, LIBMODE_SCAN), S_OK);
  artistOf(u"\\a.mp3", u"Kept");
  artistOf(u"\\b.mp3", u"Undone");
  {
    CLibraryLock lock(library_);
    // Rolling back at the batch's own level drops everything the batch had done, including a's
    // store. The begin right after gives the later stores a level again.
    library_->Database()->RollbackTransaction();  // the batch so far goes, "Undone" with it
    library_->Database()->BeginTransaction();
  }
  // 'Undone' comes back after its row went with the rollback, so it must get a row that exists in
  // the file.
  artistOf(u"\\c.mp3", u"Undone");
  artistOf(u"\\d.mp3", u"Kept");
  ASSERT_EQ(library_->ChangeMode(0, LIBMODE_SCAN), S_OK);
  CloseLibrary();
  EXPECT_EQ(ShellValue(HostDb(), kConsistency), kConsistent);
  // a's and b's stores went with the rollback, so only c and d have artists.
  EXPECT_EQ(ShellValue(HostDb(), "select m.source || ':' || d.value from media m join str_tags t using(mid) "
                                 "join str_data d using(strid) order by m.source;"),
            "\\c.mp3:Undone\n\\d.mp3:Kept");
}

TEST_F(TagStorageTest, TwoTagsWithOneTextShareARowUntilBothGo) {
  Ref<CMediaItem> item = NewItem();
  item->SetString(TAG_ARTIST, u"Same");
  item->SetString(TAG_ALBUM_ARTIST, u"Same");
  item->SetString(TAG_ALBUM, u"same");  // case matters
  ASSERT_EQ(Store(item), S_OK);
  const DWORD mid = MidOf(u"\\Music\\a.mp3");
  EXPECT_EQ(Scalar(u"select refcnt from str_data where value='Same';"), 2);
  // 'Same' and 'same' make two rows, the first used by two tags.
  EXPECT_EQ(Scalar(u"select count(*) from str_data;"), 2);
  library_->DeleteTag(mid, TAG_ARTIST, 0, nullptr);
  EXPECT_EQ(Scalar(u"select refcnt from str_data where value='Same';"), 1);
  library_->DeleteTag(mid, TAG_ALBUM_ARTIST, 0, nullptr);
  // After both deletes the row itself is gone, not left with a count of zero.
  EXPECT_EQ(Scalar(u"select count(*) from str_data where value='Same';"), 0);
  EXPECT_EQ(ShellAfterClose(kConsistency), kConsistent);
}

struct DateCase {
  const char16_t* text;
  const char16_t* full;
};

TEST(FullDateValue, IsCompletedStepByStepOrLeftAsItIs) {
  // Each missing part gets its lowest value, so '2007-10' becomes '2007-10-01 00:00:00'. Text that
  // does not follow the full form, such as a two-digit year or a one-digit month, stays as it is.
  const DateCase cases[] = {
      {u"2007", u"2007-01-01 00:00:00"},
      {u"2007-10", u"2007-10-01 00:00:00"},
      {u"2007-10-16", u"2007-10-16 00:00:00"},
      {u"2007-10-16 12", u"2007-10-16 12:00:00"},
      {u"2007-10-16 12:30", u"2007-10-16 12:30:00"},
      {u"2007-10-16 12:30:45", u"2007-10-16 12:30:45"},
      {u"07", u"07"},
      {u"2007-1", u"2007-1"},
  };
  for (const DateCase& c : cases) EXPECT_EQ(FullDateValue(c.text), c.full) << testing_helpers::Narrow(c.text);
}

TEST_F(TagStorageTest, DatesAreStoredWithTheirTextAndTheirFullValue) {
  // The media row is inserted directly with mid 5, so tags can be set without a store.
  Exec("insert into media values (5, '\\d.mp3', 1, 0, 0, 0, 0);");
  const DWORD mid = 5;
  // The text '2007' is kept as it is, beside its full value '2007-01-01 00:00:00'.
  ASSERT_EQ(library_->SetTagValue(mid, CTagValue::ForText(TAG_RELEASE_DATE, u"2007"), FALSE, nullptr), S_OK);
  ASSERT_EQ(library_->SetTagValue(mid, CTagValue::ForSystemTime(0x00047918, Date(2007, 10, 16, 12, 30)), FALSE,
                                  nullptr),
            S_OK);
  EXPECT_EQ(library_->SetTagValue(mid, CTagValue::ForSystemTime(0x00047919, Date(0)), FALSE, nullptr), E_FAIL)
      << "a date without text is not written";
  EXPECT_EQ(ShellAfterClose("select svalue || '|' || dvalue from date_tags order by tag;"),
            "2007|2007-01-01 00:00:00\n2007-10-16 12:30:00|2007-10-16 12:30:00");
}

TEST_F(TagStorageTest, DeletingASingleTagTakesEveryInstanceAMultiTagOnlyOne) {
  // Two tags with two instances each, so CountTags below sees four rows.
  Exec("insert into media values (5, '\\d.mp3', 1, 0, 0, 0, 0);"
       "insert into int_tags values (5, 132073, 0, 1); insert into int_tags values (5, 132073, 2, 2);"
       "insert into int_tags values (5, -2147346575, 1, 10); insert into int_tags values (5, -2147346575, 2, 20);");
  DWORD count = 0;
  ASSERT_EQ(library_->CountTags(5, &count), S_OK);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(library_->DeleteTag(5, TAG_TRACK_NUMBER, 2, nullptr), S_OK);
  EXPECT_EQ(Scalar(u"select count(*) from int_tags where tag=132073;"), 0) << "single-valued: all instances";
  // For the multi-valued tag only instance 2 goes, which leaves instance 1.
  EXPECT_EQ(library_->DeleteTag(5, kPlayCount, 2, nullptr), S_OK);
  EXPECT_EQ(Scalar(u"select group_concat(instance) from int_tags where tag=-2147346575;"), 1);
  // A null out pointer gives E_POINTER, and mid 0 gives E_FAIL.
  EXPECT_EQ(library_->CountTags(5, nullptr), E_POINTER);
  EXPECT_EQ(library_->CountTags(0, &count), E_FAIL);
  // DeleteEntryTags removes all the remaining rows of the entry, so the count drops to 0.
  EXPECT_EQ(library_->DeleteEntryTags(5, nullptr), S_OK);
  ASSERT_EQ(library_->CountTags(5, &count), S_OK);
  EXPECT_EQ(count, 0u);
}

TEST_F(TagStorageTest, ValuesStagedInTheTemporaryTablesMoveWithAReStore) {
  Ref<CMediaItem> item = NewItem();
  item->SetString(TAG_ARTIST, u"A");
  ASSERT_EQ(Store(item), S_OK);
  // Only the temporary-tags mode is on while the play count is set and the item is stored again;
  // that value must survive both the re-store and the mode being turned off.
  library_->ChangeMode(LIBMODE_TEMP_TAGS, 0);
  ASSERT_EQ(library_->SetTagValue(MidOf(u"\\Music\\a.mp3"), CTagValue::ForInt(kPlayCount, 9), FALSE, nullptr), S_OK);
  ASSERT_EQ(Store(item), S_OK);
  library_->ChangeMode(0, LIBMODE_TEMP_TAGS);
  const CTagValue count = library_->GetTagValue(MidOf(u"\\Music\\a.mp3"), kPlayCount, 0);
  EXPECT_EQ(count.integer, 9);
  EXPECT_EQ(ShellAfterClose(kConsistency), kConsistent);
}

TEST_F(TagStorageTest, AStoreWhileWritingIsSuspendedIsRefusedAndLeavesNothing) {
  Ref<CMediaItem> item = NewItem();
  item->SetString(TAG_ARTIST, u"A");
  // max_page_count is pinned at the current page count, so the file cannot grow. The inserts below
  // then fill the free space until the library reports that writing is suspended.
  Exec("PRAGMA max_page_count = " + std::to_string(Scalar(u"PRAGMA page_count;")) + ";");
  const std::string row(1500, 'x');
  for (int i = 0; i < 2000 && !library_->WriteSuspended(); ++i) {
    Exec("insert into media values (NULL, '" + row + std::to_string(i) + "', 1, 0, 0, 0, 0);");
  }
  ASSERT_TRUE(library_->WriteSuspended());
  // While writing is suspended, the store, the existence check and the tag write all give E_FAIL.
  EXPECT_EQ(Store(item), E_FAIL);
  EXPECT_EQ(library_->ItemExists(u"\\Music\\a.mp3"), E_FAIL);
  EXPECT_EQ(library_->SetTagValue(1, CTagValue::ForInt(TAG_RATING, 1), FALSE, nullptr), E_FAIL);
}

}  // namespace
