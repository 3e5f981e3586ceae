// Tag storage, one value at a time: writing a value into the table of its type (strings and
// blobs as shared rows with reference counts), reading one back, deleting tags, counting them,
// and the events and notifications that follow a change.
#include <cstring>

#include "blob_handles.h"
#include "media_library.h"
#include "tag_rows.h"
#include "tag_tables.h"
#include "tag_value.h"

namespace {

// Binds the three key parameters that the select, delete and insert statements share, in the order
// mid, tag, instance, with each DWORD cast to int. WriteValue binds any fourth parameter itself.
void BindKey(CSqlStatement& s, DWORD mid, DWORD tag, DWORD instance) {
  s.BindInt(1, static_cast<int>(mid));
  s.BindInt(2, static_cast<int>(tag));
  s.BindInt(3, static_cast<int>(instance));
}

// Copies the item's source into a std::u16string and frees the BSTR only after the copy. A null
// item, a failed GetSource or a null BSTR gives an empty string.
std::u16string SourceOf(IMediaItem* item) {
  BSTR source = nullptr;
  if (!item || FAILED(item->GetSource(&source)) || !source) return {};
  std::u16string text(source);
  SysFreeString(source);
  return text;
}

}  // namespace

// True as soon as one listener of the event has filter 0, meaning it listens to every tag, or a
// filter equal to this tag. For example, a listener filtered on 0x00010005 does not hear tag
// 0x00010006.
bool CMediaLibrary::Listens(DWORD event, DWORD tag) {
  for (const Listener& listener : listeners_[event]) {
    if (listener.tagFilter == 0 || listener.tagFilter == tag) return true;
  }
  return false;
}

// Returns before the source lookup when no listener would hear the event. The source comes from
// the item when one is given, otherwise from the entry's mid. SetTagValue passes kind 0 and
// DeleteTag passes kind 1.
void CMediaLibrary::RaiseTagEvent(DWORD mid, IMediaItem* item, DWORD kind, DWORD tag, DWORD instance,
                                  DWORD blobSize) {
  if (!Listens(LIBEVENT_TAGS_CHANGED, tag)) return;
  LIBEVENTINFO info{};
  info.size = sizeof info;
  info.kind = kind;
  info.tag = tag;
  info.instance = instance;
  info.blobSize = blobSize;
  const std::u16string source = item ? SourceOf(item) : GetSourceByMid(mid);
  RaiseEvent(LIBEVENT_TAGS_CHANGED, source.c_str(), &info);
}

// Gives the id of the text's row in the string data, adding the row when none matches. Empty text,
// a missing statement or a failed insert gives 0. In the kStringIdModes modes the stringIds_ cache
// answers first. Otherwise, or when the cache does not know the text, the find statement looks it
// up by length and text.
LONG CMediaLibrary::StringIdOf(const std::u16string& text) {
  CSqlStatement* find = Statement(kStmtFindStr);
  CSqlStatement* insertData = Statement(kStmtInsertStrData);
  if (!find || !insertData || text.empty()) return 0;
  const int length = static_cast<int>(text.size());
  const bool batch = (mode_ & kStringIdModes) != 0;
  // -1 stands for "not looked up", so outside the cached modes the query always runs.
  LONG strid = batch ? stringIds_.Find(*db_, text) : -1;
  if (strid < 0) {
    // Resets to 0 so that a query with no matching row leads to the insert below.
    strid = 0;
    find->BindInt(1, length);
    find->BindText(2, text.c_str());
    CSqlQuery row = find->ExecQuery();
    if (!row.Eof()) strid = row.GetInt(0, 0);
  }
  if (strid == 0) {
    insertData->BindText(1, text.c_str());
    insertData->BindInt(2, length);
    if (insertData->Execute() <= 0) return 0;
    // A new row's id is the database's last insert id, and it is recorded in the cache only in the
    // cached modes.
    strid = static_cast<LONG>(db_->LastInsertRowId());
    if (batch) stringIds_.Added(text, strid);
  }
  return strid;
}

