// The pass-through and empty stream sources, and source copies (see stream_sources.h).
#include "core/modules/stream_sources.h"

#include <map>
#include <mutex>
#include <new>
#include <utility>

namespace {

// Stubs for the two records' function slots: the -1 answers refuse, the 0 answers report nothing.
void Nothing(InputSource*) {}
int Refuse(InputSource*) { return -1; }
int Zero(InputSource*) { return 0; }
DWORD NoLength(InputSource*) { return 0; }
int NoItems(InputSource*, void*, int, int) { return 0; }
int NoSeek(InputSource*, int, int) { return -1; }
int OpenNothing(InputSource*, LPCWSTR) { return -1; }
void CloseNothing(InputSource*) {}
int NoProperty(InputSource*, UINT, void*, UINT, void*, UINT) { return -1; }
HRESULT NoInfo(InputSource*, LPCWSTR, IMediaItem*) { return E_FAIL; }
int NoStation(InputSource*, LPCWSTR, LPWSTR buffer) {
  if (buffer) buffer[0] = 0;
  return 0;
}
WCHAR* EmptyTitle(InputSource*, LPCWSTR, LPWSTR buffer) {
  if (!buffer) return nullptr;
  buffer[0] = 0;
  return buffer;
}

// The decoder reads the URL itself: opening always succeeds, and there is nothing to read.
int OpenPassThrough(InputSource*, LPCWSTR path) { return path ? 0 : -1; }
WCHAR* PathTitle(InputSource*, LPCWSTR path, LPWSTR buffer) {
  if (!buffer) return nullptr;
  lstrcpynW(buffer, path ? path : u"", MAX_PATH);
  return buffer + wcslen(buffer);
}

// It differs from the empty source in three ways: its live flag, Zero where the empty source has
// Refuse, and a title taken from the path.
InputSource g_passThrough = {INPUT_SOURCE_VERSION, INPUT_SOURCE_FLAG_LIVE, u"network pass-through", nullptr, nullptr, 0,
                             Zero, Zero, Nothing, Nothing, OpenPassThrough, CloseNothing, NoItems, NoSeek, NoLength,
                             Zero, Zero, PathTitle, NoStation, nullptr, NoInfo, NoProperty, nullptr, nullptr,
                             nullptr, nullptr, nullptr, {}};
InputSource g_empty = {INPUT_SOURCE_VERSION, 0, u"empty source", nullptr, nullptr, 0, Refuse, Refuse, Nothing,
                       Nothing, OpenNothing, CloseNothing, NoItems, NoSeek, NoLength, Refuse, Zero, EmptyTitle,
                       NoStation, nullptr, NoInfo, NoProperty, nullptr, nullptr, nullptr, nullptr, nullptr, {}};

}  // namespace

InputSource* NetworkPassThroughSource() { return &g_passThrough; }
InputSource* EmptySource() { return &g_empty; }

namespace {

// The copies a stuck thread keeps, each with whether its holder has let go of it.
std::mutex g_keptLock;
// A function-local static, read only under g_keptLock; the value turns true once the holding
// CSourceCopy has let go.
std::map<const InputSource*, bool>& Kept() {
  static std::map<const InputSource*, bool> kept;
  return kept;
}

void ReleaseCopy(InputSource* copy) {
  if (copy->Release) copy->Release(copy);
  delete copy;
}

}  // namespace

// emplace leaves an existing entry untouched, so keeping the same source twice keeps its flag.
void KeepSourceForThread(InputSource* source) {
  if (!source) return;
  std::lock_guard hold(g_keptLock);
  Kept().emplace(source, false);
}

// The decision is made under the lock, but Release runs after the lock is dropped; a source that
// was never kept is left to its owner.
void SourceLetGoByThread(InputSource* source) {
  bool orphaned = false;
  {
    std::lock_guard hold(g_keptLock);
    const auto found = Kept().find(source);
    if (found == Kept().end()) return;
    orphaned = found->second;
    Kept().erase(found);
  }
  if (orphaned) ReleaseCopy(source);
}

void CSourceCopy::Reset(const InputSource* record, DWORD openFlags) {
  // A kept copy is only marked as let go here, and SourceLetGoByThread frees it later; any other
  // copy is released at once.
  if (InputSource* old = std::exchange(copy_, nullptr)) {
    bool kept = false;
    {
      std::lock_guard hold(g_keptLock);
      if (const auto found = Kept().find(old); found != Kept().end()) kept = found->second = true;
    }
    if (!kept) ReleaseCopy(old);
  }
  if (!record) return;
  copy_ = new (std::nothrow) InputSource(*record);
  if (!copy_) return;
  // The copy must not share the record's state, so Init starts from null, and openFlags is written
  // after Init.
  copy_->state = nullptr;
  if (copy_->Init) copy_->Init(copy_);
  copy_->openFlags = openFlags;
}
