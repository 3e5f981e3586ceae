// CLibraryItem's slots: forwarded to the cache, served after loading the whole row, read one tag
// from the row, or written to the library. A value read from the row is cached as it is stored,
// so a getter that converts it never leaves a lossy copy behind.
#include "library_item.h"

#include <new>

#include "media_item.h"
#include "media_library.h"
#include "tag_value.h"

CLibraryItem* CLibraryItem::Create(CMediaLibrary* library, DWORD mid, LPCWSTR source, DWORD readOnly) {
  if (!library || mid == 0) return nullptr;
  CMediaItem* cache = CreateMediaItem();
  if (!cache) return nullptr;
  cache->SetSource(source);
  auto* item = new (std::nothrow) CLibraryItem(library, mid, source, readOnly, cache);
  if (!item) cache->Release();
  return item;
}

CLibraryItem::CLibraryItem(CMediaLibrary* library, DWORD mid, LPCWSTR source, DWORD readOnly, CMediaItem* cache)
    : cache_(cache), source_(source ? source : u""), library_(library), mid_(mid), readOnly_(readOnly) {
  title_.item = this;
  library_->AddRef();
}

CLibraryItem::~CLibraryItem() {
  library_->UnregisterItem(this);
  cache_->Release();
  library_->Release();
}

STDMETHODIMP CLibraryItem::QueryInterface(REFIID riid, void** object) {
  return Answer(riid, object, {IID_IMediaItem, IID_IMediaItemDirect, IID_ILibraryItem});
}

std::unique_lock<std::recursive_mutex> CLibraryItem::Hold() {
  std::unique_lock<std::recursive_mutex> held(lock_);
  const unsigned writes = writes_;
  if (seen_ != writes) {
    Invalidate();
    seen_ = writes;
  }
  return held;
}

std::unique_lock<std::recursive_mutex> CLibraryItem::HoldLoaded() {
  std::unique_lock<std::recursive_mutex> held = Hold();
  if (loaded_) return held;
  const unsigned writes = writes_;
  held.unlock();
  // The row is read into an item of its own, outside the lock, and taken in whole.
  CMediaItem* fresh = CreateMediaItem();
  bool ok = false;
  if (fresh) {
    // Staged writes reach the main tables first, or the load would miss them: inside the batch
    // that staged them, which goes on. A read never ends a batch, which is another writer's (the
    // scan's): ended at every read it would commit, and on a full store fail, over and over.
    library_->FlushStagedTags(1);
    fresh->SetSource(source_.c_str());
    ok = SUCCEEDED(library_->LoadEntry(mid_, fresh));
  }
  held = Hold();
  if (ok && !loaded_) {
    std::swap(cache_, fresh);
    loaded_ = true;
    seen_ = writes;  // read across a write, it answers this call and is read again at the next
  }
  if (fresh) fresh->Release();
  return held;
}

void CLibraryItem::Invalidate() {
  cache_->SetSource(source_.c_str());
  loaded_ = false;
}

void CLibraryItem::Refresh() { ++writes_; }

CTagValue CLibraryItem::FetchValue(DWORD id, DWORD instance) {
  library_->FlushStagedTags(1);  // as for a whole row: the batch goes on
  return library_->GetTagValue(mid_, id, instance);
}

template <typename... Params, typename... Args>
HRESULT CLibraryItem::FromRow(HRESULT (STDMETHODCALLTYPE CMediaItem::*slot)(Params...), Args... args) {
  const auto held = HoldLoaded();
  return (cache_->*slot)(args...);
}

template <typename Out>
HRESULT CLibraryItem::ReadById(DWORD id, Out* out, HRESULT (STDMETHODCALLTYPE CMediaItem::*get)(DWORD, Out*)) {
  if (!out) return E_FAIL;
  {
    const auto held = Hold();
    const HRESULT cached = (cache_->*get)(id, out);
    if (SUCCEEDED(cached) || loaded_) return cached;
  }
  const unsigned writes = writes_;
  const CTagValue value = FetchValue(id, 0);
  if (value.id != id) return E_FAIL;
  const auto held = Hold();
  if (loaded_) return (cache_->*get)(id, out);
  seen_ = writes;  // as HoldLoaded
  cache_->SetEntry(id, 0, value);
  return (cache_->*get)(id, out);
}

