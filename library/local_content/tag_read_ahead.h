// Reading the tags of the files a scan is about to store on a thread of its own, a few files
// ahead, so a file's tags are read while the one before it is written to the library. The thread
// reads only between Resume and Pause, while the scan's step runs: outside the steps the
// user-interface thread may read tags itself.
#pragma once
#include <windows.h>

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CMediaItem;
class IPlayerItemHost;

class CTagReadAhead;
// Ends the reader and frees it, or leaves it to a thread stuck beyond reach.
void DropTagReadAhead(std::unique_ptr<CTagReadAhead>& reader);

class CTagReadAhead {
 public:
  explicit CTagReadAhead(IPlayerItemHost* host);
  ~CTagReadAhead();
  CTagReadAhead(const CTagReadAhead&) = delete;
  CTagReadAhead& operator=(const CTagReadAhead&) = delete;

  // Queues a file; nothing when it is queued or read already.
  void Want(const std::u16string& path);
  // Files queued or read and not yet taken.
  size_t Ahead();
  // The file's tags are read: Take hands them out without waiting.
  bool IsRead(const std::u16string& path);
  // The file's item with its tags (*read: the host's ReadTags result), waiting while it is read;
  // null when the file was never wanted. The caller owns the item.
  CMediaItem* Take(const std::u16string& path, HRESULT* read);
  // Gives back an item that Take handed out, for the thread to release: its memory came from
  // the thread's allocations and goes back there, instead of both threads taking turns at them.
  void Recycle(CMediaItem* item);
  void Resume();
  // Returns once the thread holds still (a read under way is finished first), or at a bound.
  void Pause();
  // Ends the thread, within a bound; false when it is stuck beyond reach and still uses this.
  bool Stop();

 private:
  struct Read {
    CMediaItem* item;
    HRESULT result;
  };
  static DWORD WINAPI Main(LPVOID self);
  void Run();
  bool Known(const std::u16string& path) const;
  // Whoever waits on done_ has what it waits for (under the lock).
  bool WaiterServed() const;
  // The thread is still on the file it was on when a wait for it ran out (under the lock).
  bool StillHeld() const;

  IPlayerItemHost* host_;
  CRITICAL_SECTION lock_;
  HANDLE wake_;  // work queued while the thread idled, reading resumed, or the end
  HANDLE done_;  // what Take or Pause waits for is there
  HANDLE thread_ = nullptr;
  std::deque<std::u16string> queue_;
  std::unordered_set<std::u16string> queued_;  // what queue_ holds, to be found at once
  std::unordered_map<std::u16string, Read> read_;
  std::vector<CMediaItem*> spent_;  // given back, for the thread to release
  std::u16string reading_;  // the file under way, empty when none
  std::u16string awaited_;  // the file Take waits for, empty when it does not wait
  std::u16string heldBy_;   // the file under way when a wait for the thread last ran out
  bool pausing_ = false;    // Pause waits for the read under way
  bool idle_ = false;       // the thread waits for wake_
  bool running_ = false;
  bool stop_ = false;
};
