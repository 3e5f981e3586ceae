// Library-bound items and read-only views: writes reach the database and the next read loads them
// again, conversions that fail and writes that cannot happen are reported, a read-only item writes
// nothing, a sibling of the same entry hears of a change while the writer does not, a clone is an
// item of its own, and reading never leaves a converted copy in the cache.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "library_item.h"
#include "tag_storage_fixture.h"

namespace {

using namespace libtest;
using testing_helpers::NewItem;
using testing_helpers::Ref;
using testing_helpers::Take;

std::u16string StringOf(IMediaItem* item, DWORD tag) {
  BSTR text = nullptr;
  if (FAILED(item->GetString(tag, &text))) return u"<none>";
  return Take(text);
}

// Before each test, one entry "\a.mp3" is stored through a standalone item with artist "5 Seconds"
// and rating 20, and its row id is kept; the tests below rely on exactly these two values.
class LibraryItemTest : public TagStorageTest {
 protected:
  void SetUp() override {
    TagStorageTest::SetUp();
    // The artist begins with a digit on purpose: read as an integer it gives 5, which the
    // conversion test checks.
    Ref<CMediaItem> item = NewItem(u"\\a.mp3");
    item->SetString(TAG_ARTIST, u"5 Seconds");
    item->SetInt(TAG_RATING, 20);
    ASSERT_EQ(Store(item), S_OK);
    mid_ = MidOf(u"\\a.mp3");
  }
  // Finds the stored entry through the library; passing 1 asks for a read-only item, whose setters
  // then answer E_FAIL.
  Ref<IMediaItem> Bound(DWORD readOnly = 0) {
    Ref<IMediaItem> item;
    EXPECT_EQ(library_->FindItem(u"\\a.mp3", item.out(), readOnly), S_OK);
    return item;
  }
  // Every tag row of the entry, for comparing before and after.
  std::u16string ShellSnapshot() {
    // The lock is held while the query runs on the library's own connection, so the snapshot reads
    // the same data the items write.
    CLibraryLock lock(library_);
    CSqlQuery q = library_->Database()->ExecQuery(
        u"select group_concat(x) from (select tag || '=' || value as x from int_tags union all "
        u"select tag || '=' || strid from str_tags union all select tag || '=' || blobid from blob_tags);");
    // Gives an empty string when the query yields no row.
    return q.Eof() ? u"" : q.GetText(0, u"");
  }
  // Reads the stored value straight from int_tags, without any item's cache, so a test can tell a
  // write that reached the database from one that did not.
  int StoredRating() { return Scalar(u"select value from int_tags where tag=" + std::u16string(u"132074") + u";"); }