// The statements of one value; S_OK when every one of them went through. A fresh entry has no
// value to replace: its rows are only added.
HRESULT CMediaLibrary::WriteValue(DWORD mid, const CTagValue& value, bool freshEntry) {
  const DWORD tag = value.id;
  const DWORD type = TAG_TYPE(tag);
  // A delete that removes nothing returns 0 and still counts as run. The inserts below need more
  // than 0 changed rows.
  auto ran = [](int rc) { return rc >= 0; };
  switch (type) {
    case TAG_TYPE_STR: {
      CSqlStatement* remove = Statement(kStmtDeleteStrTag);
      CSqlStatement* insert = Statement(kStmtInsertStrTag);
      // Empty text fails before any statement runs, so nothing is deleted.
      if (!remove || !insert || value.text.empty()) return E_FAIL;
      const LONG strid = StringIdOf(value.text);
      if (strid == 0) return E_FAIL;
      // A fresh entry has no old row, so the delete is skipped and only the insert runs.
      if (!freshEntry) {
        BindKey(*remove, mid, tag, value.instance);
        if (!ran(remove->Execute())) return E_FAIL;
      }
      BindKey(*insert, mid, tag, value.instance);
      insert->BindInt(4, strid);
      if (insert->Execute() <= 0) return E_FAIL;
      // Counts the rows of this tag that use this string. A count of exactly 1 means this insert
      // was its first use, and only then is the value announced. The query is finalized before
      // RaiseEvent runs the listeners.
      if (Listens(LIBEVENT_VALUE_ADDED, tag)) {
        CSqlStatement* count = Statement(kStmtCountStrUses);
        if (count) {
          count->BindInt(1, static_cast<int>(tag));
          count->BindInt(2, strid);
          CSqlQuery uses = count->ExecQuery();
          const bool first = !uses.Eof() && uses.GetInt(0, 0) == 1;
          uses.Finalize();
          if (first) {
            LIBEVENTINFO info{};
            info.size = sizeof info;
            info.tag = tag;
            info.instance = value.instance;
            // Points into value.text, so it is valid only for the duration of the RaiseEvent call.
            info.valueText = value.text.c_str();
            RaiseEvent(LIBEVENT_VALUE_ADDED, u"", &info);
          }
        }
      }
      return S_OK;
    }
    case TAG_TYPE_BLOB: {
      const CBlobRef* blob = value.Blob();
      CSqlStatement* remove = Statement(kStmtDeleteBlobTag);
      CSqlStatement* insert = Statement(kStmtInsertBlobTag);
      if (!blob || !remove || !insert) return E_FAIL;
      // The blob store maps the blob to a row id. An id of 0 or below fails before the old row is
      // deleted.
      const LONG blobId = CLibraryBlobStore::Instance().GetBlobId(this, *blob);
      if (blobId <= 0) return E_FAIL;
      if (!freshEntry) {
        BindKey(*remove, mid, tag, value.instance);
        if (!ran(remove->Execute())) return E_FAIL;
      }
      BindKey(*insert, mid, tag, value.instance);
      insert->BindInt(4, blobId);
      return insert->Execute() > 0 ? S_OK : E_FAIL;
    }
    case TAG_TYPE_INT:
    case TAG_TYPE_REAL:
    case TAG_TYPE_DATE:
    case TAG_TYPE_GUID: {
      // With LIBMODE_TEMP_TAGS, rows of these four types go through the temporary table's insert
      // statement, and staged_ counts each row written that way.
      const bool staged = (mode_ & LIBMODE_TEMP_TAGS) != 0;
      CSqlStatement* insert = Statement(InsertStatementFor(type, staged));
      if (!insert) return E_FAIL;
      staged_ += staged ? 1 : 0;
      std::u16string dateText;
      // A date is turned into its row text first. If that fails, nothing is bound or executed.
      if (type == TAG_TYPE_DATE && !DateRowText(value, &dateText)) return E_FAIL;
      // Parameters start at 1. The count that BindTagRow returns matters only when several rows
      // share one statement.
      BindTagRow(*insert, 1, mid, value, dateText);
      return insert->Execute() > 0 ? S_OK : E_FAIL;
    }
    default:
      return E_FAIL;
  }
}

