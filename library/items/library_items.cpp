// Items through the library: detached items for a source, opening an entry in any of the five
// dispositions, storing, the checks the scan makes before it reads a file again, and the files
// it found present.
#include "core/interface/input_source.h"
#include "media_item.h"
#include "media_library.h"
#include "source_key.h"
#include "wide_text.h"

namespace {

constexpr ULONGLONG kFileTimeUnitsPerSecond = 10000000;

bool IsServiceSource(LPCWSTR source) { return zblib::View(source).starts_with(kServiceItemPrefix); }

ULONGLONG WholeSeconds(DWORD low, DWORD high) {
  const ULONGLONG time = (static_cast<ULONGLONG>(high) << 32) | low;
  return time / kFileTimeUnitsPerSecond;
}

// Whether a row's (filesize, filedatelow, filedatehigh) from `first` on still describe the file.
bool StoredAsFound(const CSqlQuery& row, int first, const WIN32_FIND_DATAW& found) {
  const bool sameSize = static_cast<DWORD>(row.GetInt(first, 0)) == found.nFileSizeLow;
  return sameSize && WholeSeconds(static_cast<DWORD>(row.GetInt(first + 1, 0)), static_cast<DWORD>(row.GetInt(first + 2, 0))) ==
                         WholeSeconds(found.ftLastWriteTime.dwLowDateTime, found.ftLastWriteTime.dwHighDateTime);
}

// A JSON array of texts, for json_each: a whole folder's names go to SQLite in one value.
std::u16string JsonTexts(const std::vector<std::u16string>& texts) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  std::u16string json = u"[";
  for (const std::u16string& text : texts) {
    if (json.size() > 1) json += u',';
    json += u'"';
    for (char16_t c : text) {
      if (c == u'"' || c == u'\\') {
        json += u'\\';
        json += c;
      } else if (c < 0x20) {
        json += u"\\u00";
        json += kHex[c >> 4];
        json += kHex[c & 15];
      } else {
        json += c;
      }
    }
    json += u'"';
  }
  return json + u"]";
}

}  // namespace

