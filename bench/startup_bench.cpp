// Start to first audio: the player started headless with a 60 s MP3 on its command line, timed
// from the start of its process to the first audio reaching the sound device (the WAVE-file
// device makes its file at the first audio written). Beside it, in the same run, the start-up
// pause the program makes before its window, which no start can beat; the ratio of the two is
// the figure to watch (first audio within 0.3 s is a ratio of 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_player.h"
#include "bench_tone.h"
#include "testing/test_device.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kStartupPause = std::chrono::milliseconds(200);  // the program's own, before its window

// The tone file in the benchmark's device, once.
const fs::path& Song() {
  static const fs::path song = [] {
    EncodeBenchTone("start.mp3", [](const std::string& wav, const std::string& out) {
      return "lame --quiet -b 128 '" + wav + "' '" + out + "'";
    });
    return fs::path(std::getenv("ZONBREL_DEVICE")) / "start.mp3";
  }();
  return song;
}

// Seconds from the spawn to the WAVE file's appearance; negative when it did not come in 20 s.
double StartToFirstAudio(const fs::path& wav) {
  fs::remove(wav);
  const auto start = Clock::now();
  const pid_t pid = SpawnPlayer({"\\start.mp3"}, {"ZONBREL_AUDIO=wav:" + wav.string(), "ZONBREL_DISPLAY=none"});
  if (pid < 0) return -1;
  double seconds = -1;
  while (Clock::now() - start < std::chrono::seconds(20)) {
    std::error_code error;
    if (fs::exists(wav, error)) {
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  EndPlayer(pid);
  return seconds;
}

void BM_StartupPauseBaseline(benchmark::State& state) {
  for (auto _ : state) std::this_thread::sleep_for(kStartupPause);
}
BENCHMARK(BM_StartupPauseBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StartToFirstAudio(benchmark::State& state) {
  const fs::path wav = Song().parent_path() / "first.wav";
  AnsweredOnce();
  StartToFirstAudio(wav);  // the first start makes the library and the settings: not measured
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const double seconds = StartToFirstAudio(wav);
    if (seconds < 0) {
      state.SkipWithError("no audio within 20 s");
      break;
    }
    state.SetIterationTime(seconds);
    total += seconds;
    ++runs;
  }
  if (runs > 0) {
    const double pause = std::chrono::duration<double>(kStartupPause).count();
    state.counters["first_audio_s"] = total / runs;
    state.counters["startup_pause_s"] = pause;
    state.counters["ratio_to_pause"] = total / runs / pause;
  }
}
BENCHMARK(BM_StartToFirstAudio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
