// Writers of the library while the Local Content scan stages its entries in a batch of its own:
// the player's and the plug-ins' writes to entries (a rating, play counts, a whole item stored)
// join the scan's batch and leave it open for the scan to end, are read back meanwhile, and are
// in the library file with the scan's entries once the scan ended its batch.
#include "local_content_fixture.h"

#include <sqlite3.h>

#include <string>
#include <vector>

#include "media_item.h"
#include "source_key.h"

namespace {

using namespace lctest;

// The entry's rating as the library file holds it, read by a connection of its own.
LONG StoredRating(const fs::path& file, const std::u16string& source) {
  sqlite3* db = nullptr;
  LONG rating = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* select = nullptr;
    const char* sql = "select value from int_tags where tag=? and instance=0 and mid=(select mid from media where source=?);";
    if (sqlite3_prepare_v2(db, sql, -1, &select, nullptr) == SQLITE_OK) {
      const std::u16string key = LibrarySourceKey(source.c_str());
      sqlite3_bind_int(select, 1, static_cast<int>(TAG_RATING));
      sqlite3_bind_text16(select, 2, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(select) == SQLITE_ROW) rating = sqlite3_column_int(select, 0);
    }
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  return rating;
}

// A writer's way to an entry's rating while the scan stages: true when the library took it.
struct Write {
  const char* how;
  bool (*write)(CMediaLibrary* library, const std::u16string& source, LONG rating);
};

IMediaItem* Bound(CMediaLibrary* library, const std::u16string& source) {
  IMediaItem* item = nullptr;
  if (FAILED(library->OpenItem(source.c_str(), LIBITEM_BOUND, LIBOPEN_OPEN_EXISTING, &item))) return nullptr;
  return item;
}

const Write kWrites[] = {
    // As the skin's rating button and the ratings plug-in write: to the library's own item.
    {"the library's own item, written",
     [](CMediaLibrary* library, const std::u16string& source, LONG rating) {
       IMediaItem* item = Bound(library, source);
       const bool written = item && SUCCEEDED(item->SetInt(TAG_RATING, rating));
       if (item) item->Release();
       return written;
     }},
    // A plug-in that stores the library's own item once written, as the interface offers.
    {"the library's own item, written and stored",
     [](CMediaLibrary* library, const std::u16string& source, LONG rating) {
       IMediaItem* item = Bound(library, source);
       const bool written = item && SUCCEEDED(item->SetInt(TAG_RATING, rating)) && library->StoreItem(item) == S_OK;
       if (item) item->Release();
       return written;
     }},
    // As the player's store message does: a copy of the whole item stored as the entry.
    {"a copy of the item, stored",
     [](CMediaLibrary* library, const std::u16string& source, LONG rating) {
       IMediaItem* item = Bound(library, source);
       CMediaItem* copy = CreateMediaItem();
       const bool written = item && copy && SUCCEEDED(copy->CopyFrom(item, 0, -1, TRUE)) &&
                            SUCCEEDED(copy->SetInt(TAG_RATING, rating)) && library->StoreItem(copy) == S_OK;
       if (copy) copy->Release();
       if (item) item->Release();
       return written;
     }},
};

TEST_F(LocalContentTest, WritesDuringAScanJoinItsBatchAndAreStoredWhenTheScanEndsIt) {
  // Enough songs that the scan's batch stays open across its steps: a step stores what it can in
  // 30 ms, and a build without sanitizers stored 120 songs in one step, batch and all.
  std::vector<std::u16string> songs;
  for (int i = 0; i < 600; ++i) songs.push_back(OnCard(TestMusic().mp3, "Music/s" + std::to_string(i) + ".mp3"));
  CreateLocalContentLists();
  for (size_t i = 0; i < std::size(kWrites); ++i) {
    const Write& w = kWrites[i];
    SCOPED_TRACE(w.how);
    const std::u16string& song = songs[i];
    const LONG rating = static_cast<LONG>(11 + i);
    // The scan stored the song and stages the next ones.
    ASSERT_TRUE(PumpUntil([&] { return (library_->Mode() & LIBMODE_TEMP_TAGS) && Stored(song, TAG_SONG_TITLE) == u"Alpha"; },
                          60000))
        << "the scan stages its entries";
    const LONG depth = library_->Database()->TransactionDepth();
    ASSERT_TRUE(w.write(library_, song, rating));
    EXPECT_TRUE(library_->Mode() & LIBMODE_TEMP_TAGS) << "the scan's batch goes on";
    EXPECT_EQ(library_->Database()->TransactionDepth(), depth) << "and is the scan's to end";
    IMediaItem* item = Bound(library_, song);
    LONG read = 0;
    EXPECT_TRUE(item && SUCCEEDED(item->GetInt(TAG_RATING, &read)) && read == rating) << "read back: " << read;
    if (item) item->Release();
  }
  // The scan ends its batch, nothing left open: every song is in the library, and every write is
  // in its file.
  ASSERT_TRUE(PumpUntil(
      [&] {
        if (library_->Mode() != 0 || library_->Database()->TransactionDepth() != 0) return false;
        for (const std::u16string& song : songs)
          if (Stored(song, TAG_ARTIST) != u"The Band") return false;
        return true;
      },
      120000))
      << "the scan ended";
  std::u16string path = GetLibraryDatabasePath(*settings_);
  std::string relative;
  for (char16_t c : path.substr(1)) relative += c == u'\\' ? '/' : static_cast<char>(c);
  // The library holds its file alone while it lives: the file is read once it is gone.
  DestroyLocalContentLists();
  link_->Release();
  link_ = nullptr;
  library_ = nullptr;
  for (size_t i = 0; i < std::size(kWrites); ++i) {
    SCOPED_TRACE(kWrites[i].how);
    EXPECT_EQ(StoredRating(device_.Host(relative), songs[i]), static_cast<LONG>(11 + i));
  }
}

}  // namespace