STDMETHODIMP CMediaLibrary::CreateItem(IMediaItem** item) {
  if (!item) return E_POINTER;
  *item = CreateMediaItem();
  return *item ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CMediaLibrary::OpenItem(LPCWSTR source, DWORD form, DWORD disposition, IMediaItem** item) {
  if (!item) return E_POINTER;
  *item = nullptr;
  if (!source || IsServiceSource(source) || form > LIBITEM_BOUND) return E_FAIL;
  CLibraryLock lock(this);
  if (!db_) return E_FAIL;

  auto openExisting = [&]() -> HRESULT {
    if (form == LIBITEM_BOUND) return FindItem(source, item, 0);
    CMediaItem* loaded = CreateMediaItem();
    if (!loaded) return E_OUTOFMEMORY;
    if (FAILED(LoadItem(source, loaded))) {
      loaded->Release();
      return E_FAIL;
    }
    *item = loaded;
    return S_OK;
  };
  auto createNew = [&]() -> HRESULT {
    if (ItemExists(source) == S_OK) return E_FAIL;
    CMediaItem* fresh = CreateMediaItem();
    if (!fresh) return E_OUTOFMEMORY;
    fresh->SetSource(source);
    if (form == LIBITEM_DETACHED) {
      *item = fresh;
      return S_OK;
    }
    const HRESULT stored = StoreEntry(fresh);
    fresh->Release();
    return SUCCEEDED(stored) ? FindItem(source, item, 0) : stored;
  };

  switch (disposition) {
    case LIBOPEN_CREATE_NEW:
      return createNew();
    case LIBOPEN_CREATE_ALWAYS:
      if (ItemExists(source) == S_OK) DeleteItems(source);
      return createNew();
    case LIBOPEN_OPEN_EXISTING:
      return openExisting();
    case LIBOPEN_OPEN_ALWAYS:
      return SUCCEEDED(openExisting()) ? S_OK : createNew();
    case LIBOPEN_TRUNCATE_EXISTING: {
      const HRESULT opened = openExisting();
      if (SUCCEEDED(opened)) (*item)->Clear();
      return opened;
    }
    default:
      return E_FAIL;
  }
}

STDMETHODIMP CMediaLibrary::StoreItem(IMediaItem* item) {
  if (!item) return E_POINTER;
  IUnknown* bound = nullptr;
  if (SUCCEEDED(item->QueryInterface(IID_ILibraryItem, reinterpret_cast<void**>(&bound))) && bound) {
    // Already the library's: its writes are in the library. Values staged in a batch another
    // writer opened (the scan's) reach the main tables inside that batch, which goes on and
    // stores them when that writer ends it: ended here, the batch would commit (and on a full
    // store fail) at every item stored, and its writer go on without one.
    bound->Release();
    FlushStagedTags(1);
    return S_OK;
  }
  CMediaItem* copy = CreateMediaItem();
  if (!copy) return E_OUTOFMEMORY;
  const HRESULT copied = copy->CopyFrom(item, 0, -1, TRUE);
  const HRESULT stored = SUCCEEDED(copied) ? StoreEntry(copy) : copied;
  copy->Release();
  return stored;
}

HRESULT CMediaLibrary::FindItem(LPCWSTR source, IMediaItem** item, DWORD flag) {
  if (!source || !item) return E_POINTER;
  *item = nullptr;
  CLibraryLock lock(this);
  if (!db_) return E_POINTER;
  CSqlStatement find = db_->CompileStatement(u"select mid from media where source=?;");
  find.BindText(1, LibrarySourceKey(source).c_str());
  CSqlQuery row = find.ExecQuery();
  if (row.Eof()) return E_FAIL;
  *item = OpenBoundItem(static_cast<DWORD>(row.GetInt(0, 0)), source, flag);
  return *item ? S_OK : E_FAIL;
}

HRESULT CMediaLibrary::NeedsUpdate(LPCWSTR source, const InputSource* record, DWORD mode,
                                   const WIN32_FIND_DATAW* fileInfo, BOOL* needed) {
  if (!source || !needed) return E_POINTER;
  CLibraryLock lock(this);
  if (!db_) return E_POINTER;
  *needed = TRUE;
  // Asked once per file of every scan: compiled once.
  CSqlStatement* find = Cached(u"select mid, filesize, filedatelow, filedatehigh from media where source=?;");
  if (!find) return E_FAIL;
  find->BindText(1, LibrarySourceKey(source).c_str());
  CSqlQuery row = find->ExecQuery();
  if (row.Eof()) return E_FAIL;
  if (mode == 1 && fileInfo) {
    *needed = StoredAsFound(row, 1, *fileInfo) ? FALSE : TRUE;
    return S_OK;
  }
  if (!record || record->version < 3 || !record->CheckItem) return S_OK;
  // The source decides against the entry as the library holds it.
  const DWORD mid = static_cast<DWORD>(row.GetInt(0, 0));
  row.Finalize();  // the item may read the library in turn
  IMediaItem* item = OpenBoundItem(mid, source, 0);
  const HRESULT answer = record->CheckItem(const_cast<InputSource*>(record), source, static_cast<int>(mode), fileInfo,
                                           item, needed);
  if (item) item->Release();
  return answer;
}

HRESULT CMediaLibrary::MarkListedFiles(const std::vector<std::u16string>& sources, const std::vector<WIN32_FIND_DATAW>& files,
                                       std::vector<bool>* current) {
  if (!current || sources.size() != files.size()) return E_POINTER;
  current->assign(sources.size(), false);
  if (sources.empty()) return S_OK;
  CLibraryLock lock(this);
  if (!db_) return E_POINTER;
  // The source column's own collation compares, so the index finds each name as `source=?` would.
  CSqlStatement* find = Cached(
      u"select j.key, m.mid, m.filesize, m.filedatelow, m.filedatehigh from json_each(?) j "
      u"join media m on m.source = j.value;");
  if (!find) return E_FAIL;
  std::vector<std::u16string> keys;
  keys.reserve(sources.size());
  for (const std::u16string& source : sources) keys.push_back(LibrarySourceKey(source.c_str()));
  find->BindText(1, JsonTexts(keys).c_str());
  std::u16string mids = u"[";
  std::vector<size_t> marked;
  for (CSqlQuery row = find->ExecQuery(); !row.Eof(); row.NextRow()) {
    const int k = row.GetInt(0, -1);
    if (k < 0 || static_cast<size_t>(k) >= sources.size()) continue;
    (*current)[static_cast<size_t>(k)] = StoredAsFound(row, 2, files[static_cast<size_t>(k)]);
    if (mids.size() > 1) mids += u',';
    mids += zblib::Widen(std::to_string(row.GetInt(1, 0)));
    marked.push_back(static_cast<size_t>(k));
  }
  if (marked.empty() || writeSuspended_) return S_OK;
  const int rows = ExecChange(u"update media set valid = ?, lastdate=datetime('now') where mid in (select value from json_each(?))",
                              [&](CSqlStatement& s) {
                                s.BindInt(1, ScanMark());
                                s.BindText(2, (mids + u"]").c_str());
                              });
  if (rows <= 0 || listeners_[LIBEVENT_MARKED_VALID].empty()) return S_OK;
  for (size_t k : marked) RaiseEvent(LIBEVENT_MARKED_VALID, keys[k].c_str(), nullptr);
  return S_OK;
}

HRESULT CMediaLibrary::PresentDeviceFiles(std::vector<std::pair<std::u16string, DWORD>>* files) {
  if (!files) return E_POINTER;
  files->clear();
  CLibraryLock lock(this);
  if (!db_) return E_POINTER;
  CSqlQuery row = db_->ExecQuery(
      u"select source, filesize from media where valid > 0 and substr(source, 1, 1) = '\\' "
      u"and substr(source, 2, 1) <> '\\' order by source;");
  for (; !row.Eof(); row.NextRow()) {
    LPCWSTR source = row.GetText(0);
    if (source) files->emplace_back(source, static_cast<DWORD>(row.GetInt(1, 0)));
  }
  return S_OK;
}
