// The mode word: the batches its bits open and close, what the Local Content scan is told, the
// flush of the temporary tags (and their rollback while writing is suspended), the bulk batch
// committed by the analysis thread that Close waits for, and the compaction at exit.
#include <gtest/gtest.h>

#include <functional>

#include "helpers.h"
#include "library_fixture.h"
#include "tag_value.h"

namespace {

using namespace libtest;
using testing_helpers::Ref;

class LibraryModesTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    OpenLibrary();
    sink_.calls.clear();
  }
  LONG Depth() {
    CLibraryLock lock(library_);
    return library_->Database()->TransactionDepth();
  }
  void AddEntry(const char* source) {
    Exec(std::string("insert into media values (NULL, '") + source + "', 1, 0, 0, 0, datetime('now'));");
  }
  // The int_tags rows as "mid=value", by mid.
  std::string IntTags() {
    CLibraryLock lock(library_);
    CSqlQuery row = library_->Database()->ExecQuery(
        u"select group_concat(mid || '=' || value) from (select mid, value from int_tags order by mid);");
    const char* text = row.Eof() ? nullptr : row.GetUtf8(0);
    return text ? text : "";
  }
  // Rows of the file as another program sees them once the library is gone.
  std::string SourcesOnFile() {
    CloseLibrary();
    return ShellValue(HostDb(), "select group_concat(source) from (select source from media order by mid);");
  }
};

struct BatchCase {
  DWORD bit;
  std::vector<std::string> onSet;
  std::vector<std::string> onClear;
};

TEST_F(LibraryModesTest, BatchBitsOpenAndCommitATransaction) {
  const BatchCase cases[] = {
      {LIBMODE_HOLD, {"unavailable"}, {"available"}},
      {LIBMODE_PLAYLIST, {}, {}},
      {LIBMODE_SCAN, {}, {}},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.bit);
    sink_.calls.clear();
    EXPECT_EQ(library_->ChangeMode(c.bit, 0), S_OK);
    EXPECT_EQ(library_->Mode(), c.bit);
    EXPECT_EQ(Depth(), 1);
    EXPECT_EQ(sink_.calls, c.onSet);
    sink_.calls.clear();
    EXPECT_EQ(library_->ChangeMode(c.bit, 0), S_OK) << "nothing changes";
    EXPECT_EQ(Depth(), 1);
    EXPECT_EQ(library_->ChangeMode(0, c.bit), S_OK);
    EXPECT_EQ(library_->Mode(), 0u);
    EXPECT_EQ(Depth(), 0);
    EXPECT_EQ(sink_.calls, c.onClear);
  }
}

TEST_F(LibraryModesTest, HoldAndSuspendedTellTheScanOnlyOnce) {
  library_->ChangeMode(LIBMODE_HOLD, 0);
  library_->ChangeMode(LIBMODE_SUSPENDED, 0);  // already unavailable through the hold
  library_->ChangeMode(0, LIBMODE_HOLD);       // still suspended
  library_->ChangeMode(0, LIBMODE_SUSPENDED);
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{"unavailable", "available"}));
  EXPECT_EQ(Depth(), 0) << "suspending opens no batch";
}

TEST_F(LibraryModesTest, NestedBatchesCommitWhenTheLastEnds) {
  library_->ChangeMode(LIBMODE_HOLD | LIBMODE_SCAN, 0);
  EXPECT_EQ(Depth(), 2);
  AddEntry("\\one.mp3");
  library_->ChangeMode(0, LIBMODE_SCAN);
  EXPECT_EQ(Depth(), 1);
  AddEntry("\\two.mp3");
  EXPECT_EQ(library_->ChangeMode(0, LIBMODE_HOLD), S_OK);
  EXPECT_EQ(SourcesOnFile(), "\\one.mp3,\\two.mp3");
}

