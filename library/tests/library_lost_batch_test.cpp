// A batch of the scan's writes that never reaches the file, whichever way it ends: its commit on
// the owner's thread or on the analysis thread meets a full store, it is rolled back, the
// connection closes under it, the library reopens or moves while the analysis holds it. Each
// time the scan is told once to start over, once the library writes again, so its songs are
// stored again rather than counted as stored; and the analysis never ends another's batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "library_fixture.h"
#include "testing/small_store.h"

namespace {

using namespace libtest;

// The store is made before the fixture's device, which then lies on it.
struct StoreMadeFirst {
  zb::testing::SmallStore store{16 << 20};
};

class LibraryLostBatchTest : public StoreMadeFirst, public LibraryTest {
 protected:
  LONG Depth() {
    CLibraryLock lock(library_);
    return library_->Database() ? library_->Database()->TransactionDepth() : -1;
  }
  // The batch's songs: enough that its commit has the file grow (an overwrite in place needs no
  // room), still few enough to wait in the page cache until then.
  void AddLostEntries() {
    Exec("insert into media values (NULL, '\\lost.mp3', 1, 0, 0, 0, datetime('now'));");
    const std::string name(3000, 'x');
    for (int i = 0; i < 100; ++i) Exec("insert into media values (NULL, '\\lost " + name + std::to_string(i) + "', 1, 0, 0, 0, 0);");
  }
  // Until the analysis has done what it was handed.
  bool AnalysisDone() {
    for (int i = 0; i < 3000 && library_->IsBusy(); ++i) Sleep(10);
    return !library_->IsBusy();
  }
  bool Usable() {
    MEDIALIBRARYSTATUS status{sizeof status, 0, 0, 0};
    return SUCCEEDED(library_->GetStatus(&status)) && status.open && !status.suspended;
  }
  // Writing stops inside whatever is open: the database may grow no further.
  void FillTheDatabase() {
    Exec("PRAGMA max_page_count = " + std::to_string(Scalar(u"PRAGMA page_count;")) + ";");
    const std::string row(3000, 'x');
    for (int i = 0; i < 500 && !library_->WriteSuspended(); ++i)
      Exec("insert into media values (NULL, '" + row + std::to_string(i) + "', 1, 0, 0, 0, 0);");
  }
  // The scan's end of a batch: its bulk level over the others, handed to the analysis.
  void EndAsTheScanDoes() {
    library_->ChangeMode(LIBMODE_BULK, LIBMODE_BULK);
    library_->ChangeMode(0, LIBMODE_SCAN | LIBMODE_TEMP_TAGS);
    library_->ChangeMode(0, LIBMODE_BULK);
  }
};

TEST_F(LibraryLostBatchTest, EveryWayABatchIsLostHasTheScanStoreItsSongsAgainOnce) {
  if (!store.unavailable().empty()) GTEST_SKIP() << store.unavailable();
  const struct {
    const char* way;
    std::function<void()> lose;  // a batch holding "\lost.mp3" ends without reaching the file
  } cases[] = {
      {"its commit on the owner's thread meets the full store",
       [&] {
         library_->ChangeMode(LIBMODE_SCAN, 0);
         AddLostEntries();
         store.Fill();
         EXPECT_EQ(library_->ChangeMode(0, LIBMODE_SCAN), E_FAIL);
       }},
      {"its commit on the analysis thread meets the full store",
       [&] {
         library_->ChangeMode(LIBMODE_TEMP_TAGS | LIBMODE_SCAN, 0);
         AddLostEntries();
         store.Fill();
         EndAsTheScanDoes();
         ASSERT_TRUE(AnalysisDone());
         EXPECT_TRUE(library_->WriteSuspended());
       }},
      {"writing stopped inside it, so it is rolled back under the level the analysis ends",
       [&] {
         library_->ChangeMode(LIBMODE_TEMP_TAGS, 0);
         AddLostEntries();
         FillTheDatabase();
         ASSERT_TRUE(library_->WriteSuspended());
         EndAsTheScanDoes();
         ASSERT_TRUE(AnalysisDone());
       }},
      {"the connection closes under it (an error that means the file cannot be opened)",
       [&] {
         library_->ChangeMode(LIBMODE_SCAN, 0);
         AddLostEntries();
         Exec("attach database '\\No Such Folder\\gone.db' as gone;");  // closes at the last unlock
         EXPECT_FALSE(Usable());
       }},
      {"the library reopens while the analysis holds it",
       [&] {
         {
           CLibraryLock hold(library_);  // the analysis waits for it
           library_->ChangeMode(LIBMODE_TEMP_TAGS, 0);
           AddLostEntries();
           EndAsTheScanDoes();
           library_->Reopen();
           library_->ChangeMode(LIBMODE_SCAN, 0);  // a batch of the connection now in use
         }
         ASSERT_TRUE(AnalysisDone());
         EXPECT_EQ(Depth(), 1) << "the analysis leaves the new connection's batch open";
         EXPECT_EQ(library_->ChangeMode(0, LIBMODE_SCAN), S_OK);
       }},
      {"the library moves while the analysis holds it",
       [&] {
         {
           CLibraryLock hold(library_);
           library_->ChangeMode(LIBMODE_TEMP_TAGS, 0);
           AddLostEntries();
           EndAsTheScanDoes();
           EXPECT_EQ(library_->MoveLibrary(u"\\Moved\\metadata.db", nullptr, nullptr), 1);
           library_->ChangeMode(LIBMODE_SCAN, 0);
         }
         ASSERT_TRUE(AnalysisDone());
         EXPECT_EQ(Depth(), 1) << "the analysis leaves the new connection's batch open";
         EXPECT_EQ(library_->ChangeMode(0, LIBMODE_SCAN), S_OK);
       }},
  };
  fs::create_directories(device_.Host("Moved"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    OpenLibrary();
    ASSERT_TRUE(Usable());
    sink_.calls.clear();
    c.lose();
    // As the player's retry does, once there is room again.
    store.Free();
    if (!Usable()) library_->Reopen();
    EXPECT_TRUE(Usable());
    EXPECT_EQ(Scalar(u"select count(*) from media where source='\\lost.mp3';"), 0) << "the batch never reached the file";
    EXPECT_EQ(std::count(sink_.calls.begin(), sink_.calls.end(), "opened"), 1) << "the scan starts over";
    EXPECT_FALSE(library_->WriteSuspended());
    sink_.calls.clear();
    library_->Reopen();
    EXPECT_EQ(std::count(sink_.calls.begin(), sink_.calls.end(), "opened"), 0) << "a reopen after it has nothing to redo";
  }
}

}  // namespace