// ---- forwarded as they are ----

STDMETHODIMP CLibraryItem::GetSource(BSTR* source) {
  const auto held = Hold();
  return cache_->GetSource(source);
}
STDMETHODIMP CLibraryItem::GetTagName(DWORD id, BSTR* name) {
  const auto held = Hold();
  return cache_->GetTagName(id, name);
}
STDMETHODIMP CLibraryItem::GetTagId(LPCWSTR name, DWORD* id) {
  const auto held = Hold();
  return cache_->GetTagId(name, id);
}
STDMETHODIMP CLibraryItem::GetTagIdByNumber(DWORD number, DWORD* id) {
  const auto held = Hold();
  return cache_->GetTagIdByNumber(number, id);
}

// ---- the whole row first ----

STDMETHODIMP_(IMediaItem*) CLibraryItem::Clone() {
  CMediaItem* cache = nullptr;
  bool loaded = false;
  {
    const auto held = HoldLoaded();
    // The clone gets its own copy of the cache: what one of them caches or drops is its own.
    cache = static_cast<CMediaItem*>(cache_->Clone());
    loaded = loaded_;
  }
  if (!cache) return nullptr;
  auto* copy = new (std::nothrow) CLibraryItem(library_, mid_, source_.c_str(), readOnly_, cache);
  if (!copy) {
    cache->Release();
    return nullptr;
  }
  copy->loaded_ = loaded;
  if (!library_->RegisterItem(copy)) {
    copy->Release();
    return nullptr;
  }
  return copy;
}

STDMETHODIMP CLibraryItem::Matches(IMediaItem* pattern, BOOL* matched) {
  return FromRow(&CMediaItem::Matches, pattern, matched);
}
STDMETHODIMP CLibraryItem::GetTagIdAt(LONG index, DWORD* id) { return FromRow(&CMediaItem::GetTagIdAt, index, id); }
STDMETHODIMP CLibraryItem::GetInstanceAt(LONG index, DWORD* instance) {
  return FromRow(&CMediaItem::GetInstanceAt, index, instance);
}
STDMETHODIMP CLibraryItem::IndexOfTag(DWORD id, LONG* index) { return FromRow(&CMediaItem::IndexOfTag, id, index); }
STDMETHODIMP CLibraryItem::IndexOfTagNumber(DWORD number, LONG* index) {
  return FromRow(&CMediaItem::IndexOfTagNumber, number, index);
}
STDMETHODIMP CLibraryItem::IndexOfInstance(DWORD id, DWORD instance, LONG* index) {
  return FromRow(&CMediaItem::IndexOfInstance, id, instance, index);
}
STDMETHODIMP CLibraryItem::GetGuidAt(LONG index, GUID* value) { return FromRow(&CMediaItem::GetGuidAt, index, value); }
STDMETHODIMP CLibraryItem::GetBytesAt(LONG index, void* buffer, DWORD* size) {
  return FromRow(&CMediaItem::GetBytesAt, index, buffer, size);
}
STDMETHODIMP CLibraryItem::GetSystemTimeAt(LONG index, SYSTEMTIME* value) {
  return FromRow(&CMediaItem::GetSystemTimeAt, index, value);
}
STDMETHODIMP CLibraryItem::GetFileTimeAt(LONG index, FILETIME* value) {
  return FromRow(&CMediaItem::GetFileTimeAt, index, value);
}
STDMETHODIMP CLibraryItem::GetFloatAt(LONG index, float* value) {
  return FromRow(&CMediaItem::GetFloatAt, index, value);
}
STDMETHODIMP CLibraryItem::GetIntAt(LONG index, LONG* value) { return FromRow(&CMediaItem::GetIntAt, index, value); }
STDMETHODIMP CLibraryItem::GetStringAt(LONG index, BSTR* value) {
  return FromRow(&CMediaItem::GetStringAt, index, value);
}
STDMETHODIMP CLibraryItem::IsReadOnlyAt(LONG index, BOOL* readOnly) {
  const auto held = HoldLoaded();
  const HRESULT hr = cache_->IsReadOnlyAt(index, readOnly);
  if (SUCCEEDED(hr) && readOnly_) *readOnly = TRUE;
  return hr;
}

// ---- one tag from the row ----