TEST_F(LibraryModesTest, ClearingTheTempTagBatchFlushesItIntoTheMainTables) {
  library_->ChangeMode(LIBMODE_TEMP_TAGS, 0);
  EXPECT_EQ(Depth(), 1);
  AddEntry("\\kept.mp3");
  ASSERT_EQ(Scalar(u"select mid from media;"), 1);
  Exec("insert into temp_int_tags values (1, 132074, 0, 5); insert into temp_real_tags values (1, 206610, 0, 1.5);"
       "insert into temp_date_tags values (1, 264152, 0, '2007-01-01 00:00:00', '2007');"
       "insert into temp_guid_tags values (1, 412892, 0, x'00112233445566778899AABBCCDDEEFF');"
       // An entry deleted while its values were staged.
       "insert into temp_int_tags values (2, 132074, 0, 6); insert into temp_date_tags values (2, 264152, 0, "
       "'2008-01-01 00:00:00', '2008');");
  EXPECT_EQ(Scalar(u"select count(*) from int_tags;"), 0) << "staged only";
  EXPECT_EQ(library_->ChangeMode(0, LIBMODE_TEMP_TAGS), S_OK);
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(Scalar(u"select (select count(*) from int_tags) + (select count(*) from real_tags) + "
                   u"(select count(*) from date_tags) + (select count(*) from guid_tags);"),
            4);
  EXPECT_EQ(Scalar(u"select (select count(*) from temp_int_tags) + (select count(*) from temp_guid_tags);"), 0);
  EXPECT_EQ(Scalar(u"select value from int_tags where mid=1 and tag=132074;"), 5);
}

// The scan flushes while it waits for tags: the values move, the batch stays open, and what the
// batch does afterwards (an entry deleted, a rollback) takes them along as if still staged.
TEST_F(LibraryModesTest, AnEarlyFlushKeepsTheBatchOpenAndItsValuesWithIt) {
  library_->ChangeMode(LIBMODE_TEMP_TAGS, 0);
  for (const char* source : {"\\a.mp3", "\\b.mp3", "\\c.mp3"}) AddEntry(source);
  ASSERT_EQ(library_->SetTagValue(1, CTagValue::ForInt(TAG_RATING, 3), FALSE, nullptr), S_OK);
  ASSERT_EQ(library_->SetTagValue(2, CTagValue::ForInt(TAG_RATING, 4), FALSE, nullptr), S_OK);
  library_->FlushStagedTags(3);
  EXPECT_EQ(Scalar(u"select count(*) from int_tags;"), 0) << "fewer staged than asked for";
  library_->FlushStagedTags(2);
  EXPECT_EQ(Scalar(u"select count(*) from temp_int_tags;"), 0);
  EXPECT_EQ(IntTags(), "1=3,2=4");
  EXPECT_EQ(Depth(), 1);
  EXPECT_TRUE(library_->Mode() & LIBMODE_TEMP_TAGS);
  // Staged again after the flush, and an early-flushed entry deleted within the batch.
  ASSERT_EQ(library_->SetTagValue(3, CTagValue::ForInt(TAG_RATING, 5), FALSE, nullptr), S_OK);
  Exec("delete from media where mid=2;");
  EXPECT_EQ(library_->ChangeMode(0, LIBMODE_TEMP_TAGS), S_OK);
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(IntTags(), "1=3,3=5");
}

// The scan stages values in its batch while the player reads the library: each read, through an
// item of the library or a query, sees what was staged, and the batch goes on, for the scan alone
// to end. A read that ended it would commit, and on a full store fail, at every row the player
// shows, while the scan waited for the library.
TEST_F(LibraryModesTest, AReadSeesWhatTheBatchStagedAndLeavesTheBatchOpen) {
  library_->ChangeMode(LIBMODE_TEMP_TAGS, 0);
  AddEntry("\\a.mp3");
  const struct {
    const char* read;
    bool rating;                          // it reads the rating; else how many entries it finds
    LONG (*run)(CMediaLibrary* library);  // what it read, or -1
  } reads[] = {
      {"a value of an item", true,
       [](CMediaLibrary* library) {
         Ref<IMediaItem> item;
         LONG rating = -1;
         if (SUCCEEDED(library->FindItem(u"\\a.mp3", item.out(), 0))) item->GetInt(TAG_RATING, &rating);
         return rating;
       }},
      {"a whole item", true,
       [](CMediaLibrary* library) {
         Ref<IMediaItem> item;
         LONG rating = -1;
         if (SUCCEEDED(library->FindItem(u"\\a.mp3", item.out(), 0))) {
           BSTR artist = nullptr;
           item->GetString(TAG_ARTIST, &artist);  // loads the row
           SysFreeString(artist);
           item->GetInt(TAG_RATING, &rating);
         }
         return rating;
       }},
      {"a query", false,
       [](CMediaLibrary* library) {
         Ref<IMediaItem> query(CreateMediaItem());
         Ref<IMediaList> list;
         DWORD count = 0;
         if (SUCCEEDED(library->QueryMedia(query.get(), list.out()))) list->GetCount(&count);
         return static_cast<LONG>(count);
       }},
  };
  LONG rating = 1;
  for (const auto& r : reads) {
    SCOPED_TRACE(r.read);
    ++rating;
    ASSERT_EQ(library_->SetTagValue(1, CTagValue::ForInt(TAG_RATING, rating), FALSE, nullptr), S_OK);
    const LONG read = r.run(library_);
    EXPECT_EQ(read, r.rating ? rating : 1) << "the read sees the batch";
    EXPECT_EQ(Depth(), 1) << "the batch is still open";
    EXPECT_TRUE(library_->Mode() & LIBMODE_TEMP_TAGS);
  }
  EXPECT_EQ(library_->ChangeMode(0, LIBMODE_TEMP_TAGS), S_OK);
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(IntTags(), "1=" + std::to_string(rating));
}

