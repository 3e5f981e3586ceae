// The scan's tag reading thread (see tag_read_ahead.h).
#include "tag_read_ahead.h"

#include "media_item.h"
#include "player_items.h"

CTagReadAhead::CTagReadAhead(IPlayerItemHost* host) : host_(host) {
  InitializeCriticalSection(&lock_);
  wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  done_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

CTagReadAhead::~CTagReadAhead() {
  EnterCriticalSection(&lock_);
  stop_ = true;
  LeaveCriticalSection(&lock_);
  if (thread_) {
    SetEvent(wake_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  for (auto& [path, read] : read_) read.item->Release();
  CloseHandle(wake_);
  CloseHandle(done_);
  DeleteCriticalSection(&lock_);
}

bool CTagReadAhead::Known(const std::u16string& path) const {
  return read_.count(path) || path == reading_ || queued_.count(path);
}

void CTagReadAhead::Want(const std::u16string& path) {
  EnterCriticalSection(&lock_);
  const bool added = !Known(path);
  if (added) {
    queue_.push_back(path);
    queued_.insert(path);
  }
  LeaveCriticalSection(&lock_);
  if (!added) return;
  // Made on the first file wanted: a scan that finds everything stored never starts it.
  if (!thread_) thread_ = CreateThread(nullptr, 0, Main, this, 0, nullptr);
  SetEvent(wake_);
}

size_t CTagReadAhead::Ahead() {
  EnterCriticalSection(&lock_);
  const size_t ahead = queue_.size() + read_.size() + (reading_.empty() ? 0 : 1);
  LeaveCriticalSection(&lock_);
  return ahead;
}

CMediaItem* CTagReadAhead::Take(const std::u16string& path, HRESULT* read) {
  for (;;) {
    EnterCriticalSection(&lock_);
    auto found = read_.find(path);
    if (found != read_.end()) {
      CMediaItem* item = found->second.item;
      *read = found->second.result;
      read_.erase(found);
      LeaveCriticalSection(&lock_);
      return item;
    }
    const bool coming = thread_ && running_ && Known(path);
    LeaveCriticalSection(&lock_);
    if (!coming) return nullptr;
    WaitForSingleObject(done_, INFINITE);
  }
}

void CTagReadAhead::Resume() {
  EnterCriticalSection(&lock_);
  running_ = true;
  LeaveCriticalSection(&lock_);
  SetEvent(wake_);
}

void CTagReadAhead::Pause() {
  for (;;) {
    EnterCriticalSection(&lock_);
    running_ = false;
    const bool busy = !reading_.empty();
    LeaveCriticalSection(&lock_);
    if (!busy) return;
    WaitForSingleObject(done_, INFINITE);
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
    if (!running_ || queue_.empty()) {
      LeaveCriticalSection(&lock_);
      WaitForSingleObject(wake_, INFINITE);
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
    LeaveCriticalSection(&lock_);
    SetEvent(done_);
  }
}