// Writes under the lock, then notifies the entry's items with the lock released, then takes the
// lock again only to raise the event. It fails with E_FAIL before writing when there is no
// database, writing is suspended, or mid is 0.
HRESULT CMediaLibrary::SetTagValue(DWORD mid, const CTagValue& value, BOOL notify, IMediaItem* item, bool freshEntry) {
  HRESULT written;
  {
    CLibraryLock lock(this);
    if (!db_ || writeSuspended_ || mid == 0) return E_FAIL;
    written = WriteValue(mid, value, freshEntry);
    // A failure that suspended writing during the statements counts as not written.
    if (writeSuspended_) written = E_FAIL;
  }
  if (FAILED(written)) return written;
  NotifyItemsOfRow(mid, item);
  if (notify) {
    CLibraryLock lock(this);
    // Kind 0 with blob size 0; DeleteTag uses kind 1.
    RaiseTagEvent(mid, item, 0, value.id, value.instance, 0);
  }
  return S_OK;
}

// Returns an empty CTagValue when there is no statement for the type, no row, an unreadable row,
// or a row whose id differs from the requested tag.
CTagValue CMediaLibrary::GetTagValue(DWORD mid, DWORD tag, DWORD instance) {
  CTagValue value;
  CLibraryLock lock(this);
  CSqlStatement* select = Statement(SelectStatementFor(TAG_TYPE(tag)));
  if (!select) return value;
  BindKey(*select, mid, tag, instance);
  CSqlQuery row = select->ExecQuery();
  if (row.Eof() || !ReadTagRow(this, TAG_TYPE(tag), row, &value) || value.id != tag) value = CTagValue();
  return value;
}

// Reads instance 0 of one tag for every entry into the map, keyed by mid. An entry already in the
// map is overwritten and other keys are kept. Blob tags and tags with no table return false.
bool CMediaLibrary::ReadTagColumn(DWORD tag, std::unordered_map<DWORD, CTagValue>* values) {
  const DWORD type = TAG_TYPE(tag);
  const std::u16string table = TagTableName(tag);
  if (type == TAG_TYPE_BLOB || table.empty()) return false;
  // Staged writes reach the main tables first, inside their batch, as for a single value.
  FlushStagedTags(1);
  CLibraryLock lock(this);
  if (!db_) return false;
  // The columns of the single-value statements, with the entry after them.
  const std::u16string sql =
      type == TAG_TYPE_STR
          ? u"select tag, instance, value, mid from str_tags inner join str_data ON str_tags.strid=str_data.strid "
            u"where tag=? and instance=0;"
          : u"select tag, instance, " + std::u16string(type == TAG_TYPE_DATE ? u"svalue" : u"value") +
                u", mid from " + table + u" where tag=? and instance=0;";
  // The statement is cached by its text, so each tag table gets one statement, reused across
  // calls.
  CSqlStatement* select = Cached(sql);
  if (!select) return false;
  select->BindInt(1, static_cast<int>(tag));
  for (CSqlQuery row = select->ExecQuery(); !row.Eof(); row.NextRow()) {
    CTagValue value;
    if (ReadTagRow(this, type, row, &value) && value.id == tag)
      (*values)[static_cast<DWORD>(row.GetInt(3, 0))] = std::move(value);
  }
  return true;
}

