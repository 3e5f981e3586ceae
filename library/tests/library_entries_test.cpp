// Entries through the library's interface: status, lookups and deletes by source, the scan's
// marks and invalidation with their events, listeners and their filters (including the value
// events the schema's triggers raise), and the checks OpenItem makes before anything else.
#include <gtest/gtest.h>

#include "helpers.h"
#include "library_fixture.h"

namespace {

using namespace libtest;
using testing_helpers::NewItem;
using testing_helpers::Ref;
using testing_helpers::Take;

// Opens the library, then seeds four entries (three device paths and one service source) and one
// integer tag on mid 1. Valid joins every entry's valid column in mid order; all four start at 1.
class LibraryEntriesTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    OpenLibrary();
    Exec("insert into media values (1, '\\Storage Card\\Music\\a.mp3', 1, 0, 0, 0, '2000-01-01 00:00:00');"
         "insert into media values (2, '\\Storage Card\\Music\\b.mp3', 1, 0, 0, 0, '2000-01-01 00:00:00');"
         "insert into media values (3, '\\Storage Card\\Other\\c.mp3', 1, 0, 0, 0, '2000-01-01 00:00:00');"
         "insert into media values (4, 'zblc.svc.podcasts', 1, 0, 0, 0, '2000-01-01 00:00:00');"
         "insert into int_tags values (1, 132074, 0, 5);");
  }
  std::string Valid() {
    CLibraryLock lock(library_);
    // The ordered subquery fixes the order that group_concat joins in, mid 1 first.
    CSqlQuery q = library_->Database()->ExecQuery(u"select group_concat(valid) from (select valid from media order by mid);");
    return q.Eof() ? "" : WideToUtf8(q.GetText(0, u""));
  }
  EventRecorder events_;
};

// A size of 12 is not the structure's size, so the call fails and the fields keep their 7s. Only
// after size is set to sizeof does the call succeed.
TEST_F(LibraryEntriesTest, StatusNeedsItsSizeAndTellsTheState) {
  MEDIALIBRARYSTATUS status{12, 7, 7, 7};
  EXPECT_EQ(library_->GetStatus(&status), E_FAIL);
  EXPECT_EQ(status.open, 7u) << "left untouched";
  EXPECT_EQ(library_->GetStatus(nullptr), E_FAIL);
  status.size = sizeof status;
  EXPECT_EQ(library_->GetStatus(&status), S_OK);
  EXPECT_EQ(status.open, 1u);
  EXPECT_EQ(status.suspended, 0u);
  EXPECT_EQ(status.busy, 0u);
}

TEST_F(LibraryEntriesTest, ItemExistsLooksTheSourceUp) {
  EXPECT_EQ(library_->ItemExists(u"\\storage card\\music\\A.MP3"), S_OK) << "sources compare without case";
  EXPECT_EQ(library_->ItemExists(u"\\Storage Card\\Music\\z.mp3"), E_FAIL);
  EXPECT_EQ(library_->ItemExists(nullptr), E_FAIL);
}

// A '%' in the source fails, so the delete matches whole sources only. Deleting a.mp3 also removes
// mid 1's only tag row. The event text is the argument as written, upper case included. Deleting
// the "podcasts" service entry leaves 2 of the 4 entries.
TEST_F(LibraryEntriesTest, DeleteItemsMatchesTheWholeSourceAndTakesTheTags) {
  events_.Listen(library_, LIBEVENT_ITEMS_REMOVED);
  EXPECT_EQ(library_->DeleteItems(u"\\Storage Card\\Music\\%"), E_FAIL) << "no wildcards";
  EXPECT_EQ(library_->DeleteItems(u"\\STORAGE CARD\\MUSIC\\A.MP3"), S_OK);
  EXPECT_EQ(Scalar(u"select count(*) from media where mid=1;"), 0);
  EXPECT_EQ(Scalar(u"select count(*) from int_tags;"), 0);
  ASSERT_EQ(events_.raised.size(), 1u);
  EXPECT_EQ(events_.raised[0].text, u"\\STORAGE CARD\\MUSIC\\A.MP3");
  EXPECT_EQ(library_->DeleteServiceItem(u"podcasts"), S_OK);
  EXPECT_EQ(Scalar(u"select count(*) from media;"), 2);
}

