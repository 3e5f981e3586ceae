// A critical section's Enter/Leave pair beside the recursive host mutex it wraps, taken by one
// thread and fought over by several: what the section's owner and held-list bookkeeping adds to
// every lock the product takes.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

// One of each for all the threads of a run, made before the first of them starts.
struct Locks {
  CRITICAL_SECTION section;
  pthread_mutex_t mutex;
  Locks() {
    InitializeCriticalSection(&section);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex, &attr);
    pthread_mutexattr_destroy(&attr);
  }
};
Locks& Shared() {
  static Locks locks;
  return locks;
}

// Run with --benchmark_repetitions: on a busy machine the fastest of them is the one the other
// work disturbed least.
double Fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

void BM_CriticalSectionEnterLeave(benchmark::State& state) {
  CRITICAL_SECTION* section = &Shared().section;
  for (auto _ : state) {
    EnterCriticalSection(section);
    benchmark::ClobberMemory();
    LeaveCriticalSection(section);
  }
}
BENCHMARK(BM_CriticalSectionEnterLeave)->ThreadRange(1, 4)->UseRealTime()->ComputeStatistics("min", Fastest);

void BM_HostMutexLockUnlockBaseline(benchmark::State& state) {
  pthread_mutex_t* mutex = &Shared().mutex;
  for (auto _ : state) {
    pthread_mutex_lock(mutex);
    benchmark::ClobberMemory();
    pthread_mutex_unlock(mutex);
  }
}
BENCHMARK(BM_HostMutexLockUnlockBaseline)->ThreadRange(1, 4)->UseRealTime()->ComputeStatistics("min", Fastest);

}  // namespace

BENCHMARK_MAIN();
