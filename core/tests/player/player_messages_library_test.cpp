// Player callback messages that reach the media library: items by path, stored copies, new and
// query items, queries, the library's interface, kept tags, status, reopening and its move.
// Messages that made nothing answer -1.
#include "core/player/core_media_library.h"
#include "core/settings/settings.h"
#include "library_location.h"
#include "media_item.h"
#include "media_library.h"
#include "media_list.h"
#include "player_message_cases.h"
#include "querytags.h"
#include "tagids.h"

namespace zb::testing {
namespace {

// Sends the player callback messages that reach the media library, mostly as tables handed to
// RunMessageCases, which checks each result and the out buffer's guard bytes before running the
// case's check. The fixture makes detached items with a source and an artist, and reads stored
// copies back by source through the core's library link. Cases run in table order and share state:
// the store case puts an item in the library that the later path lookup finds, and the query test
// makes a query item in one table that later tables use. Objects written to an out buffer carry a
// reference that the check gives back.
class LibraryMessages : public MessageTest {
 protected:
  // A detached item of the source with an artist.
  static IMediaItem* Item(const char16_t* source, const char16_t* artist) {
    // The caller owns the returned reference; both tests release it once the message cases that
    // capture it are done.
    CMediaItem* item = CreateMediaItem();
    item->SetSource(source);
    if (artist) item->SetString(TAG_ARTIST, artist);
    return item;
  }
  IMediaItem* Stored(const char16_t* source) {
    IMediaItem* item = nullptr;
    // Null when the library has no item of that source; a found item comes with a reference the
    // caller releases.
    return SUCCEEDED(core_->GetLibraryLink()->FindItem(source, &item, 0)) ? item : nullptr;
  }
};

// Reads the first pointer-sized bytes of the out buffer, so use it only where the case expects an
// object written: untouched bytes are guards, not null.
void ReleaseOut(MessageArgs& a) {
  if (auto* object = a.out->As<IUnknown*>()) object->Release();
}

TEST_F(LibraryMessages, ItemsAreStoredFoundAndMade) {
  IMediaItem* song = Item(u"\\Music\\stored.fake", u"Band");
  RunMessageCases({
      {"4106 store", PLAYER_MSG_STORE_ITEM, [&](MessageArgs& a) { a.Pointer(song); }, 0,
       [this](MessageArgs&) {
         // Found only because the store case ran first in this table; the artist shows the tags
         // went into the library too.
         IMediaItem* stored = Stored(u"\\Music\\stored.fake");
         EXPECT_EQ(StringTag(stored, TAG_ARTIST), u"Band");
         if (stored) stored->Release();
       }},
      {"4106 no item", PLAYER_MSG_STORE_ITEM, nullptr, -1, nullptr},
      {"4105 by path", PLAYER_MSG_GET_ITEM_BY_PATH,
       [](MessageArgs& a) { a.Text(u"\\Music\\stored.fake"); a.Out(sizeof(void*)); }, 0,
       [](MessageArgs& a) {
         // The path lookup returns the item stored by the first case, artist and all, so moving
         // that case would break this one.
         EXPECT_EQ(StringTag(a.out->As<IMediaItem*>(), TAG_ARTIST), u"Band");
         ReleaseOut(a);
       }},
      {"4105 no out", PLAYER_MSG_GET_ITEM_BY_PATH, [](MessageArgs& a) { a.Text(u"\\Music\\stored.fake"); a.Out(2); }, 0,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      {"4155 from an item", PLAYER_MSG_GET_ITEM_FROM_OBJECT, [&](MessageArgs& a) { a.Pointer(song); a.Out(sizeof(void*)); }, 0,
       [](MessageArgs& a) {
         // The object handed in is answered with an item carrying its tags.
         EXPECT_EQ(StringTag(a.out->As<IMediaItem*>(), TAG_ARTIST), u"Band");
         ReleaseOut(a);
       }},
      {"4155 no object", PLAYER_MSG_GET_ITEM_FROM_OBJECT, [](MessageArgs& a) { a.Out(sizeof(void*)); }, 0,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      {"4115 create", PLAYER_MSG_CREATE_ITEM, [](MessageArgs& a) { a.Text(u"\\Music\\new.fake"); a.Out(sizeof(void*)); }, 0,
       [](MessageArgs& a) {
         // The created item keeps the source given as wide text.
         EXPECT_EQ(SourceOf(a.out->As<IMediaItem*>()), u"\\Music\\new.fake");
         ReleaseOut(a);
       }},
      {"4115 no source made nothing", PLAYER_MSG_CREATE_ITEM, [](MessageArgs& a) { a.Out(sizeof(void*)); }, -1,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      {"4121 new with source", PLAYER_MSG_NEW_ITEM, [](MessageArgs& a) { a.Text(u"\\Music\\n.fake"); a.Out(sizeof(void*)); }, -1,
       [](MessageArgs& a) {
         // This message answers -1 even when it writes an item, so only the check shows that one
         // was made.
         EXPECT_EQ(SourceOf(a.out->As<IMediaItem*>()), u"\\Music\\n.fake");
         ReleaseOut(a);
       }},
      {"4121 new without", PLAYER_MSG_NEW_ITEM, [](MessageArgs& a) { a.Out(sizeof(void*)); }, -1,
       [](MessageArgs& a) {
         // Without a source text the new item still comes, with an empty source.
         EXPECT_EQ(SourceOf(a.out->As<IMediaItem*>()), u"");
         ReleaseOut(a);
       }},
      {"4121 no out", PLAYER_MSG_NEW_ITEM, [](MessageArgs& a) { a.Out(2); }, -1,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      {"4117 mark a folder valid", PLAYER_MSG_MARK_VALID, [](MessageArgs& a) { a.Text(u"\\Music\\*"); }, 0, nullptr},
      {"4118 mark invalid", PLAYER_MSG_MARK_INVALID, [](MessageArgs& a) { a.Text(u"\\Music\\stored.fake"); }, 0, nullptr},
      {"4118 no source", PLAYER_MSG_MARK_INVALID, nullptr, 0, nullptr},
  });
  // Released only after the table, since the arrange lambdas capture song by reference.
  song->Release();
}

TEST_F(LibraryMessages, QueriesRunThroughThePlayer) {
  IMediaItem* song = Item(u"\\Music\\q.fake", u"Quartet");
  // Stored up front, and asserted, so the queries below have at least one item with an artist.
  ASSERT_EQ(PlayerCallback(PLAYER_MSG_STORE_ITEM, song, sizeof song, nullptr, 0), 0);
  song->Release();
  // Filled by the first table's check and used by the later tables; the assert after that table
  // stops before a null query is used.
  IMediaItem* query = nullptr;
  RunMessageCases({
      {"4129 query item", PLAYER_MSG_CREATE_QUERY_ITEM, [](MessageArgs& a) { a.Out(sizeof(void*)); }, 0,
       [&](MessageArgs& a) {
         // This reference is kept past the check and given back at the end of the test.
         query = a.out->As<IMediaItem*>();
         EXPECT_NE(query, nullptr);
       }},
      {"4129 no out", PLAYER_MSG_CREATE_QUERY_ITEM, [](MessageArgs& a) { a.Out(2); }, -1,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
  });
  ASSERT_NE(query, nullptr);
  RunMessageCases({
      {"4130 every item", PLAYER_MSG_QUERY_MEDIA, [&](MessageArgs& a) { a.Pointer(query); a.Out(sizeof(void*)); }, 0,
       [](MessageArgs& a) {
         auto* list = a.out->As<IMediaList*>();
         ASSERT_NE(list, nullptr);
         IMediaItem* found = nullptr;
         EXPECT_EQ(list->FindBySource(u"\\Music\\q.fake", &found), S_OK);
         if (found) found->Release();
         list->Release();
       }},
      {"4130 no query made nothing", PLAYER_MSG_QUERY_MEDIA, [](MessageArgs& a) { a.Out(sizeof(void*)); }, -1,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
  });
  // Names the artist tag as the one whose values the next query asks for; the stored Quartet item
  // makes the count at least one.
  LONG valueTag = static_cast<LONG>(TAG_ARTIST);
  ASSERT_EQ(query->SetInstance(QTAG_PARAMS, QPARAM_VALUE_TAG, &valueTag, sizeof valueTag), S_OK);
  RunMessageCases({
      {"4128 artists", PLAYER_MSG_QUERY_VALUES, [&](MessageArgs& a) { a.Pointer(query); a.Out(sizeof(void*)); }, 0,
       [](MessageArgs& a) {
         auto* result = a.out->As<IMediaResult*>();
         ASSERT_NE(result, nullptr);
         DWORD count = 0;
         EXPECT_EQ(result->GetCount(&count), S_OK);
         EXPECT_GE(count, 1u);
         result->Release();
       }},
      {"4128 no query", PLAYER_MSG_QUERY_VALUES, [](MessageArgs& a) { a.Out(sizeof(void*)); }, -1,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
  });
  query->Release();
}

TEST_F(LibraryMessages, TheLibraryItselfItsTagsStatusAndPlace) {
  // The record's size comes first; the status message fills the rest in place, with no out buffer.
  MEDIA_LIBRARY_STATUS status = {sizeof status, 0, 0, 0};
  RunMessageCases({
      {"4364 interface", PLAYER_MSG_GET_MEDIA_LIBRARY, [](MessageArgs& a) { a.Out(sizeof(void*)); }, S_OK,
       [](MessageArgs& a) {
         // This message answers with S_OK and E_INVALIDARG rather than 0 and -1.
         EXPECT_NE(a.out->As<void*>(), nullptr);
         ReleaseOut(a);
       }},
      {"4364 no out", PLAYER_MSG_GET_MEDIA_LIBRARY, nullptr, E_INVALIDARG, nullptr},
      {"4365 keep a tag", PLAYER_MSG_ADD_KEPT_TAG, [](MessageArgs& a) { a.Word(TAG_ALBUM); }, 0, nullptr},
      {"4366 drop it", PLAYER_MSG_REMOVE_KEPT_TAG, [](MessageArgs& a) { a.Word(TAG_ALBUM); }, 0, nullptr},
      {"4366 no tag", PLAYER_MSG_REMOVE_KEPT_TAG, nullptr, 0, nullptr},
      {"4368 status", PLAYER_MSG_GET_LIBRARY_STATUS, [&](MessageArgs& a) { a.Pointer(&status, sizeof status); }, 0,
       [&](MessageArgs&) { EXPECT_EQ(status.open, 1u); }},
      {"4368 no record", PLAYER_MSG_GET_LIBRARY_STATUS, nullptr, 0, nullptr},
      {"4369 reopen", PLAYER_MSG_REOPEN_LIBRARY, nullptr, 0,
       [this](MessageArgs&) {
         // After the reopen the library must report itself open again through the core's link.
         MEDIA_LIBRARY_STATUS after = {sizeof after, 0, 0, 0};
         EXPECT_EQ(core_->GetLibraryLink()->GetStatus(&after), S_OK);
         EXPECT_EQ(after.open, 1u);
       }},
  });
  // The library moves to the folder the settings name now.
  CreateDirectoryW(u"\\Moved", nullptr);
  // Changed after the tables so only the move sees the new folder.
  wcscpy(GetSettings()->metadataLocation, u"\\Moved");
  // The path is derived from the settings before the move, so the check looks where the library
  // should now be.
  const std::u16string target = GetLibraryDatabasePath(*GetSettings());
  // The move answers 1, not 0, when it succeeds.
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_MOVE_LIBRARY, nullptr, 0, nullptr, 0), 1);
  EXPECT_NE(GetFileAttributesW(target.c_str()), INVALID_FILE_ATTRIBUTES) << "no library at the new place";
}

}  // namespace
}  // namespace zb::testing
