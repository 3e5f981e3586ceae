// Reading the tags of the files a scan is about to store on a thread of its own, a few files
// ahead, so a file's tags are read while the one before it is written to the library. The thread
// reads only between Resume and Pause, while the scan's step runs: outside the steps the
// user-interface thread may read tags itself.
#pragma once
#include <windows.h>

#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>

class CMediaItem;
class IPlayerItemHost;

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
  // The file's item with its tags (*read: the host's ReadTags result), waiting while it is read;
  // null when the file was never wanted. The caller owns the item.
  CMediaItem* Take(const std::u16string& path, HRESULT* read);
  void Resume();
  // Returns once the thread holds still (a read under way is finished first).
  void Pause();

 private:
  struct Read {
    CMediaItem* item;
    HRESULT result;
  };
  static DWORD WINAPI Main(LPVOID self);
  void Run();
  bool Known(const std::u16string& path) const;

  IPlayerItemHost* host_;
  CRITICAL_SECTION lock_;
  HANDLE wake_;  // work queued, reading resumed, or the end
  HANDLE done_;  // a read finished
  HANDLE thread_ = nullptr;
  std::deque<std::u16string> queue_;
  std::unordered_set<std::u16string> queued_;  // what queue_ holds, to be found at once
  std::unordered_map<std::u16string, Read> read_;
  std::u16string reading_;  // the file under way, empty when none
  bool running_ = false;
  bool stop_ = false;
};
