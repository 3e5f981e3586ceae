// CItemRef: a read-only view of another item, handed to plug-in hooks and library listeners.
// Reads go to the wrapped item; every write is refused, so a listener can look but not change.
#include <new>

#include "com_object.h"
#include "library_item.h"
#include "tagnames.h"

namespace {

// Wraps one item and holds a reference to it for its whole life. The wrapped item may be null;
// every forwarded or direct call then returns E_FAIL.
class CItemRef : public CComObject<IMediaItem> {
 public:
  // This AddRef is balanced by the Release in the destructor, so the view keeps the wrapped item
  // alive as long as the view itself lives.
  explicit CItemRef(IMediaItem* item) : item_(item) {
    if (item_) item_->AddRef();
  }

  // The direct identifier is claimed even when the wrapped item lacks it. The later slots then
  // fail with whatever the wrapped item's own QueryInterface returned.
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    return Answer(riid, object, {IID_IMediaItem, IID_IMediaItemDirect});
  }

  // Wraps the same underlying item again instead of cloning it, so both views read one shared
  // item. Returns null when allocation fails.
  STDMETHODIMP_(IMediaItem*) Clone() override { return new (std::nothrow) CItemRef(item_); }
  STDMETHODIMP Matches(IMediaItem* pattern, BOOL* matched) override { return Fwd(&IMediaItem::Matches, pattern, matched); }
  STDMETHODIMP GetSource(BSTR* source) override { return Fwd(&IMediaItem::GetSource, source); }
  STDMETHODIMP GetTagCount(DWORD* count) override { return Fwd(&IMediaItem::GetTagCount, count); }
  STDMETHODIMP GetTagName(DWORD id, BSTR* name) override { return Fwd(&IMediaItem::GetTagName, id, name); }
  STDMETHODIMP GetTagId(LPCWSTR name, DWORD* id) override { return Fwd(&IMediaItem::GetTagId, name, id); }
  STDMETHODIMP GetTagIdAt(LONG index, DWORD* id) override { return Fwd(&IMediaItem::GetTagIdAt, index, id); }
  STDMETHODIMP GetInstanceAt(LONG index, DWORD* instance) override {
    return Fwd(&IMediaItem::GetInstanceAt, index, instance);
  }
  STDMETHODIMP IndexOfTag(DWORD id, LONG* index) override { return Fwd(&IMediaItem::IndexOfTag, id, index); }
  STDMETHODIMP IndexOfTagNumber(DWORD number, LONG* index) override {
    return Fwd(&IMediaItem::IndexOfTagNumber, number, index);
  }
  STDMETHODIMP GetGuid(DWORD id, GUID* value) override { return Fwd(&IMediaItem::GetGuid, id, value); }
  // Forwarded untouched, so the buffer and size rules, such as a null buffer to ask the size, are
  // those of the wrapped item.
  STDMETHODIMP GetBytes(DWORD id, void* buffer, DWORD* size) override {
    return Fwd(&IMediaItem::GetBytes, id, buffer, size);
  }
  STDMETHODIMP GetSystemTime(DWORD id, SYSTEMTIME* value) override { return Fwd(&IMediaItem::GetSystemTime, id, value); }
  STDMETHODIMP GetFileTime(DWORD id, FILETIME* value) override { return Fwd(&IMediaItem::GetFileTime, id, value); }
  STDMETHODIMP GetFloat(DWORD id, float* value) override { return Fwd(&IMediaItem::GetFloat, id, value); }
  STDMETHODIMP GetInt(DWORD id, LONG* value) override { return Fwd(&IMediaItem::GetInt, id, value); }
  STDMETHODIMP GetString(DWORD id, BSTR* value) override { return Fwd(&IMediaItem::GetString, id, value); }
  STDMETHODIMP GetInstance(DWORD id, DWORD instance, void* buffer, DWORD* size) override {
    return Fwd(&IMediaItem::GetInstance, id, instance, buffer, size);
  }
  STDMETHODIMP GetGuidAt(LONG index, GUID* value) override { return Fwd(&IMediaItem::GetGuidAt, index, value); }
  STDMETHODIMP GetBytesAt(LONG index, void* buffer, DWORD* size) override {
    return Fwd(&IMediaItem::GetBytesAt, index, buffer, size);
  }
  STDMETHODIMP GetSystemTimeAt(LONG index, SYSTEMTIME* value) override {
    return Fwd(&IMediaItem::GetSystemTimeAt, index, value);
  }
  STDMETHODIMP GetFileTimeAt(LONG index, FILETIME* value) override {
    return Fwd(&IMediaItem::GetFileTimeAt, index, value);
  }
  STDMETHODIMP GetFloatAt(LONG index, float* value) override { return Fwd(&IMediaItem::GetFloatAt, index, value); }
  STDMETHODIMP GetIntAt(LONG index, LONG* value) override { return Fwd(&IMediaItem::GetIntAt, index, value); }
  STDMETHODIMP GetStringAt(LONG index, BSTR* value) override { return Fwd(&IMediaItem::GetStringAt, index, value); }

