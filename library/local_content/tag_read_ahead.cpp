// The scan's tag reading thread (see tag_read_ahead.h). The two threads wake each other only
// when one of them waits, and a waiting Take is woken once a few files are ready rather than
// after each one: on a busy processor every wake-up costs a turn of the scheduler.
#include "tag_read_ahead.h"

#include "core/common/thread_end.h"
#include "media_item.h"
#include "player_items.h"

namespace {

// Files ready before a waiting Take is woken (fewer when no more are queued).
constexpr size_t kReadyToWake = 8;
// The scan's steps run on the interface thread, so its waits for this one have bounds: a file on a
// failing card may hold a read for long. Past the bound Take hands out nothing, and the file is
// read the usual way; Pause returns, and the read under way finishes by itself. The file that
// held the thread then costs no second bound: while it still does, nothing waits for the thread.
constexpr DWORD kTakeWaitMs = 2000, kPauseWaitMs = 2000, kStopWaitMs = 2000;

// What is left of `bound` since `start`, 0 when it has run out.
DWORD LeftOf(DWORD bound, DWORD start) {
  const DWORD spent = GetTickCount() - start;
  return spent < bound ? bound - spent : 0;
}

}  // namespace

CTagReadAhead::CTagReadAhead(IPlayerItemHost* host) : host_(host) {
  InitializeCriticalSection(&lock_);
  wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  done_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

bool CTagReadAhead::Stop() {
  EnterCriticalSection(&lock_);
  stop_ = true;
  LeaveCriticalSection(&lock_);
  if (!thread_) return true;
  SetEvent(wake_);
  if (!EndThreadWithin(thread_, kStopWaitMs, u"Tag read-ahead")) return false;
  CloseHandle(thread_);
  thread_ = nullptr;
  return true;
}

void DropTagReadAhead(std::unique_ptr<CTagReadAhead>& reader) {
  // One stuck beyond reach still uses the object: it is left to it.
  if (reader && !reader->Stop()) (void)reader.release();
  reader.reset();
}

CTagReadAhead::~CTagReadAhead() {
  Stop();
  for (auto& [path, read] : read_) read.item->Release();
  for (CMediaItem* item : spent_) item->Release();
  CloseHandle(wake_);
  CloseHandle(done_);
  DeleteCriticalSection(&lock_);
}

bool CTagReadAhead::Known(const std::u16string& path) const {
  return read_.count(path) || path == reading_ || queued_.count(path);
}

bool CTagReadAhead::StillHeld() const { return !heldBy_.empty() && reading_ == heldBy_; }

bool CTagReadAhead::WaiterServed() const {
  if (pausing_) return reading_.empty();
  if (awaited_.empty()) return false;
  // A file that is no longer coming ends the wait too.
  if (!read_.count(awaited_)) return !Known(awaited_);
  return read_.size() >= kReadyToWake || queue_.empty();
}

void CTagReadAhead::Want(const std::u16string& path) {
  EnterCriticalSection(&lock_);
  const bool added = !Known(path);
  if (added) {
    queue_.push_back(path);
    queued_.insert(path);
  }
  const bool wake = added && idle_;
  LeaveCriticalSection(&lock_);
  if (!added) return;
  // Made on the first file wanted: a scan that finds everything stored never starts it.
  if (!thread_) thread_ = CreateThread(nullptr, 0, Main, this, 0, nullptr);
  if (wake) SetEvent(wake_);
}

size_t CTagReadAhead::Ahead() {
  EnterCriticalSection(&lock_);
  const size_t ahead = queue_.size() + read_.size() + (reading_.empty() ? 0 : 1);
  LeaveCriticalSection(&lock_);
  return ahead;
}

bool CTagReadAhead::IsRead(const std::u16string& path) {
  EnterCriticalSection(&lock_);
  const bool read = read_.count(path) != 0;
  LeaveCriticalSection(&lock_);
  return read;
}

CMediaItem* CTagReadAhead::Take(const std::u16string& path, HRESULT* read) {
  const DWORD start = GetTickCount();
  for (;;) {
    EnterCriticalSection(&lock_);
    auto found = read_.find(path);
    if (found != read_.end()) {
      CMediaItem* item = found->second.item;
      *read = found->second.result;
      read_.erase(found);
      awaited_.clear();
      LeaveCriticalSection(&lock_);
      return item;
    }
    const DWORD left = LeftOf(kTakeWaitMs, start);
    if (left == 0) heldBy_ = reading_;
    const bool coming = thread_ && running_ && Known(path) && left > 0 && !StillHeld();
    awaited_ = coming ? path : std::u16string();
    LeaveCriticalSection(&lock_);
    if (!coming) return nullptr;
    WaitForSingleObject(done_, left);
  }
}

void CTagReadAhead::Recycle(CMediaItem* item) {
  EnterCriticalSection(&lock_);
  spent_.push_back(item);
  LeaveCriticalSection(&lock_);
}

void CTagReadAhead::Resume() {
  EnterCriticalSection(&lock_);
  running_ = true;
  LeaveCriticalSection(&lock_);
  SetEvent(wake_);
}

void CTagReadAhead::Pause() {
  EnterCriticalSection(&lock_);
  running_ = false;
  pausing_ = !reading_.empty() && !StillHeld();
  LeaveCriticalSection(&lock_);
  const DWORD start = GetTickCount();
  while (pausing_) {
    const DWORD left = LeftOf(kPauseWaitMs, start);
    if (left == 0) {
      EnterCriticalSection(&lock_);
      heldBy_ = reading_;
      pausing_ = false;
      LeaveCriticalSection(&lock_);
      break;
    }
    WaitForSingleObject(done_, left);
    EnterCriticalSection(&lock_);
    pausing_ = !reading_.empty();
    LeaveCriticalSection(&lock_);
  }
}

DWORD WINAPI CTagReadAhead::Main(LPVOID self) {
  static_cast<CTagReadAhead*>(self)->Run();
  return 0;
}

void CTagReadAhead::Run() {
  for (;;) {
    EnterCriticalSection(&lock_);
    if (stop_) {
      LeaveCriticalSection(&lock_);
      return;
    }
    if (running_ && !spent_.empty()) {
      std::vector<CMediaItem*> spent;
      spent.swap(spent_);
      LeaveCriticalSection(&lock_);
      for (CMediaItem* item : spent) item->Release();
      continue;
    }
    if (!running_ || queue_.empty()) {
      idle_ = true;
      LeaveCriticalSection(&lock_);
      WaitForSingleObject(wake_, INFINITE);
      EnterCriticalSection(&lock_);
      idle_ = false;
      LeaveCriticalSection(&lock_);
      continue;
    }
    reading_ = std::move(queue_.front());
    queue_.pop_front();
    queued_.erase(reading_);
    const std::u16string path = reading_;
    LeaveCriticalSection(&lock_);

    CMediaItem* item = CreateMediaItem();
    HRESULT result = E_OUTOFMEMORY;
    if (item) {
      item->SetSource(path.c_str());
      result = host_ ? host_->ReadTags(path.c_str(), item) : E_POINTER;
    }

    EnterCriticalSection(&lock_);
    if (item) read_[path] = Read{item, result};
    reading_.clear();
    const bool served = WaiterServed();
    LeaveCriticalSection(&lock_);
    if (served) SetEvent(done_);
  }
}
