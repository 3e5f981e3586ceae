// A program that ends while one of its threads holds a loaded library's thread-local block that
// starts 16 bytes into a page. Such a block was taken by the sanitizer for an old C library's,
// whose header before the block was then read as a range, and the leak check at exit died
// scanning it. Says "placed" once a block lies there; its exit status is the leak check's.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr size_t kBlockBytes = 48;  // the library's block: one size of chunk with it
constexpr int kAttempts = 200;

bool StartsAPageBy16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 4095) == 16; }

enum Outcome { kRunning, kMissed, kPlaced };

// On a new thread: takes chunks of the block's size until the next one would start a page by
// 16 bytes, then has the block made. A thread whose block lies there stays to the end.
void PlaceBlock(char* (*block)(), std::atomic<int>* outcome) {
  std::vector<char*> taken{static_cast<char*>(std::malloc(kBlockBytes))};
  for (int i = 0; i < 8192; ++i) {
    char* next = static_cast<char*>(std::malloc(kBlockBytes));
    const ptrdiff_t stride = next - taken.back();
    taken.push_back(next);
    if (StartsAPageBy16(next + stride)) break;
  }
  const bool placed = StartsAPageBy16(block());
  for (char* p : taken) std::free(p);
  outcome->store(placed ? kPlaced : kMissed);
  while (placed) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tls_exit_probe LIBRARY\n");
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  auto block = reinterpret_cast<char* (*)()>(dlsym(library, "TlsBlock"));
  if (!block) return 2;
  bool placed = false;
  for (int attempt = 0; attempt < kAttempts && !placed; ++attempt) {
    std::atomic<int> outcome{kRunning};
    std::thread thread(PlaceBlock, block, &outcome);
    while (outcome.load() == kRunning) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    placed = outcome.load() == kPlaced;
    if (placed) {
      thread.detach();
    } else {
      thread.join();
    }
  }
  std::printf(placed ? "placed\n" : "not placed\n");
  std::fflush(stdout);  // before the leak check, which may end the program
  return 0;
}