  // Every mutator returns E_FAIL without reading its arguments, so null pointers passed here are
  // harmless.
  STDMETHODIMP SetGuid(DWORD, REFGUID) override { return E_FAIL; }
  STDMETHODIMP SetBytes(DWORD, const void*, DWORD) override { return E_FAIL; }
  STDMETHODIMP SetSystemTime(DWORD, const SYSTEMTIME*) override { return E_FAIL; }
  STDMETHODIMP SetFileTime(DWORD, const FILETIME*) override { return E_FAIL; }
  STDMETHODIMP SetFloat(DWORD, float) override { return E_FAIL; }
  STDMETHODIMP SetInt(DWORD, LONG) override { return E_FAIL; }
  STDMETHODIMP SetString(DWORD, LPCWSTR) override { return E_FAIL; }
  STDMETHODIMP SetInstance(DWORD, DWORD, const void*, DWORD) override { return E_FAIL; }
  STDMETHODIMP Clear() override { return E_FAIL; }
  STDMETHODIMP RemoveTag(DWORD) override { return E_FAIL; }
  STDMETHODIMP RemoveAt(LONG) override { return E_FAIL; }
  STDMETHODIMP CreateBlobStream(DWORD, DWORD, IStream** stream, DWORD) override {
    // Clears the out pointer so that a caller testing the stream rather than the HRESULT sees null
    // and not stale memory.
    if (stream) *stream = nullptr;
    return E_FAIL;
  }
  STDMETHODIMP RemoveInstance(DWORD, DWORD) override { return E_FAIL; }
  // Does not ask the wrapped item, so any index succeeds with TRUE, even one past the last tag.
  // Only a null out pointer fails.
  STDMETHODIMP IsReadOnlyAt(LONG, BOOL* readOnly) override {
    if (!readOnly) return E_POINTER;
    *readOnly = TRUE;
    return S_OK;
  }
  // Answered by LookupTagIdByNumber rather than the wrapped item, so it works even when item_ is
  // null.
  STDMETHODIMP GetTagIdByNumber(DWORD number, DWORD* id) override { return LookupTagIdByNumber(number, id); }

  // The later slots exist only on items that answer to the direct identifier.
  STDMETHODIMP OpenBlobStream(DWORD id, DWORD instance, IStream** stream) override {
    return Direct(&IMediaItem::OpenBlobStream, id, instance, stream);
  }
  STDMETHODIMP FormatTitle(DWORD mode, DWORD hint, LPCWSTR format, BSTR* title, LONG* missing) override {
    return Direct(&IMediaItem::FormatTitle, mode, hint, format, title, missing);
  }
  STDMETHODIMP IndexOfInstance(DWORD id, DWORD instance, LONG* index) override {
    return Direct(&IMediaItem::IndexOfInstance, id, instance, index);
  }
  STDMETHODIMP HasTag(DWORD id, BOOL* present) override { return Direct(&IMediaItem::HasTag, id, present); }
  STDMETHODIMP HasInstance(DWORD id, DWORD instance, BOOL* present) override {
    return Direct(&IMediaItem::HasInstance, id, instance, present);
  }

 protected:
  // Protected, so the object cannot be deleted from outside and goes only through its reference
  // count. The Release balances the constructor's AddRef.
  ~CItemRef() override {
    if (item_) item_->Release();
  }

 private:
  // Params come from the slot and Args from the call, deduced separately, so arguments convert to
  // the slot's parameter types. For example, GetTagIdAt(index, id) becomes
  // (item_->*&IMediaItem::GetTagIdAt)(index, id).
  template <typename... Params, typename... Args>
  HRESULT Fwd(HRESULT (STDMETHODCALLTYPE IMediaItem::*slot)(Params...), Args... args) {
    return item_ ? (item_->*slot)(args...) : E_FAIL;
  }
  template <typename... Params, typename... Args>
  HRESULT Direct(HRESULT (STDMETHODCALLTYPE IMediaItem::*slot)(Params...), Args... args) {
    // The wrapped item is asked for the direct identifier on every call, and the pointer is
    // released right after. Nothing is cached, so no reference outlives the call.
    if (!item_) return E_FAIL;
    IMediaItem* direct = nullptr;
    const HRESULT asked = item_->QueryInterface(IID_IMediaItemDirect, reinterpret_cast<void**>(&direct));
    // A failed QueryInterface passes its own HRESULT on. A success that still yields null becomes
    // E_FAIL.
    if (FAILED(asked) || !direct) return FAILED(asked) ? asked : E_FAIL;
    const HRESULT hr = (direct->*slot)(args...);
    direct->Release();
    return hr;
  }

  // An owned reference, set only in the constructor and released in the destructor; it may be
  // null.
  IMediaItem* item_;
};

}  // namespace

// Returns null when allocation fails. A null item gives a view whose forwarded and direct calls
// all return E_FAIL.
IMediaItem* CreateReadOnlyItem(IMediaItem* item) { return new (std::nothrow) CItemRef(item); }
