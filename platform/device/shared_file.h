// Device-wide shared memory for the layer's tables (the kernel's objects, the window system's
// windows): a file in the device's state folder that every process of the device maps, sized
// and initialised once under flock, started afresh when it holds another layout, and a private
// stand-in when the folder cannot hold it. Its lock is a process-shared robust mutex.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <string_view>

#include "device/device.h"

namespace zb::device {

// `current` tells whether a mapping holds this layout already; `init` lays it out (under the
// flock), `fresh` when the bytes are known to be zeros. `privateNote` goes to the debug log when
// the mapping has to stay private.
// Returns nullptr only when not even a private mapping can be had.
void* MapSharedFile(std::string_view fileName, size_t size, bool (*current)(const void*),
                    void (*init)(void*, bool fresh), std::string_view privateNote);

// Gives a shared file's first `size` bytes their room in the store: a page of a sparse file gets
// it only when first written, and a store with none left answers that write with SIGBUS in
// whichever process made it. 0 or the error. `unmapped`: nobody maps the file yet, so a store
// without fallocate may have its blocks written instead.
int AllocateSharedFile(int fd, size_t size, bool unmapped);
// Says, in the debug log and on standard error whatever the settings (a full store may take no
// log line, and the person who started the program has to learn why it stands alone), that a
// shared file could not be had.
void ReportUnshared(std::string_view note, std::string_view fileName, int error);

// The header every shared table starts with: magic, version, size, then its robust lock.
template <class Table>
bool HoldsLayout(const void* p, uint32_t magic, uint32_t version) {
  const auto* t = static_cast<const Table*>(p);
  return t->magic == magic && t->version == version && t->size == sizeof(Table);
}
void InitRobustMutex(pthread_mutex_t* mutex);
// Lays the header last, so a table is only taken for current once the rest is in place.
template <class Table>
void StampLayout(Table* t, uint32_t magic, uint32_t version) {
  InitRobustMutex(&t->lock);
  t->version = version;
  t->size = sizeof(Table);
  std::atomic_thread_fence(std::memory_order_release);
  t->magic = magic;
}

// A small table of the current device kept in the shared file `fileName` (header first: magic,
// version, size and lock), zeroed and stamped when it holds another layout, mapped again when
// the device changes; when not even a private mapping can be had, a table of this process alone.
template <class Table, uint32_t Magic, uint32_t Version>
struct SharedTableLayout {
  static void Initialise(void* p, bool fresh) {
    if (!fresh) std::memset(p, 0, sizeof(Table));
    StampLayout(static_cast<Table*>(p), Magic, Version);
  }
  static bool Holds(const void* p) { return HoldsLayout<Table>(p, Magic, Version); }
};

template <class Table, uint32_t Magic, uint32_t Version>
Table& SharedTable(std::string_view fileName, std::string_view privateNote) {
  using Layout = SharedTableLayout<Table, Magic, Version>;
  static std::mutex mapLock;
  static Table* current = nullptr;
  static unsigned generation = 0;
  std::lock_guard lock(mapLock);
  if (!current || generation != Generation()) {
    current = static_cast<Table*>(MapSharedFile(fileName, sizeof(Table), Layout::Holds, Layout::Initialise, privateNote));
    generation = Generation();
    if (!current) {
      static Table* fallback = [] {
        auto* t = new Table{};
        Layout::Initialise(t, true);
        return t;
      }();
      current = fallback;
    }
  }
  return *current;
}

// Holds a table's lock. `recovered` runs under the lock when its previous owner died holding it,
// to sweep what that process left half done.
class RobustLock {
 public:
  RobustLock(pthread_mutex_t* mutex, void (*recovered)(void*), void* table);
  ~RobustLock();
  RobustLock(const RobustLock&) = delete;
  RobustLock& operator=(const RobustLock&) = delete;
  void Unlock();
  void Relock();

 private:
  pthread_mutex_t* mutex_;
  void (*recovered_)(void*);
  void* table_;
  bool held_ = false;
};

// Runs of free chunks in a bitmap of `chunks` bits (used = 1), for the tables' data arenas.
bool AllocChunkRun(uint32_t* bits, uint32_t chunks, uint32_t count, uint32_t* first);
void FreeChunkRun(uint32_t* bits, uint32_t first, uint32_t count);
void MarkChunkRun(uint32_t* bits, uint32_t first, uint32_t count);

// The arena's bitmap marked again from the runs the table's entries hold, `run(entry)` giving
// an entry's {first, count} ({0, 0}: none). A process that died holding the table's lock may
// have marked a run and not yet named it in its entry (a send killed while it copies its data):
// that run goes back to the arena, where nothing would ever free it.
template <class Table, class Run>
void RemarkChunkRuns(uint32_t* bits, uint32_t chunks, const Table& table, Run run) {
  std::fill_n(bits, chunks / 32, 0u);
  for (const auto& entry : table) {
    const auto [first, count] = run(entry);
    if (first < chunks) MarkChunkRun(bits, first, std::min<uint32_t>(count, chunks - first));
  }
}

}  // namespace zb::device
