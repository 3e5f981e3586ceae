// The player playing a song with its window shown on a private X server, beside the same player
// headless, in the same run: the CPU of one core each takes while the song plays (start-up left
// out), with the X server's own: showing the window costs the server the work of taking its
// pictures in, which the player would otherwise not be charged for. The figure to watch is the
// shown player's excess over the headless one, in points.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_player.h"
#include "bench_tone.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kSettle = std::chrono::seconds(4);   // start-up, the first drawing
constexpr auto kMeasure = std::chrono::seconds(10);

// Xvfb on a display number it chooses, for the benchmark's life.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string program = "Xvfb", fd = std::to_string(fds[1]);
    std::vector<std::string> args = {program, "-displayfd", fd, "-screen", "0", "800x600x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    close(fds[1]);
    FILE* in = fdopen(fds[0], "r");
    char line[32] = {};
    if (pid_ > 0 && in && std::fgets(line, sizeof line, in)) display_ = std::string(":").append(line, std::strcspn(line, "\n"));
    if (in) std::fclose(in);
  }
  ~XServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& Display() const { return display_; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The process's user and system time so far, in seconds (all its threads).
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), {});
  const size_t end = all.rfind(')');  // the program name may hold spaces
  if (end == std::string::npos) return -1;
  std::istringstream fields(all.substr(end + 2));
  std::string field;
  double user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stod(field);
    if (i == 15) system = std::stod(field);
  }
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Whether the device's screen shows in a window on the X display `display`.
bool ShownOn(const std::string& display) {
  const std::string command = "DISPLAY=" + display + " xdotool search --onlyvisible --name '^Zonbrel$' >/dev/null";
  return std::system(command.c_str()) == 0;
}

// Percent of one core the player and the X server `server` take together while the player plays,
// started with `entries` in its environment; negative when it stopped, or when it was to show on
// `display` and did not. The server's share goes to `serverShare`.
double PlayingCpu(const std::vector<std::string>& entries, const XServer& server, double* serverShare,
                  const std::string& display = {}) {
  const pid_t pid = SpawnPlayer({"\\cpu.mp3"}, entries);
  if (pid < 0) return -1;
  std::this_thread::sleep_for(kSettle);
  if (!display.empty() && !ShownOn(display)) {
    EndPlayer(pid);
    return -1;
  }
  const double before = CpuSeconds(pid), serverBefore = CpuSeconds(server.Pid());
  const auto start = Clock::now();
  std::this_thread::sleep_for(kMeasure);
  const double after = CpuSeconds(pid), serverAfter = CpuSeconds(server.Pid());
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const bool alive = waitpid(pid, nullptr, WNOHANG) == 0;
  EndPlayer(pid);
  if (!alive || before < 0 || after < before || serverBefore < 0 || serverAfter < serverBefore) return -1;
  *serverShare = 100 * (serverAfter - serverBefore) / wall;
  return 100 * (after - before) / wall + *serverShare;
}

void BM_PlayingShownBesideHeadless(benchmark::State& state) {
  EncodeBenchTone("cpu.mp3", [](const std::string& wav, const std::string& out) {
    return "lame --quiet -b 128 '" + wav + "' '" + out + "'";
  });
  AnsweredOnce();
  XServer x;
  if (x.Display().empty()) {
    state.SkipWithError("no X server");
    return;
  }
  const std::vector<std::string> headless = {"ZONBREL_AUDIO=null", "ZONBREL_DISPLAY=none"};
  const std::vector<std::string> shown = {"ZONBREL_AUDIO=null", "ZONBREL_DISPLAY", "WAYLAND_DISPLAY",
                                          "DISPLAY=" + x.Display()};
  double serverShare = 0, shownServerTotal = 0;
  PlayingCpu(headless, x, &serverShare);  // the first start makes the library and the settings: not measured
  double headlessTotal = 0, shownTotal = 0;
  std::vector<double> excess;  // of each pair, taken in the same moments
  int runs = 0;
  for (auto _ : state) {
    // Alternated, so that a change in the machine's load falls on both alike.
    double headlessServer = 0, shownServer = 0;
    const bool shownFirst = runs % 2;
    const double a = shownFirst ? PlayingCpu(shown, x, &shownServer, x.Display()) : PlayingCpu(headless, x, &headlessServer);
    const double b = shownFirst ? PlayingCpu(headless, x, &headlessServer) : PlayingCpu(shown, x, &shownServer, x.Display());
    if (a < 0 || b < 0) {
      state.SkipWithError("the player did not play to the end of the measure, or did not show");
      break;
    }
    headlessTotal += shownFirst ? b : a;
    shownTotal += shownFirst ? a : b;
    shownServerTotal += shownServer;
    excess.push_back((shownFirst ? a - b : b - a));
    ++runs;
    state.SetIterationTime(2 * std::chrono::duration<double>(kMeasure).count());
  }
  if (runs > 0) {
    state.counters["headless_pct"] = headlessTotal / runs;
    state.counters["shown_pct"] = shownTotal / runs;
    state.counters["shown_server_pct"] = shownServerTotal / runs;  // of shown_pct
    state.counters["shown_excess_points"] = (shownTotal - headlessTotal) / runs;
    std::sort(excess.begin(), excess.end());
    state.counters["excess_median"] = excess[excess.size() / 2];
    state.counters["excess_least"] = excess.front();
    state.counters["excess_most"] = excess.back();
  }
}
BENCHMARK(BM_PlayingShownBesideHeadless)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