  DWORD mid_ = 0;
};

TEST_F(LibraryItemTest, ARatingWrittenAsTextReadsBackThroughTheDatabase) {
  Ref<IMediaItem> item = Bound();
  LONG rating = 0;
  ASSERT_EQ(item->GetInt(TAG_RATING, &rating), S_OK);
  EXPECT_EQ(rating, 20);
  // The text "80" is converted to the integer 80 before it is written, and the next GetInt answers
  // 80 from the entry again.
  EXPECT_EQ(item->SetString(TAG_RATING, u"80"), S_OK);
  EXPECT_EQ(StoredRating(), 80) << "in the database";
  ASSERT_EQ(item->GetInt(TAG_RATING, &rating), S_OK);
  EXPECT_EQ(rating, 80);
  // The opposite direction: the integer 5 written to a string tag reads back as the text "5".
  EXPECT_EQ(item->SetInt(TAG_ARTIST, 5), S_OK);
  EXPECT_EQ(StringOf(item.get(), TAG_ARTIST), u"5");
}

TEST_F(LibraryItemTest, AFailedConversionOrASuspendedWriteIsReported) {
  Ref<IMediaItem> item = Bound();
  // "abc" has no integer value, so the call answers E_INVALIDARG and the stored 20 stays.
  EXPECT_EQ(item->SetString(TAG_RATING, u"abc"), E_INVALIDARG);
  EXPECT_EQ(StoredRating(), 20) << "nothing written";
  EXPECT_EQ(item->SetInt(TAG_PLAY_COUNT, 1), E_FAIL) << "a multi-valued id goes through SetInstance";
  EXPECT_EQ(item->SetInt(TAG_ID(0, TAG_TYPE_INT), 1), E_FAIL);

  // Caps the file at its current page count, so the inserts below soon fail for lack of room and
  // the library suspends writing.
  Exec("PRAGMA max_page_count = " + std::to_string(Scalar(u"PRAGMA page_count;")) + ";");
  const std::string row(1500, 'x');
  // Stops at the first suspension; 2000 rows of about 1500 bytes bound the loop if none comes.
  for (int i = 0; i < 2000 && !library_->WriteSuspended(); ++i) {
    Exec("insert into media values (NULL, '" + row + std::to_string(i) + "', 1, 0, 0, 0, 0);");
  }
  ASSERT_TRUE(library_->WriteSuspended());
  // While writing is suspended the setter answers E_FAIL, and the rating still reads 20.
  EXPECT_EQ(item->SetInt(TAG_RATING, 99), E_FAIL);
  LONG rating = 0;
  ASSERT_EQ(item->GetInt(TAG_RATING, &rating), S_OK);
  EXPECT_EQ(rating, 20);
}

TEST_F(LibraryItemTest, AReadOnlyItemWritesNothing) {
  Ref<IMediaItem> item = Bound(1);
  // All tag rows of every type are compared before and after, so a write through any setter would
  // show up as a difference.
  const std::u16string before = ShellSnapshot();
  // The values are left zeroed because every call must be refused whatever it carries.
  const GUID guid{};
  const SYSTEMTIME date = testing_helpers::Date(2001, 1, 1);
  const FILETIME file{};
  EXPECT_EQ(item->SetGuid(TAG_MEDIA_TYPE, guid), E_FAIL);
  EXPECT_EQ(item->SetBytes(TAG_MCDI, "x", 1), E_FAIL);
  EXPECT_EQ(item->SetSystemTime(TAG_RELEASE_DATE, &date), E_FAIL);
  EXPECT_EQ(item->SetFileTime(TAG_RELEASE_DATE, &file), E_FAIL);
  EXPECT_EQ(item->SetFloat(TAG_REPLAYGAIN_TRACK_GAIN, 1), E_FAIL);
  EXPECT_EQ(item->SetInt(TAG_RATING, 1), E_FAIL);
  EXPECT_EQ(item->SetString(TAG_ARTIST, u"x"), E_FAIL);
  EXPECT_EQ(item->SetInstance(TAG_GENRE_COLLECTION, 1, u"x", 4), E_FAIL);
  EXPECT_EQ(item->Clear(), E_FAIL);
  EXPECT_EQ(item->RemoveTag(TAG_ARTIST), E_FAIL);
  EXPECT_EQ(item->RemoveAt(0), E_FAIL);
  EXPECT_EQ(item->RemoveInstance(TAG_ARTIST, 0), E_FAIL);
  IStream* stream = nullptr;
  EXPECT_EQ(item->CreateBlobStream(TAG_MCDI, 0, &stream, 4), E_FAIL);
  EXPECT_EQ(ShellSnapshot(), before);
  BOOL readOnly = FALSE;
  ASSERT_EQ(item->IsReadOnlyAt(0, &readOnly), S_OK);
  EXPECT_TRUE(readOnly);
  // Cloning keeps the read-only flag, so copying the item is no way around it.
  Ref<IMediaItem> clone(item->Clone());
  EXPECT_EQ(clone->SetInt(TAG_RATING, 1), E_FAIL) << "a clone of a read-only item is read-only";
}

TEST_F(LibraryItemTest, ASiblingHearsOfAChangeTheWriterDoesNot) {
  Ref<IMediaItem> writer = Bound();
  Ref<IMediaItem> sibling = Bound();
  // Reading the artist here fills the sibling's cache, so the notification below has something to
  // drop.
  EXPECT_EQ(StringOf(sibling.get(), TAG_ARTIST), u"5 Seconds");  // now cached
  auto* w = static_cast<CLibraryItem*>(writer.get());
  auto* s = static_cast<CLibraryItem*>(sibling.get());
  ASSERT_EQ(w->SetCachedString(TAG_ALBUM, u"only cached"), S_OK);
  ASSERT_EQ(s->SetCachedString(TAG_ALBUM, u"only cached"), S_OK);
  // The row is announced with the writer named, so the writer keeps its cache while the sibling
  // drops its own.
  library_->NotifyItemsOfRow(mid_, writer.get());
  EXPECT_EQ(StringOf(writer.get(), TAG_ALBUM), u"only cached") << "the writer is not told";
  EXPECT_EQ(StringOf(sibling.get(), TAG_ALBUM), u"<none>") << "the sibling dropped its cache";

  EXPECT_EQ(StringOf(sibling.get(), TAG_ARTIST), u"5 Seconds");
  // After a real write through the writer, the sibling answers the new artist.
  ASSERT_EQ(writer->SetString(TAG_ARTIST, u"New"), S_OK);
  EXPECT_EQ(StringOf(sibling.get(), TAG_ARTIST), u"New");
}

// The player's item is read by its own thread and by a view's at once, while another item of the
// same entry writes it: every read answers a value the entry held, and none breaks the cache.
TEST_F(LibraryItemTest, OneItemReadFromTwoThreadsWhileItsEntryIsWritten) {
  Ref<IMediaItem> shared = Bound();
  Ref<IMediaItem> writer = Bound();
  // Every value the entry can hold during the test: the stored one and the two the writer
  // alternates between.
  const std::set<std::u16string> held = {u"5 Seconds", u"Odd", u"Even"};
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0}, failed{0};
  auto titles = [&] {
    while (!done) {
      if (!held.count(StringOf(shared.get(), TAG_ARTIST))) ++wrong;
      BSTR title = nullptr;
      LONG missing = 0;
      if (FAILED(shared->FormatTitle(MEDIAITEM_TITLE_FORMAT, 0, u"%5 - end", &title, &missing))) ++failed;
      const std::u16string text = title ? Take(title) : u"";
      // The part before the " - end" suffix must itself be one of the held values; a blend of two
      // values would miss the set.
      if (!held.count(text.substr(0, text.find(u" - end")))) ++wrong;
    }
  };
  auto view = [&] {
    while (!done) {
      LONG rating = 0, index = -1;
      const HRESULT read = shared->GetInt(TAG_RATING, &rating);
      if (FAILED(read) || rating != 20) {
        ++wrong;
        // Only the first two failures are reported, so a broken cache cannot flood the output
        // while the counter still counts every one.
        if (wrong < 3) ADD_FAILURE() << "rating " << std::hex << read << " " << std::dec << rating;
      }
      const HRESULT found = shared->IndexOfTag(TAG_ARTIST, &index);
      if (FAILED(found) || index < 0) {
        ++failed;  // the whole row
        if (failed < 3) ADD_FAILURE() << "index " << std::hex << found << " " << std::dec << index;
      }
    }
  };
  std::vector<std::thread> readers;
  readers.emplace_back(titles);
  readers.emplace_back(view);
  // 300 writes alternate; i = 299 is odd, so the last value written is "Odd".
  for (int i = 0; i < 300; ++i) ASSERT_EQ(writer->SetString(TAG_ARTIST, i % 2 ? u"Odd" : u"Even"), S_OK);
  // The readers loop until they see this flag, and both threads are joined before the counters are
  // checked.
  done = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(wrong, 0) << "a read answered a value the entry never held";
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(StringOf(shared.get(), TAG_ARTIST), u"Odd") << "the last write, read again";
}

