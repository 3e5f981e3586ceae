// CBlobRef and the in-memory blob store that detached items use before (or without) a library.
// Equal bytes share one handle, as rows of equal size and CRC do in the database.
#include "blob_ref.h"

#include <cstring>
#include <map>
#include <new>
#include <mutex>
#include <vector>

namespace {

// A lookup needs equal bytes found, not any particular order of them: by size, then by content
// (g++ 12 at -O3 misreads the bounds of the standard byte-wise order of two vectors).
struct BySizeThenBytes {
  // Orders by size first, then byte by byte: {1,2} sorts before {0,0,0} because 2 is less than 3.
  bool operator()(const std::vector<BYTE>& a, const std::vector<BYTE>& b) const {
    if (a.size() != b.size()) return a.size() < b.size();
    return std::memcmp(a.data(), b.data(), a.size()) < 0;
  }
};

// Equal bytes get one handle, numbered from 1 upward; a handle's entry lasts while its count is
// above zero.
class CMemoryBlobStore final : public IBlobStore {
 public:
  DWORD GetBlobHandleForData(const void* bytes, DWORD size) override {
    if (!bytes || size == 0) return BLOB_HANDLE_NONE;
    std::vector<BYTE> data(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);
    std::lock_guard lock(mutex_);
    auto found = byData_.find(data);
    if (found != byData_.end()) return found->second;
    // Numbering has reached BLOB_HANDLE_NONE, so no new handle can be given out.
    if (next_ == BLOB_HANDLE_NONE) return BLOB_HANDLE_NONE;
    DWORD handle = next_++;
    auto inserted = byData_.emplace(std::move(data), handle).first;
    // Points at the map's own key, which stays in place until erased; the count starts at 0 and
    // the caller's AddBlobHandleRefs takes the first reference.
    blobs_[handle] = Blob{&inserted->first, 0};
    return handle;
  }

  void AddBlobHandleRefs(DWORD handle, LONG delta) override {
    std::lock_guard lock(mutex_);
    auto found = blobs_.find(handle);
    if (found == blobs_.end()) return;
    found->second.refs += delta;
    // At zero or below, the bytes and the handle leave both maps, so equal bytes added later get a
    // new handle number.
    if (found->second.refs <= 0) {
      byData_.erase(*found->second.data);
      blobs_.erase(found);
    }
  }

  // Missing handles sort first. Distinct live handles always hold different bytes, so their
  // numbers alone give a consistent order.
  int CompareBlobHandles(DWORD a, DWORD b) override {
    if (a == b) return 0;
    std::lock_guard lock(mutex_);
    bool validA = blobs_.count(a) != 0, validB = blobs_.count(b) != 0;
    if (!validA || !validB) return static_cast<int>(validA) - static_cast<int>(validB);
    return a < b ? -1 : 1;
  }

  HRESULT ReadBlob(DWORD handle, void* buffer, DWORD size) override {
    std::lock_guard lock(mutex_);
    auto found = blobs_.find(handle);
    // The buffer may be larger than the blob; only the blob's own size is copied.
    if (found == blobs_.end() || !buffer || found->second.data->size() > size) return E_FAIL;
    std::memcpy(buffer, found->second.data->data(), found->second.data->size());
    return S_OK;
  }

 private:
  struct Blob {
    const std::vector<BYTE>* data;
    LONG refs;
  };
  std::mutex mutex_;
  std::map<std::vector<BYTE>, DWORD, BySizeThenBytes> byData_;
  std::map<DWORD, Blob> blobs_;
  DWORD next_ = 1;
};

CMemoryBlobStore& MemoryStore() {
  static CMemoryBlobStore store;
  return store;
}

std::atomic<IBlobStore*> g_store{nullptr};

}  // namespace

void SetBlobStore(IBlobStore* store) { g_store = store; }

IBlobStore* GetMemoryBlobStore() { return &MemoryStore(); }

// With no store installed, the memory store serves every call.
IBlobStore* GetBlobStore() {
  IBlobStore* store = g_store;
  return store ? store : &MemoryStore();
}

CBlobRef* CBlobRef::Create(const void* bytes, DWORD size) {
  if (!bytes || size == 0) return nullptr;
  return CreateForHandle(GetBlobStore()->GetBlobHandleForData(bytes, size), size);
}

CBlobRef* CBlobRef::CreateForHandle(DWORD handle, DWORD size) {
  if (handle == BLOB_HANDLE_NONE || size == 0) return nullptr;
  // When allocation fails, null comes back and no store reference is taken.
  auto* ref = new (std::nothrow) CBlobRef(size, handle);
  if (ref) GetBlobStore()->AddBlobHandleRefs(handle, 1);
  return ref;
}

void CBlobRef::AddRef() {
  ++refs_;
  GetBlobStore()->AddBlobHandleRefs(handle_, 1);
}

void CBlobRef::Release() {
  // Each CBlobRef reference mirrors one store reference, so the store's count drops before this
  // object's own count.
  GetBlobStore()->AddBlobHandleRefs(handle_, -1);
  if (--refs_ == 0) delete this;
}

HRESULT CBlobRef::Read(void* buffer, DWORD size) const {
  // A buffer size other than the recorded size fails before the store is asked.
  if (!buffer || size != size_) return E_FAIL;
  return GetBlobStore()->ReadBlob(handle_, buffer, size);
}

int CBlobRef::Compare(const CBlobRef* a, const CBlobRef* b) {
  if (a == b) return 0;
  // A null reference sorts before any present one.
  if (!a || !b) return a ? 1 : -1;
  if (a->size_ != b->size_) return a->size_ < b->size_ ? -1 : 1;
  return GetBlobStore()->CompareBlobHandles(a->handle_, b->handle_);
}
