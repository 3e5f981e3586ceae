// Reading whole entries: the source and every tag row of the entry, table by table, into a
// detached item. A row whose value cannot take its tag's type is left out.
#include "media_item.h"
#include "media_library.h"
#include "source_key.h"
#include "tag_rows.h"
#include "tag_tables.h"

namespace {

// One select per tag table, and the type that tells ReadTagRow how to read its columns. Every
// query yields tag, instance and value (svalue for dates), and blobs also yield bsize.
struct EntryQuery {
  DWORD type;
  const char16_t* sql;
};

constexpr EntryQuery kEntryQueries[] = {
    {TAG_TYPE_INT, u"select tag, instance, value from int_tags where mid=?;"},
    {TAG_TYPE_REAL, u"select tag, instance, value from real_tags where mid=?;"},
    {TAG_TYPE_GUID, u"select tag, instance, value from guid_tags where mid=?;"},
    {TAG_TYPE_DATE, u"select tag, instance, svalue from date_tags where mid=?;"},
    {TAG_TYPE_STR,
     u"select tag, instance, value from str_tags inner join str_data ON str_tags.strid=str_data.strid where mid=?;"},
    {TAG_TYPE_BLOB,
     u"select tag, instance, blob_tags.blobid, bsize from blob_tags inner join blob_data ON "
     u"blob_tags.blobid=blob_data.blobid where mid=?;"},
};

}  // namespace

// Needs the concrete CMediaItem to call SetSource and SetEntry, and does not reset the item first.
// A missing media row gives E_FAIL before any tags are read.
HRESULT CMediaLibrary::LoadEntry(DWORD mid, IMediaItem* item) {
  auto* target = dynamic_cast<CMediaItem*>(item);
  if (!target) return E_POINTER;
  CLibraryLock lock(this);
  CSqlStatement* find = Cached(u"select source, valid from media where mid=?;");
  if (!find) return E_FAIL;
  find->BindInt(1, static_cast<int>(mid));
  {
    CSqlQuery row = find->ExecQuery();
    if (row.Eof()) return E_FAIL;
    target->SetSource(row.GetText(0, u""));
  }
  for (const EntryQuery& query : kEntryQueries) {
    CSqlStatement* select = Cached(query.sql);
    // A table whose statement cannot be compiled is skipped, and the call still returns S_OK.
    if (!select) continue;
    select->BindInt(1, static_cast<int>(mid));
    for (CSqlQuery row = select->ExecQuery(); !row.Eof(); row.NextRow()) {
      CTagValue value;
      if (ReadTagRow(this, query.type, row, &value)) target->SetEntry(value.id, value.instance, value);
    }
  }
  return S_OK;
}

// The item is reset before the lookup, so a source without a row leaves it empty. The source is
// matched through LibrarySourceKey, as StoreEntry stores it.
HRESULT CMediaLibrary::LoadItem(LPCWSTR source, IMediaItem* item) {
  auto* target = dynamic_cast<CMediaItem*>(item);
  if (!source || !target) return E_POINTER;
  target->Reset();
  CLibraryLock lock(this);
  CSqlStatement* find = Statement(kStmtFindMedia);
  if (!find) return E_FAIL;
  find->BindText(1, LibrarySourceKey(source).c_str());
  DWORD mid = 0;
  {
    CSqlQuery row = find->ExecQuery();
    if (row.Eof()) return E_FAIL;
    mid = static_cast<DWORD>(row.GetInt(0, 0));
  }
  return LoadEntry(mid, target);
}