TEST_F(LibraryItemTest, AWrittenCloneIsSeenByItsOriginal) {
  Ref<IMediaItem> original = Bound();
  LONG index = -1;
  ASSERT_EQ(original->IndexOfTag(TAG_ARTIST, &index), S_OK);  // loads the whole row
  Ref<IMediaItem> clone(original->Clone());
  ASSERT_NE(clone.get(), nullptr);
  IUnknown* bound = nullptr;
  // QueryInterface succeeding shows the clone is itself library-bound; the reference is released
  // at once, since only the answer matters.
  ASSERT_EQ(clone->QueryInterface(IID_ILibraryItem, reinterpret_cast<void**>(&bound)), S_OK);
  bound->Release();
  ASSERT_EQ(clone->SetString(TAG_ARTIST, u"Cloned"), S_OK);
  // The clone's write reaches the entry, and the original then reads "Cloned".
  EXPECT_EQ(StringOf(original.get(), TAG_ARTIST), u"Cloned");
  // A value put only into the clone's cache stays out of the original, which has no album.
  ASSERT_EQ(static_cast<CLibraryItem*>(clone.get())->SetCachedString(TAG_ALBUM, u"clone's"), S_OK);
  EXPECT_EQ(StringOf(original.get(), TAG_ALBUM), u"<none>") << "the clone's cache is its own";
}