STDMETHODIMP CLibraryItem::GetGuid(DWORD id, GUID* value) { return ReadById(id, value, &CMediaItem::GetGuid); }
STDMETHODIMP CLibraryItem::GetSystemTime(DWORD id, SYSTEMTIME* value) {
  return ReadById(id, value, &CMediaItem::GetSystemTime);
}
STDMETHODIMP CLibraryItem::GetFileTime(DWORD id, FILETIME* value) {
  return ReadById(id, value, &CMediaItem::GetFileTime);
}
STDMETHODIMP CLibraryItem::GetFloat(DWORD id, float* value) { return ReadById(id, value, &CMediaItem::GetFloat); }
STDMETHODIMP CLibraryItem::GetInt(DWORD id, LONG* value) { return ReadById(id, value, &CMediaItem::GetInt); }
STDMETHODIMP CLibraryItem::GetString(DWORD id, BSTR* value) { return ReadById(id, value, &CMediaItem::GetString); }

STDMETHODIMP CLibraryItem::GetBytes(DWORD id, void* buffer, DWORD* size) {
  {
    const auto held = Hold();
    if (loaded_) return cache_->GetBytes(id, buffer, size);
  }
  if (!size) return E_POINTER;
  const CTagValue value = FetchValue(id, 0);
  if (value.id != id) return E_FAIL;
  return value.GetBytes(buffer, size);
}

STDMETHODIMP CLibraryItem::GetInstance(DWORD id, DWORD instance, void* buffer, DWORD* size) {
  {
    const auto held = Hold();
    if (loaded_) return cache_->GetInstance(id, instance, buffer, size);
  }
  if (!size) return E_POINTER;
  if (!TAG_IS_MULTI(id)) return E_INVALIDARG;
  const CTagValue value = FetchValue(id, instance);
  if (value.id != id) return E_FAIL;
  return value.GetBytes(buffer, size);
}

STDMETHODIMP CLibraryItem::GetTagCount(DWORD* count) {
  {
    const auto held = Hold();
    if (loaded_) return cache_->GetTagCount(count);
  }
  return library_->CountTags(mid_, count);
}

STDMETHODIMP CLibraryItem::OpenBlobStream(DWORD id, DWORD instance, IStream** stream) {
  // The row holds the bytes; the cache only ever holds handles on them.
  return library_->OpenBlobTag(mid_, id, instance, stream);
}

STDMETHODIMP CLibraryItem::HasTag(DWORD id, BOOL* present) { return HasInstance(id, 0, present); }

STDMETHODIMP CLibraryItem::HasInstance(DWORD id, DWORD instance, BOOL* present) {
  if (!present) return E_FAIL;
  {
    const auto held = Hold();
    if (loaded_) return cache_->HasInstance(id, instance, present);
  }
  DWORD size = 0;
  const HRESULT hr = TAG_IS_MULTI(id) ? GetInstance(id, instance, nullptr, &size) : GetBytes(id, nullptr, &size);
  *present = SUCCEEDED(hr) && size > 0;
  return S_OK;
}

STDMETHODIMP CLibraryItem::FormatTitle(DWORD mode, DWORD, LPCWSTR format, BSTR* title, LONG* missing) {
  // Only the title's lock: the format reads tags, and a tag read may call the library.
  const std::lock_guard<std::recursive_mutex> held(titleLock_);
  const unsigned writes = writes_;
  if (titleSeen_ != writes) {
    titleChanged_ = TRUE;
    titleSeen_ = writes;
  }
  return FormatItemTitle(&title_, &titleChanged_, mode, format, title, missing);
}

// ---- writes ----

bool CLibraryItem::Writable(DWORD id) const { return !readOnly_ && !TAG_IS_MULTI(id) && TAG_NUMBER(id) != 0; }

// A value that did not convert to the tag's type, or that the library could not write, is
// reported: the caller must not believe it stored.
HRESULT CLibraryItem::WriteValue(DWORD id, const CTagValue& value) {
  Refresh();
  if (value.id != id) return E_INVALIDARG;
  const HRESULT written = library_->SetTagValue(mid_, value, TRUE, this);
  Refresh();  // a reader may have read the row while it was written
  return written;
}

