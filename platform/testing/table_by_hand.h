// One of the device's shared tables reached by hand, as any program of the device can: its file
// mapped from the state folder and its lock taken directly, past the layer's functions, which
// hand out neither. For the tests of what the layer survives and of what the tables hold.
#pragma once
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "device/device.h"

namespace zb::testing {

template <class Table>
class TableByHand {
 public:
  // The table of the current device; Mapped() is false when it has none yet.
  explicit TableByHand(const char* fileName) {
    const std::string path = (device::StateFolder() / fileName).string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    void* p = ::mmap(nullptr, sizeof(Table), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p != MAP_FAILED) table_ = static_cast<Table*>(p);
  }
  ~TableByHand() {
    Unlock();
    if (table_) ::munmap(table_, sizeof(Table));
  }
  TableByHand(const TableByHand&) = delete;
  TableByHand& operator=(const TableByHand&) = delete;

  bool Mapped() const { return table_ != nullptr; }
  Table* operator->() const { return table_; }

  // Takes the table's lock and holds it until Unlock or the end of this object.
  void Lock() {
    if (!table_ || held_) return;
    if (::pthread_mutex_lock(&table_->lock) == EOWNERDEAD) ::pthread_mutex_consistent(&table_->lock);
    held_ = true;
  }
  void Unlock() {
    if (!held_) return;
    ::pthread_mutex_unlock(&table_->lock);
    held_ = false;
  }

 private:
  Table* table_ = nullptr;
  bool held_ = false;
};

}  // namespace zb::testing