TEST_F(LibraryEntriesTest, MarksSetTheScansMarkAndRaiseTheirEvents) {
  events_.Listen(library_, LIBEVENT_MARKED_VALID);
  events_.Listen(library_, LIBEVENT_MARKED_INVALID);
  // Marks mids 1 and 2 invalid (0). Repeating the call changes no row, so it raises no event,
  // which leaves three events in total.
  EXPECT_EQ(library_->MarkInvalid(u"\\Storage Card\\Music\\", TRUE), S_OK);
  EXPECT_EQ(Valid(), "0,0,1,1");
  EXPECT_EQ(library_->MarkInvalid(u"\\Storage Card\\Music\\", TRUE), S_OK) << "no row left to change: no event";
  EXPECT_EQ(library_->MarkValid(u"\\storage card\\music\\b.mp3", FALSE), S_OK);
  // MarkValid sets this scan's mark 2 and moves lastdate past the seeded 2000 date. Folder marks
  // are reported with "*" appended.
  EXPECT_EQ(Valid(), "0,2,1,1") << "the Local Content scan's mark is 2";
  EXPECT_EQ(Scalar(u"select lastdate > '2001' from media where mid=2;"), 1);
  EXPECT_EQ(library_->MarkValid(u"\\Storage Card\\", TRUE), S_OK);
  EXPECT_EQ(Valid(), "2,2,2,1");
  EXPECT_EQ(library_->MarkValid(nullptr, FALSE), E_FAIL);
  EXPECT_EQ(library_->MarkInvalid(nullptr, TRUE), E_FAIL);
  ASSERT_EQ(events_.raised.size(), 3u);
  EXPECT_EQ(events_.raised[0].event, DWORD(LIBEVENT_MARKED_INVALID));
  EXPECT_EQ(events_.raised[0].text, u"\\Storage Card\\Music\\*");
  EXPECT_EQ(events_.raised[1].event, DWORD(LIBEVENT_MARKED_VALID));
  EXPECT_EQ(events_.raised[1].text, u"\\storage card\\music\\b.mp3");
  EXPECT_EQ(events_.raised[2].text, u"\\Storage Card\\*");
}

// Trace: mid 3 starts at 2 and is never touched by an unforced call. With pass 0 nothing changes.
// With pass 3, the second and third calls are what count: the third invalidates mids 1, 2 and 4.
// Later passes leave mid 1 at 1 again. Forcing sets all four to 0, mid 3 included. Two events are
// raised, both with empty text.
TEST_F(LibraryEntriesTest, InvalidationWaitsForTheScansPassUnlessForced) {
  events_.Listen(library_, LIBEVENT_MARKED_INVALID);
  Exec("update media set valid = 2 where mid = 3;");
  EXPECT_EQ(library_->InvalidateAll(FALSE), S_OK);
  EXPECT_EQ(Valid(), "1,1,2,1") << "the Local Content scan's pass number 0 is never reached";
  sink_.pass = 3;
  library_->InvalidateAll(FALSE);
  EXPECT_EQ(Valid(), "1,1,2,1");
  library_->InvalidateAll(FALSE);
  EXPECT_EQ(Valid(), "0,0,2,0") << "the third unforced call is pass 3";
  library_->InvalidateAll(FALSE);
  Exec("update media set valid = 1 where mid = 1;");
  library_->InvalidateAll(FALSE);
  EXPECT_EQ(Valid(), "1,0,2,0") << "later passes do not invalidate again";
  Exec("update media set valid = 1;");
  EXPECT_EQ(library_->InvalidateAll(TRUE), S_OK);
  EXPECT_EQ(Valid(), "0,0,0,0");
  ASSERT_EQ(events_.raised.size(), 2u);
  EXPECT_EQ(events_.raised[0].text, u"");
  EXPECT_EQ(events_.raised[1].text, u"");
}

TEST_F(LibraryEntriesTest, ListenersAreCheckedKeptOnceAndFiltered) {
  // Event 10 and a null callback are both refused. Registering the same callback and context twice
  // is held once, so one mark raises one event. Unadvise succeeds even a second time, and
  // afterwards nothing is recorded.
  EXPECT_EQ(library_->Advise(10, 0, EventRecorder::Callback, 0), E_FAIL);
  EXPECT_EQ(library_->Advise(LIBEVENT_OPENED, 0, nullptr, 0), E_FAIL);
  events_.Listen(library_, LIBEVENT_MARKED_VALID);
  events_.Listen(library_, LIBEVENT_MARKED_VALID);
  library_->MarkValid(u"\\Storage Card\\Music\\a.mp3", FALSE);
  EXPECT_EQ(events_.raised.size(), 1u) << "the same registration is held once";
  EXPECT_EQ(library_->Unadvise(LIBEVENT_MARKED_VALID, 0, EventRecorder::Callback, reinterpret_cast<DWORD_PTR>(&events_)), S_OK);
  EXPECT_EQ(library_->Unadvise(LIBEVENT_MARKED_VALID, 0, EventRecorder::Callback, reinterpret_cast<DWORD_PTR>(&events_)), S_OK);
  library_->MarkValid(u"\\Storage Card\\Music\\b.mp3", FALSE);
  EXPECT_EQ(events_.raised.size(), 1u);
}

