// The player's CPU for 10,000 taps another program posts to its window, which the window refuses,
// beside 10,000 taps of the device's stylus on the same spot, which it takes: in the same run,
// alternated, so that a change in the machine's load falls on both alike. A refusal must cost no
// more than a delivery; the figure to watch is refused_per_delivered (at most 1).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <windows.h>

#include "bench_player.h"
#include "gwes/input/input.h"
#include "testing/test_device.h"

namespace {

constexpr int kTaps = 10000;

// The time the process's threads have run so far, in seconds, to the nanosecond (the scheduler's
// own count: the clock ticks of /proc/PID/stat are too coarse for ten thousand taps).
double CpuSeconds(pid_t pid) {
  double seconds = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    unsigned long long ns = 0;
    if (in >> ns) seconds += static_cast<double>(ns) / 1e9;
  }
  return seconds;
}

// Tries `step` until it goes: a full queue is given a moment to empty.
void UntilTaken(const std::function<bool()>& step) {
  while (!step()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// The repeat switched to `on` behind everything queued, and waited for: the player has taken
// what came before it.
bool Drained(HWND window, bool on) {
  UntilTaken([&] { return PostMessageW(window, 1428, MAKELONG(107, on ? 1 : 0), 3) != FALSE; });
  for (int i = 0; i < 20000; ++i) {
    if (SendMessageW(window, 1428, 106, 3) == (on ? 1 : 0)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The player's CPU seconds for kTaps taps made by `tap`; negative when it stopped taking them.
double TapsCpu(pid_t pid, HWND window, const std::function<bool()>& tap, bool* on) {
  *on = !*on;
  if (!Drained(window, *on)) return -1;
  const double before = CpuSeconds(pid);
  for (int i = 0; i < kTaps; ++i) UntilTaken(tap);
  *on = !*on;
  if (!Drained(window, *on)) return -1;
  return CpuSeconds(pid) - before;
}

void BM_RefusedTapsBesideDeliveredOnes(benchmark::State& state) {
  zb::testing::TestDevice device;
  AnsweredOnce();
  const pid_t pid = SpawnPlayer({}, {"ZONBREL_AUDIO=null", "ZONBREL_DISPLAY=none"});
  HWND window = nullptr;
  for (int i = 0; i < 600 && !(window && SendMessageW(window, 1428, 100, 3) == 351); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    window = FindWindowW(u"Zonbrel", nullptr);
  }
  if (!window || pid < 0) {
    state.SkipWithError("the player did not start");
    EndPlayer(pid);
    return;
  }
  RECT r{};
  GetWindowRect(window, &r);
  // The bottom left corner of the player's window: a spot of its skin that starts nothing.
  const POINT at{r.left + 1, r.bottom - 2};
  const LPARAM client = MAKELPARAM(1, r.bottom - r.top - 2);
  const auto delivered = [&] {
    return zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y}) &&
           zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y});
  };
  const auto refused = [&] {
    return PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, client) && PostMessageW(window, WM_LBUTTONUP, 0, client);
  };
  bool on = false;
  double deliveredTotal = 0, refusedTotal = 0;
  int runs = 0;
  for (auto _ : state) {
    const bool refusedFirst = runs % 2;
    const double a = TapsCpu(pid, window, refusedFirst ? std::function<bool()>(refused) : delivered, &on);
    const double b = TapsCpu(pid, window, refusedFirst ? std::function<bool()>(delivered) : refused, &on);
    if (a < 0 || b < 0 || waitpid(pid, nullptr, WNOHANG) != 0) {
      state.SkipWithError("the player stopped taking taps");
      break;
    }
    deliveredTotal += refusedFirst ? b : a;
    refusedTotal += refusedFirst ? a : b;
    ++runs;
    state.SetIterationTime(a + b);
  }
  EndPlayer(pid);
  if (runs > 0) {
    state.counters["delivered_cpu_s"] = deliveredTotal / runs;
    state.counters["refused_cpu_s"] = refusedTotal / runs;
    state.counters["refused_per_delivered"] = deliveredTotal > 0 ? refusedTotal / deliveredTotal : 0;
  }
}
BENCHMARK(BM_RefusedTapsBesideDeliveredOnes)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