STDMETHODIMP CLibraryItem::SetGuid(DWORD id, REFGUID value) {
  if (!Writable(id)) return E_FAIL;
  return WriteValue(id, CTagValue::ForGuid(id, value));
}
STDMETHODIMP CLibraryItem::SetBytes(DWORD id, const void* data, DWORD size) {
  if (!Writable(id)) return E_FAIL;
  return WriteValue(id, CTagValue::ForBytes(id, data, size));
}
STDMETHODIMP CLibraryItem::SetSystemTime(DWORD id, const SYSTEMTIME* value) {
  if (!Writable(id)) return E_FAIL;
  if (!value) return E_INVALIDARG;
  return WriteValue(id, CTagValue::ForSystemTime(id, *value));
}
STDMETHODIMP CLibraryItem::SetFileTime(DWORD id, const FILETIME* value) {
  if (!Writable(id)) return E_FAIL;
  if (!value) return E_INVALIDARG;
  return WriteValue(id, CTagValue::ForFileTime(id, *value));
}
STDMETHODIMP CLibraryItem::SetFloat(DWORD id, float value) {
  if (!Writable(id)) return E_FAIL;
  return WriteValue(id, CTagValue::ForFloat(id, value));
}
STDMETHODIMP CLibraryItem::SetInt(DWORD id, LONG value) {
  if (!Writable(id)) return E_FAIL;
  return WriteValue(id, CTagValue::ForInt(id, value));
}
STDMETHODIMP CLibraryItem::SetString(DWORD id, LPCWSTR value) {
  if (!Writable(id)) return E_FAIL;
  if (!value) return E_INVALIDARG;
  return WriteValue(id, CTagValue::ForText(id, value));
}

STDMETHODIMP CLibraryItem::SetInstance(DWORD id, DWORD instance, const void* data, DWORD size) {
  if (readOnly_ || !TAG_IS_MULTI(id) || TAG_NUMBER(id) == 0) return E_FAIL;
  CTagValue value = CTagValue::ForBytes(id, data, size);
  value.instance = instance;
  return WriteValue(id, value);
}

STDMETHODIMP CLibraryItem::Clear() {
  if (readOnly_) return E_FAIL;
  Refresh();
  const HRESULT hr = library_->DeleteEntryTags(mid_, this);
  Refresh();
  return hr;
}

STDMETHODIMP CLibraryItem::RemoveTag(DWORD id) { return RemoveInstance(id, 0); }

STDMETHODIMP CLibraryItem::RemoveInstance(DWORD id, DWORD instance) {
  if (readOnly_) return E_FAIL;
  Refresh();
  const HRESULT hr = library_->DeleteTag(mid_, id, instance, this);
  Refresh();
  return hr;
}

STDMETHODIMP CLibraryItem::RemoveAt(LONG index) {
  if (readOnly_) return E_FAIL;
  DWORD id = 0, instance = 0;
  bool known = false;
  {
    const auto held = HoldLoaded();
    known = SUCCEEDED(cache_->GetTagIdAt(index, &id));
    if (known && TAG_IS_MULTI(id)) cache_->GetInstanceAt(index, &instance);
    Invalidate();
  }
  if (!known) return E_INVALIDARG;
  const HRESULT hr = library_->DeleteTag(mid_, id, instance, this);
  Refresh();
  return hr;
}

STDMETHODIMP CLibraryItem::CreateBlobStream(DWORD id, DWORD instance, IStream** stream, DWORD size) {
  if (readOnly_) return E_FAIL;
  Refresh();
  const HRESULT hr = library_->CreateBlobTag(mid_, id, instance, stream, size, this);
  if (SUCCEEDED(hr)) Refresh();
  return hr;
}

// ---- helpers ----

HRESULT CLibraryItem::SetCachedString(DWORD id, LPCWSTR text) {
  if (TAG_TYPE(id) != TAG_TYPE_STR || TAG_IS_MULTI(id)) return E_FAIL;
  const auto held = Hold();
  return cache_->SetString(id, text);
}

HRESULT CLibraryItem::SetCachedInt(DWORD id, LONG value) {
  const auto held = Hold();
  return cache_->SetInt(id, value);
}

HRESULT CLibraryItem::HasCachedTag(DWORD id, LONG* index) {
  const auto held = Hold();
  return cache_->IndexOfTag(id, index);
}