// A string value that no tag uses any more is announced by the schema's trigger, to listeners of
// that tag (or of every tag) only.
TEST_F(LibraryEntriesTest, TheLastUseOfAStringValueIsAnnounced) {
  constexpr DWORD kArtist = 0x00010005;
  constexpr DWORD kAlbum = 0x00010006;
  EventRecorder artist, album, every;
  artist.Listen(library_, LIBEVENT_VALUE_REMOVED, kArtist);
  album.Listen(library_, LIBEVENT_VALUE_REMOVED, kAlbum);
  every.Listen(library_, LIBEVENT_VALUE_REMOVED, 0);
  // 65541 is kArtist written in decimal. Two entries using strid 10 bring refcnt to 2. Deleting
  // mid 1's row lowers it to 1 with no event. Deleting b.mp3 (mid 2) removes the last use: the
  // artist and every-tag listeners each hear it once, the album listener does not, and the string
  // row is removed.
  Exec("insert into str_data values (10, 'Abba', 4, 0);"
       "insert into str_tags values (1, 65541, 0, 10); insert into str_tags values (2, 65541, 0, 10);");
  EXPECT_EQ(Scalar(u"select refcnt from str_data where strid=10;"), 2);
  Exec("delete from str_tags where mid=1;");
  EXPECT_TRUE(every.raised.empty()) << "still used by another entry";
  EXPECT_EQ(Scalar(u"select refcnt from str_data where strid=10;"), 1);
  EXPECT_EQ(library_->DeleteItems(u"\\Storage Card\\Music\\b.mp3"), S_OK);
  ASSERT_EQ(artist.raised.size(), 1u);
  EXPECT_EQ(artist.raised[0].tag, kArtist);
  EXPECT_EQ(artist.raised[0].value, u"Abba");
  EXPECT_EQ(every.raised.size(), 1u);
  EXPECT_TRUE(album.raised.empty());
  EXPECT_EQ(Scalar(u"select count(*) from str_data;"), 0) << "the unused value went";
}

TEST_F(LibraryEntriesTest, OpenItemRefusesWhatItCannotOpen) {
  // Preset to a non-null value to show that a failed call clears it. Refused: a service source,
  // item kind 2, open mode 6, and CREATE_NEW on an existing path. A null out-pointer gives
  // E_POINTER.
  IMediaItem* item = reinterpret_cast<IMediaItem*>(1);
  EXPECT_EQ(library_->OpenItem(u"zblc.svc.podcasts", LIBITEM_DETACHED, LIBOPEN_OPEN_EXISTING, &item), E_FAIL);
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(library_->OpenItem(u"\\x.mp3", 2, LIBOPEN_CREATE_NEW, &item), E_FAIL);
  EXPECT_EQ(library_->OpenItem(u"\\x.mp3", LIBITEM_DETACHED, 6, &item), E_FAIL);
  EXPECT_EQ(library_->OpenItem(u"\\Storage Card\\Music\\a.mp3", LIBITEM_BOUND, LIBOPEN_CREATE_NEW, &item), E_FAIL)
      << "it exists";
  EXPECT_EQ(library_->OpenItem(u"\\x.mp3", LIBITEM_DETACHED, LIBOPEN_CREATE_NEW, nullptr), E_POINTER);
}

TEST_F(LibraryEntriesTest, ANewDetachedItemCarriesTheSourceAndIsNotStored) {
  Ref<IMediaItem> item;
  // A new detached item keeps its source but adds no entry. CREATE_ALWAYS on an existing path
  // deletes the stored entry. CreateItem gives an item with no tags; count is preset to 9 to show
  // it gets written.
  ASSERT_EQ(library_->OpenItem(u"\\new.mp3", LIBITEM_DETACHED, LIBOPEN_CREATE_NEW, item.out()), S_OK);
  BSTR source = nullptr;
  item->GetSource(&source);
  EXPECT_EQ(Take(source), u"\\new.mp3");
  EXPECT_EQ(library_->ItemExists(u"\\new.mp3"), E_FAIL);
  Ref<IMediaItem> replaced;
  ASSERT_EQ(library_->OpenItem(u"\\Storage Card\\Music\\a.mp3", LIBITEM_DETACHED, LIBOPEN_CREATE_ALWAYS, replaced.out()),
            S_OK);
  EXPECT_EQ(library_->ItemExists(u"\\Storage Card\\Music\\a.mp3"), E_FAIL) << "create-always deleted the entry";
  Ref<IMediaItem> empty;
  ASSERT_EQ(library_->CreateItem(empty.out()), S_OK);
  DWORD count = 9;
  empty->GetTagCount(&count);
  EXPECT_EQ(count, 0u);
}