// Deletes the tag from its table and from the temporary table, when the tag has one, inside one
// transaction. Multi-valued tags match the instance; single-valued tags match mid and tag only.
// Deleting no rows still succeeds and raises the event.
HRESULT CMediaLibrary::DeleteTag(DWORD mid, DWORD tag, DWORD instance, IMediaItem* item) {
  {
    CLibraryLock lock(this);
    const std::u16string table = TagTableName(tag);
    if (!db_ || writeSuspended_ || table.empty()) return E_FAIL;
    const bool multi = TAG_IS_MULTI(tag);
    const std::u16string where = multi ? u" where mid=? and tag=?  and instance=? ;" : u" where mid=? and tag=? ;";
    db_->BeginTransaction();
    int rows = 0;
    // A value staged in the temporary table would come back at the flush: it goes as well.
    for (LPCWSTR name : {table.c_str(), TempTagTableName(tag)}) {
      if (!name) continue;
      CSqlStatement* remove = Cached(u"delete from " + std::u16string(name) + where);
      if (!remove) continue;
      BindKey(*remove, mid, tag, instance);
      const int changed = remove->Execute();
      // A negative result sticks for the rest of the loop. For example, 1 from the main table then
      // 0 from the temporary table gives 1, while -1 then 2 stays -1.
      rows = changed < 0 ? changed : (rows < 0 ? rows : rows + changed);
    }
    // The commit runs even when a delete failed; the call then returns E_FAIL without notifying
    // anyone.
    if (db_->CommitTransaction() < 0 || rows < 0) return E_FAIL;
  }
  NotifyItemsOfRow(mid, item);
  CLibraryLock lock(this);
  RaiseTagEvent(mid, item, 1, tag, instance, 0);
  return S_OK;
}

// Deletes every row of the entry from the ten tag tables listed, main and temporary, in one
// transaction. A table whose statement cannot be built is skipped.
HRESULT CMediaLibrary::DeleteEntryTags(DWORD mid, IMediaItem* item) {
  static constexpr const char16_t* kTables[] = {u"int_tags",      u"real_tags",      u"date_tags",
                                                u"guid_tags",     u"str_tags",       u"blob_tags",
                                                u"temp_int_tags", u"temp_real_tags", u"temp_date_tags",
                                                u"temp_guid_tags"};
  {
    CLibraryLock lock(this);
    if (!db_ || writeSuspended_) return E_FAIL;
    db_->BeginTransaction();
    bool failed = false;
    for (const char16_t* table : kTables) {
      CSqlStatement* remove = Cached(u"delete from " + std::u16string(table) + u" where mid=?;");
      if (!remove) continue;
      remove->BindInt(1, static_cast<int>(mid));
      // Execute is written first so that every table is still tried after a failure, while the
      // failure is kept.
      failed = remove->Execute() < 0 || failed;
    }
    if (db_->CommitTransaction() < 0 || failed) return E_FAIL;
  }
  NotifyItemsOfRow(mid, item);
  CLibraryLock lock(this);
  // Any listener of the event hears this one, whatever its tag filter, and the event carries no
  // info.
  if (!listeners_[LIBEVENT_TAGS_CHANGED].empty()) {
    const std::u16string source = item ? SourceOf(item) : GetSourceByMid(mid);
    RaiseEvent(LIBEVENT_TAGS_CHANGED, source.c_str(), nullptr);
  }
  return S_OK;
}

// The count is set to 0 before any failure, so a failed call still leaves 0 behind.
HRESULT CMediaLibrary::CountTags(DWORD mid, DWORD* count) {
  if (!count) return E_POINTER;
  *count = 0;
  CLibraryLock lock(this);
  CSqlStatement* select = Statement(kStmtCountTags);
  if (!select || mid == 0) return E_FAIL;
  // The same mid is bound to all six parameters of the count statement.
  for (int i = 1; i <= 6; ++i) select->BindInt(i, static_cast<int>(mid));
  CSqlQuery row = select->ExecQuery();
  if (row.Eof()) return E_FAIL;
  *count = static_cast<DWORD>(row.GetInt(0, 0));
  return S_OK;
}
