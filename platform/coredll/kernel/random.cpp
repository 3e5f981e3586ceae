// Random: the kernel's pseudo-random numbers, for salts and shuffles that need not be secret.
// One generator per process, seeded from the host, shared by every thread under a lock.
#include <kfuncs.h>
#include <windows.h>

#include <mutex>
#include <random>

extern "C" DWORD Random() {
  static std::mutex lock;
  static std::mt19937 generator{std::random_device{}()};
  std::lock_guard<std::mutex> hold(lock);
  return static_cast<DWORD>(generator());
}