// A path on the device names one file whichever separator stands between its folders: every way
// in finds, marks, replaces or deletes the entry the scan made with backslashes, and storing
// makes no second entry. A URL keeps its slashes.
TEST_F(LibraryEntriesTest, APathNamesTheSameEntryWhicheverSeparatorItUses) {
  EXPECT_EQ(library_->ItemExists(u"\\Storage Card/Music/a.mp3"), S_OK);
  EXPECT_EQ(library_->ItemExists(u"/Storage Card/Music/a.mp3"), S_OK);
  Ref<IMediaItem> found;
  EXPECT_EQ(library_->FindItem(u"\\Storage Card/Music/b.mp3", found.out(), 0), S_OK);
  Ref<CMediaItem> loaded(CreateMediaItem());
  EXPECT_EQ(library_->LoadItem(u"\\Storage Card/Music/a.mp3", loaded.get()), S_OK);
  BOOL needed = FALSE;
  EXPECT_EQ(library_->NeedsUpdate(u"\\Storage Card/Other/c.mp3", nullptr, 0, nullptr, &needed), S_OK);
  EXPECT_EQ(library_->MarkInvalid(u"\\Storage Card/Music/", TRUE), S_OK);
  EXPECT_EQ(Valid(), "0,0,1,1");
  EXPECT_EQ(library_->MarkValid(u"\\Storage Card/Music/b.mp3", FALSE), S_OK);
  EXPECT_EQ(Valid(), "0,2,1,1");

  // Storing c.mp3 through forward slashes replaces its entry rather than adding one. Only the
  // stream adds an entry, taking the table from 4 to 5.
  EXPECT_EQ(library_->StoreEntry(NewItem(u"\\Storage Card/Other/c.mp3").get()), S_OK);
  EXPECT_EQ(library_->StoreEntry(NewItem(u"http://radio.example/live/stream.mp3").get()), S_OK);
  EXPECT_EQ(Scalar(u"select count(*) from media;"), 5) << "the file's entry was replaced, the stream's added";
  EXPECT_EQ(Scalar(u"select count(*) from media where source = '\\Storage Card\\Other\\c.mp3';"), 1);
  EXPECT_EQ(Scalar(u"select count(*) from media where source = 'http://radio.example/live/stream.mp3';"), 1);
  EXPECT_EQ(library_->DeleteItems(u"/Storage Card/Music/a.mp3"), S_OK);
  EXPECT_EQ(library_->ItemExists(u"\\Storage Card\\Music\\a.mp3"), E_FAIL);
}

TEST_F(LibraryEntriesTest, NothingWorksWithoutADatabase) {
  // The library folder is removed before reopening, so opening fails. GetStatus still succeeds and
  // reports open as 0, the other calls fail, and QueryMedia clears its out-pointer.
  CloseLibrary();
  fs::remove_all(device_.Host("Library"));
  HRESULT started = S_OK;
  OpenLibrary(kPath, &started);
  EXPECT_EQ(started, E_FAIL) << "its folder is gone";
  MEDIALIBRARYSTATUS status{sizeof status, 9, 9, 9};
  EXPECT_EQ(library_->GetStatus(&status), S_OK);
  EXPECT_EQ(status.open, 0u);
  EXPECT_EQ(library_->ItemExists(u"\\a.mp3"), E_FAIL);
  EXPECT_EQ(library_->DeleteItems(u"\\a.mp3"), E_FAIL);
  EXPECT_EQ(library_->MarkValid(u"\\a.mp3", FALSE), E_FAIL);
  EXPECT_EQ(library_->AgeEntries(), E_FAIL);
  IMediaItem* item = nullptr;
  EXPECT_EQ(library_->FindItem(u"\\a.mp3", &item, 0), E_POINTER);
  EXPECT_EQ(library_->OpenItem(u"\\a.mp3", LIBITEM_DETACHED, LIBOPEN_CREATE_NEW, &item), E_FAIL);
  Ref<IMediaItem> query;
  ASSERT_EQ(library_->CreateItem(query.out()), S_OK);
  IMediaList* list = reinterpret_cast<IMediaList*>(1);
  EXPECT_EQ(library_->QueryMedia(query.get(), &list), E_FAIL);
  EXPECT_EQ(list, nullptr);
}

}  // namespace
