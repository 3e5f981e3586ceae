// The call log's file (see call_log.h): a line per call, its number in UTF-8, appended under an
// exclusive flock and counted under a shared one.
#include "device/call_log.h"

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "device/device.h"
#include "device/shared_lock_wait.h"
#include "device/text.h"

namespace zb::device::calllog {
namespace {

std::filesystem::path LogPath() { return StateFolder() / "calllog.txt"; }

}  // namespace

uint32_t Count() {
  const int fd = ::open(LogPath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  {
    SharedLockWait waiting;
    ::flock(fd, LOCK_SH);
  }
  uint32_t lines = 0;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    for (ssize_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return lines;
}

void Append(std::u16string_view number) {
  const int fd = ::open(LogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    DebugLog("device: cannot write the call log\n");
    return;
  }
  std::string line = ToUtf8(number);
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  line += '\n';
  {
    SharedLockWait waiting;
    ::flock(fd, LOCK_EX);
  }
  [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

}  // namespace zb::device::calllog