TEST_F(LibraryItemTest, ReadingAsAnotherTypeLeavesTheStoredValueAlone) {
  Ref<IMediaItem> item = Bound();
  LONG number = 0;
  // "5 Seconds" read as an integer gives 5, yet the string read afterwards is still the stored
  // text and not the converted number.
  ASSERT_EQ(item->GetInt(TAG_ARTIST, &number), S_OK);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(StringOf(item.get(), TAG_ARTIST), u"5 Seconds") << "not the converted 5";
  float rating = 0;
  // A float read of the rating likewise leaves the integer 20 in place.
  ASSERT_EQ(item->GetFloat(TAG_RATING, &rating), S_OK);
  LONG stored = 0;
  ASSERT_EQ(item->GetInt(TAG_RATING, &stored), S_OK);
  EXPECT_EQ(stored, 20);
}

TEST_F(LibraryItemTest, CountsPresenceAndRemovalGoToTheRow) {
  Ref<IMediaItem> item = Bound();
  DWORD count = 0;
  ASSERT_EQ(item->GetTagCount(&count), S_OK);
  EXPECT_EQ(count, 4u) << "artist, rating and the two store times";
  BOOL present = FALSE;
  ASSERT_EQ(item->HasTag(TAG_RATING, &present), S_OK);
  EXPECT_TRUE(present);
  // Without a place for the answer the call fails instead of reporting.
  EXPECT_EQ(item->HasTag(TAG_RATING, nullptr), E_FAIL);
  ASSERT_EQ(item->RemoveTag(TAG_RATING), S_OK);
  ASSERT_EQ(item->HasTag(TAG_RATING, &present), S_OK);
  EXPECT_FALSE(present);
  ASSERT_EQ(item->Clear(), S_OK);
  ASSERT_EQ(item->GetTagCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  // The artist was the only string tag, so an empty str_tags shows that Clear reached the database
  // and not just the item.
  EXPECT_EQ(Scalar(u"select count(*) from str_tags;"), 0);
}

TEST_F(LibraryItemTest, ABlobStreamOfTheItemWritesItsTag) {
  Ref<IMediaItem> item = Bound();
  IStream* stream = nullptr;
  // The stream is created for three bytes and released before it is opened again for reading.
  ASSERT_EQ(item->CreateBlobStream(TAG_MCDI, 0, &stream, 3), S_OK);
  ULONG done = 0;
  stream->Write("abc", 3, &done);
  stream->Release();
  ASSERT_EQ(item->OpenBlobStream(TAG_MCDI, 0, &stream), S_OK);
  char bytes[3] = {};
  stream->Read(bytes, 3, &done);
  stream->Release();
  EXPECT_EQ(std::string(bytes, 3), "abc");
  DWORD size = 0;
  // A null buffer asks only for the size, which is 3 for the three bytes written.
  ASSERT_EQ(item->GetBytes(TAG_MCDI, nullptr, &size), S_OK);
  EXPECT_EQ(size, 3u);
}

TEST_F(LibraryItemTest, AReadOnlyViewForwardsReadsAndRefusesWrites) {
  Ref<IMediaItem> item = Bound();
  // The view wraps the bound item: reads are passed on, while writes stop at the view and never
  // reach the entry.
  Ref<IMediaItem> view(CreateReadOnlyItem(item.get()));
  LONG rating = 0;
  ASSERT_EQ(view->GetInt(TAG_RATING, &rating), S_OK);
  EXPECT_EQ(rating, 20);
  EXPECT_EQ(view->SetInt(TAG_RATING, 1), E_FAIL);
  EXPECT_EQ(view->Clear(), E_FAIL);
  EXPECT_EQ(StoredRating(), 20);
  BOOL readOnly = FALSE;
  // Index 5 lies past the four tags of the entry, yet the view still answers S_OK and reports it
  // read-only.
  EXPECT_EQ(view->IsReadOnlyAt(5, &readOnly), S_OK);
  EXPECT_TRUE(readOnly);
  BOOL present = FALSE;
  EXPECT_EQ(view->HasTag(TAG_ARTIST, &present), S_OK);
  EXPECT_TRUE(present);
  IUnknown* bound = nullptr;
  // The view does not hand out the library-bound interface.
  EXPECT_EQ(view->QueryInterface(IID_ILibraryItem, reinterpret_cast<void**>(&bound)), E_NOINTERFACE);
  // A view over nothing answers E_FAIL to reads.
  Ref<IMediaItem> empty(CreateReadOnlyItem(nullptr));
  EXPECT_EQ(empty->GetInt(TAG_RATING, &rating), E_FAIL);
}

TEST_F(LibraryItemTest, ServiceItemsAreHiddenEntriesThatHoldTheirBatch) {
  Ref<IMediaItem> service;
  BOOL created = FALSE;
  // created goes in as the permission to create: FALSE refuses the missing item, and TRUE creates
  // it and comes back TRUE.
  EXPECT_EQ(library_->OpenServiceItem(u"podcasts", service.out(), &created), E_FAIL) << "creating not allowed";
  created = TRUE;
  ASSERT_EQ(library_->OpenServiceItem(u"podcasts", service.out(), &created), S_OK);
  EXPECT_TRUE(created);
  ASSERT_EQ(service->SetString(TAG_ARTIST, u"feeds"), S_OK);
  // Writing to the service item opens a batch, which stays open while the item is held.
  EXPECT_GT(library_->Database()->TransactionDepth(), 0) << "its batch is open";
  Ref<IMediaItem> none;
  // Its entry is hidden: the ordinary open by this name fails.
  EXPECT_EQ(library_->OpenItem(u"zblc.svc.podcasts", LIBITEM_BOUND, LIBOPEN_OPEN_EXISTING, none.out()), E_FAIL);
  // The pointer is taken out of the Ref and released by hand, so the final release happens here,
  // before the depth is checked.
  IMediaItem* held = service.get();
  *service.out() = nullptr;
  held->Release();
  EXPECT_EQ(library_->Database()->TransactionDepth(), 0) << "its release ends the batch";
  // Both artist values are in the file after the close, "feeds" among them, so the batch ended
  // with its write kept.
  EXPECT_EQ(ShellAfterClose("select value from str_data order by value;"), "5 Seconds\nfeeds");
}

}  // namespace