TEST_F(LibraryModesTest, AnEarlyFlushIsRolledBackWithItsBatch) {
  library_->ChangeMode(LIBMODE_TEMP_TAGS, 0);
  AddEntry("\\flushed.mp3");
  ASSERT_EQ(library_->SetTagValue(1, CTagValue::ForInt(TAG_RATING, 3), FALSE, nullptr), S_OK);
  library_->FlushStagedTags(1);
  ASSERT_EQ(Scalar(u"select count(*) from int_tags;"), 1);
  Exec("PRAGMA max_page_count = " + std::to_string(Scalar(u"PRAGMA page_count;")) + ";");
  const std::string row(3000, 'x');
  for (int i = 0; i < 500 && !library_->WriteSuspended(); ++i) Exec("insert into media values (NULL, '" + row + std::to_string(i) + "', 1, 0, 0, 0, 0);");
  ASSERT_TRUE(library_->WriteSuspended());
  Exec("insert into temp_int_tags values (1, 132075, 0, 7);");
  library_->FlushStagedTags(0);
  EXPECT_EQ(Scalar(u"select count(*) from temp_int_tags;"), 1) << "no flush while writing is suspended";
  EXPECT_EQ(library_->ChangeMode(0, LIBMODE_TEMP_TAGS), E_FAIL);
  EXPECT_EQ(Scalar(u"select count(*) from int_tags;"), 0);
  EXPECT_EQ(Scalar(u"select count(*) from media;"), 0) << "the batch rolled back whole";
}

TEST_F(LibraryModesTest, TheTempTagBatchIsDiscardedWhenWritingWasSuspended) {
  library_->ChangeMode(LIBMODE_TEMP_TAGS, 0);
  AddEntry("\\staged.mp3");
  Exec("insert into temp_int_tags values (1, 132074, 0, 5);");
  // The database fills up inside the batch.
  Exec("PRAGMA max_page_count = " + std::to_string(Scalar(u"PRAGMA page_count;")) + ";");
  const std::string row(3000, 'x');
  for (int i = 0; i < 500 && !library_->WriteSuspended(); ++i) Exec("insert into media values (NULL, '" + row + std::to_string(i) + "', 1, 0, 0, 0, 0);");
  ASSERT_TRUE(library_->WriteSuspended());
  EXPECT_EQ(library_->ChangeMode(0, LIBMODE_TEMP_TAGS), E_FAIL);
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(Scalar(u"select count(*) from int_tags;"), 0);
  EXPECT_EQ(Scalar(u"select count(*) from media where source='\\staged.mp3';"), 0) << "the batch rolled back";
  // While suspended no new batch begins and the bit is not taken.
  EXPECT_EQ(library_->ChangeMode(LIBMODE_TEMP_TAGS, 0), S_OK);
  EXPECT_FALSE(library_->Mode() & LIBMODE_TEMP_TAGS);
  EXPECT_EQ(Depth(), 0);
}

