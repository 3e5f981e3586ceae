// Reading a tag row into a value, and the full date form that date rows carry beside their text.
#include "tag_rows.h"

#include <cstring>

#include "blob_handles.h"
#include "sql_database.h"
#include "tag_value.h"

// Columns by position: 0 is the tag, 1 the instance, 2 the value, and for blob rows 2 is the blob
// id and 3 its size. The value is built in a local and moved into *value only on success, so a
// false return leaves *value as it was.
bool ReadTagRow(CMediaLibrary* library, DWORD type, const CSqlQuery& row, CTagValue* value) {
  const DWORD tag = static_cast<DWORD>(row.GetInt(0, 0));
  CTagValue v;
  HRESULT made = E_FAIL;
  switch (type) {
    case TAG_TYPE_INT:
      made = v.SetInt(row.GetInt(2, 0));
      break;
    case TAG_TYPE_REAL:
      made = v.SetFloat(static_cast<float>(row.GetDouble(2, 0)));
      break;
    case TAG_TYPE_GUID: {
      int size = 0;
      const void* bytes = row.GetBlob(2, &size);
      GUID guid;
      if (bytes && size == sizeof guid) {
        std::memcpy(&guid, bytes, sizeof guid);
        made = v.SetGuid(guid);
      }
      break;
    }
    // A date row's value column is read as text, as for strings; the ConvertTo below turns it into
    // the tag's type.
    case TAG_TYPE_DATE:
    case TAG_TYPE_STR: {
      LPCWSTR text = row.GetText(2, nullptr);
      if (text) made = v.SetText(text);
      break;
    }
    case TAG_TYPE_BLOB: {
      const LONG blobId = row.GetInt(2, 0);
      const DWORD size = static_cast<DWORD>(row.GetInt(3, 0));
      // The row's blob id and size become a handle of the library blob store, which the value
      // refers to instead of holding bytes.
      const DWORD handle = CLibraryBlobStore::Instance().GetBlobHandleForId(library, blobId, size, 0);
      made = v.SetBlobHandle(handle, size);
      break;
    }
    default:
      break;
  }
  if (FAILED(made)) return false;
  // A date row is its text; any row whose tag names another type converts, or is skipped.
  if (v.id != tag && FAILED(v.ConvertTo(tag))) return false;
  v.instance = static_cast<DWORD>(row.GetInt(1, 0));
  *value = std::move(v);
  return true;
}

// A date whose year, month and day are all 0 gives empty text, and so false.
bool DateRowText(const CTagValue& value, std::u16string* text) {
  return SUCCEEDED(value.ToText(text)) && !text->empty();
}

// Date rows take two values, the completed dvalue at first+3 and the text as given at first+4,
// matching the five-parameter date inserts.
int BindTagRow(CSqlStatement& insert, int first, DWORD mid, const CTagValue& value, const std::u16string& dateText) {
  insert.BindInt(first, static_cast<int>(mid));
  insert.BindInt(first + 1, static_cast<int>(value.id));
  insert.BindInt(first + 2, static_cast<int>(value.instance));
  switch (TAG_TYPE(value.id)) {
    case TAG_TYPE_INT:
      insert.BindInt(first + 3, value.integer);
      return 4;
    case TAG_TYPE_REAL:
      insert.BindDouble(first + 3, static_cast<double>(value.real));
      return 4;
    case TAG_TYPE_GUID:
      insert.BindBlob(first + 3, &value.guid, sizeof value.guid);
      return 4;
    case TAG_TYPE_DATE:
      insert.BindText(first + 3, FullDateValue(dateText).c_str());
      insert.BindText(first + 4, dateText.c_str());
      return 5;
    default:
      return 0;
  }
}

// Each step fires only at its exact length and the steps run in rising order, so one pass
// completes any prefix: "2004" becomes "2004-01", then "2004-01-01", then "2004-01-01 00", and on
// to "2004-01-01 00:00:00". A length between steps, such as "2004-5", never reaches 19, and the
// text comes back unchanged.
std::u16string FullDateValue(const std::u16string& text) {
  struct Step {
    size_t length;
    const char16_t* tail;
  };
  static constexpr Step kSteps[] = {{4, u"-01"}, {7, u"-01"}, {10, u" 00"}, {13, u":00"}, {16, u":00"}};
  std::u16string full = text;
  for (const Step& step : kSteps) {
    if (full.size() == step.length) full += step.tail;
  }
  return full.size() == 19 ? full : text;
}
