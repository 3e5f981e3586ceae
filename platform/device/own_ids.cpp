// The ids come from the layer's own system calls: a program that defines getpid or gettid, or
// the layer's own names for them, cannot pass for another process. Both are asked often (every
// message sent, every critical section entered), so they are kept, and dropped in a forked child.
#include "device/own_ids.h"

#include <pthread.h>
#include <sys/syscall.h>

#include <atomic>

#include "device/raw_syscall.h"

namespace zb::kernel {
namespace {

std::atomic<int32_t> g_pid{0};
thread_local int32_t t_tid = 0;

void ForgetIds() {
  g_pid.store(0, std::memory_order_relaxed);
  t_tid = 0;
}
const int g_forgetAtFork = ::pthread_atfork(nullptr, nullptr, ForgetIds);

}  // namespace

int32_t ThisPid() {
  (void)g_forgetAtFork;
  int32_t pid = g_pid.load(std::memory_order_relaxed);
  if (pid == 0) {
    pid = static_cast<int32_t>(device::RawSyscall(SYS_getpid));
    g_pid.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

int32_t ThisTid() {
  if (t_tid == 0) t_tid = static_cast<int32_t>(device::RawSyscall(SYS_gettid));
  return t_tid;
}

}  // namespace zb::kernel
