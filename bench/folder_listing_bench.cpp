// A folder of 5,000 files listed through FindFirstFileW and FindNextFileW, whole ("*.*") and by a
// pattern that matches a few of them ("*.m3u"), beside what the host itself takes to read the same
// folder's names and look each entry up (readdir and stat) in the same run.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/test_device.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 5000;
constexpr int kListsEvery = 100;  // one file in a hundred is a playlist

// The device with its folder of files, made once.
struct Folder {
  zb::testing::TestDevice device;
  Folder() {
    const fs::path folder = device.Host("Many");
    fs::create_directories(folder);
    for (int k = 0; k < kFiles; ++k) {
      std::string name = "track ";
      name.append(std::to_string(k)).append(k % kListsEvery == 0 ? ".m3u" : ".mp3");
      std::ofstream(folder / name, std::ios::binary) << "x";
    }
  }
};

const zb::testing::TestDevice& Device() {
  static const Folder folder;
  return folder.device;
}

void BM_ListFolderHostBaseline(benchmark::State& state) {
  const std::string folder = Device().Host("Many").string();
  size_t seen = 0;
  for (auto _ : state) {
    seen = 0;
    DIR* dir = ::opendir(folder.c_str());
    while (const dirent* entry = ::readdir(dir)) {
      struct stat st {};
      const std::string path = folder + "/" + entry->d_name;
      if (::stat(path.c_str(), &st) == 0) ++seen;
    }
    ::closedir(dir);
  }
  state.counters["entries"] = static_cast<double>(seen);
}
BENCHMARK(BM_ListFolderHostBaseline)->Unit(benchmark::kMillisecond);

void BM_FindFiles(benchmark::State& state, const char16_t* pattern) {
  Device();
  int found = 0;
  for (auto _ : state) {
    found = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) {
      state.SkipWithError("the folder lists nothing");
      break;
    }
    do ++found;
    while (FindNextFileW(find, &data));
    FindClose(find);
  }
  state.counters["entries"] = found;
}
BENCHMARK_CAPTURE(BM_FindFiles, all, u"\\Many\\*.*")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindFiles, few, u"\\Many\\*.m3u")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