// A batch that never reached the file leaves its songs counted as stored by the scan that staged
// them: once the library writes again, the reopen tells the scan to start over, and only once.
// The batch is lost either inside (writing stopped before its end) or at its end (the flush of
// its staged values meets the full store).
TEST_F(LibraryModesTest, ABatchLostToAFullStoreHasTheScanStartOverOnceWritingResumes) {
  const std::string row(3000, 'x');
  auto fillUp = [&] {
    Exec("PRAGMA max_page_count = " + std::to_string(Scalar(u"PRAGMA page_count;")) + ";");
    for (int i = 0; i < 500 && !library_->WriteSuspended(); ++i)
      Exec("insert into media values (NULL, '" + row + std::to_string(i) + "', 1, 0, 0, 0, 0);");
  };
  auto stageMany = [&] {
    for (int i = 0; i < 2000; ++i) Exec("insert into temp_int_tags values (1, " + std::to_string(200000 + i) + ", 0, 7);");
  };
  const struct {
    const char* name;
    std::function<void()> beforeEnd;  // with the batch open and one song in it
  } cases[] = {
      {"writing stopped inside the batch", fillUp},
      {"the flush at its end meets the full store",
       [&] {
         stageMany();
         Exec("PRAGMA max_page_count = " + std::to_string(Scalar(u"PRAGMA page_count;")) + ";");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    library_->ChangeMode(LIBMODE_TEMP_TAGS, 0);
    AddEntry("\\lost.mp3");
    c.beforeEnd();
    EXPECT_EQ(library_->ChangeMode(0, LIBMODE_TEMP_TAGS), E_FAIL);
    ASSERT_TRUE(library_->WriteSuspended());
    EXPECT_EQ(Scalar(u"select count(*) from media where source='\\lost.mp3';"), 0) << "the batch rolled back";

    Exec("PRAGMA max_page_count = 1000000;");
    sink_.calls.clear();
    library_->Reopen();
    EXPECT_FALSE(library_->WriteSuspended());
    EXPECT_EQ(sink_.calls, (std::vector<std::string>{"opened", "available"})) << "the scan starts over";
    sink_.calls.clear();
    library_->Reopen();
    EXPECT_EQ(sink_.calls, std::vector<std::string>{}) << "a reopen after it has nothing to redo";
  }
}

TEST_F(LibraryModesTest, TheBulkBatchIsCommittedByTheAnalysis) {
  library_->ChangeMode(LIBMODE_BULK, 0);
  for (int i = 0; i < 20; ++i) AddEntry(("\\bulk" + std::to_string(i)).c_str());
  EXPECT_EQ(library_->ChangeMode(0, LIBMODE_BULK), S_OK);
  bool done = false;
  for (int i = 0; i < 200 && !done; ++i) {
    done = !library_->IsBusy();
    if (!done) Sleep(20);
  }
  ASSERT_TRUE(done);
  EXPECT_EQ(library_->Mode(), 0u);
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(Scalar(u"select count(*) from sqlite_master where name='sqlite_stat1';"), 1) << "analyzed";
  MEDIALIBRARYSTATUS status{sizeof status, 0, 0, 9};
  library_->GetStatus(&status);
  EXPECT_EQ(status.busy, 0u);
}

// Close ends the bulk batch itself; the analysis it starts has finished when Close returns, and
// the object can go at once.
TEST_F(LibraryModesTest, CloseWaitsForTheAnalysisItStarts) {
  library_->ChangeMode(LIBMODE_BULK, 0);
  for (int i = 0; i < 20; ++i) AddEntry(("\\bulk" + std::to_string(i)).c_str());
  library_->Close(FALSE);
  EXPECT_FALSE(library_->IsBusy());
  library_->Release();
  library_ = nullptr;
  EXPECT_EQ(ShellValue(HostDb(), "select count(*) from media;"), "20");
  EXPECT_EQ(ShellValue(HostDb(), "select count(*) from sqlite_master where name='sqlite_stat1';"), "1");
}

TEST_F(LibraryModesTest, WithoutAConnectionNothingHappens) {
  library_->Close(FALSE);
  library_->Release();
  library_ = new CMediaLibrary(GetModuleHandleW(nullptr), &sink_);
  EXPECT_EQ(library_->ChangeMode(LIBMODE_HOLD, 0), S_OK);
  EXPECT_EQ(library_->Mode(), 0u);
  EXPECT_TRUE(sink_.calls.empty());
}

// Free pages are handed back at exit in steps of at most 64, and only when there are more than 8.
TEST_F(LibraryModesTest, CloseCompactsOnlyWhenAskedAndWorthIt) {
  struct Case {
    int rows;
    BOOL compact;
    bool allowed;
  };
  const Case cases[] = {{4, TRUE, true}, {200, TRUE, true}, {200, FALSE, true}, {200, TRUE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    OpenLibrary();
    library_->SetCompactAtExit(c.allowed);
    Exec("create table if not exists filler (data BLOB); delete from filler;");
    for (int i = 0; i < c.rows; ++i) Exec("insert into filler values (zeroblob(1900));");
    Exec("delete from filler;");
    const int freePages = Scalar(u"PRAGMA freelist_count;");
    ASSERT_GE(freePages, c.rows / 2);
    library_->Close(c.compact);
    library_->Release();
    library_ = nullptr;
    const bool vacuums = c.compact && c.allowed && freePages > 8;
    const int expected = vacuums ? freePages - (freePages < 64 ? freePages : 64) : freePages;
    EXPECT_EQ(ShellValue(HostDb(), "PRAGMA freelist_count;"), std::to_string(expected));
  }
}

}  // namespace
