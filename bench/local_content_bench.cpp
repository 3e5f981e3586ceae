// How soon a large storage card is ready: 5,000 tagged files that the benchmark makes (MP3 with
// an ID3v2 tag of its own each, from one lame encoding, and copies of one tagged oggenc file and
// one tagged ffmpeg WMA file) are read by the tag readers alone (the decoders' stream information and the readers it
// names, as the library runs them), then scanned into a new library, then scanned again with
// nothing changed. Goals: the first scan at most 1.5 times the readers alone, the second at most
// a tenth of the first. A round takes the three one after another, so that each ratio compares
// times taken in the same moments of a shared machine; the ratios of the rounds, median [least -
// most], are printed last.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/player/core_media_library.h"
#include "core/player/media_library_link.h"
#include "core/player/player_core_neighbours.h"
#include "core/settings/settings.h"
#include "decoders/tests/tag_builder.h"
#include "library_location.h"
#include "local_content.h"
#include "media_item.h"
#include "media_library.h"
#include "player_items.h"
#include "testing/test_device.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 5000;
constexpr int kOggEvery = 5;  // one file in five is Ogg Vorbis, and one in five WMA
constexpr int kPerFolder = 100;
constexpr double kFirstScanGoal = 1.5, kSecondScanGoal = 0.1;
constexpr int kRepetitions = 5;  // the machine is shared: medians, not single runs

// Seconds of each part of each round.
struct Round {
  double tagsAlone, firstScan, secondScan;
};
std::vector<Round> g_rounds;

bool Run(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()) == 0; }

std::vector<char> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The card's files, made once: their device paths.
struct Card {
  zb::testing::TestDevice device;
  std::vector<std::u16string> paths;

  Card() {
    const fs::path work = device.root() / "work";
    fs::create_directories(work);
    const fs::path wav = work / "tone.wav", mp3 = work / "plain.mp3", ogg = work / "tagged.ogg",
                   wma = work / "tagged.wma";
    Run("sox -n -r 22050 -c 2 -b 16 '" + wav.string() + "' synth 1 sine 440");
    Run("lame --quiet -b 64 -t '" + wav.string() + "' '" + mp3.string() + "'");
    Run("oggenc -Q -t Song -a Artist -l Album -N 1 -o '" + ogg.string() + "' '" + wav.string() + "'");
    Run("ffmpeg -nostdin -y -i '" + wav.string() + "' -c:a wmav2 -b:a 64k -metadata title=Song -metadata artist=Artist "
        "-metadata album=Album '" + wma.string() + "'");
    const std::vector<char> audio = ReadAll(mp3), vorbis = ReadAll(ogg), windowsMedia = ReadAll(wma);
    if (audio.empty() || vorbis.empty() || windowsMedia.empty()) {
      std::fputs("local_content_bench: sox, lame, oggenc and ffmpeg must make the fixtures\n", stderr);
      std::exit(1);
    }
    for (int k = 0; k < kFiles; ++k) {
      const std::string folder = "Music/Artist " + std::to_string(k / kPerFolder);
      fs::create_directories(device.card() / folder);
      const bool isOgg = k % kOggEvery == 0, isWma = k % kOggEvery == 1;
      const std::string name =
          folder + "/track " + std::to_string(k) + (isOgg ? ".ogg" : isWma ? ".wma" : ".mp3");
      std::ofstream out(device.card() / name, std::ios::binary);
      if (isOgg) {
        out.write(vorbis.data(), static_cast<std::streamsize>(vorbis.size()));
      } else if (isWma) {
        out.write(windowsMedia.data(), static_cast<std::streamsize>(windowsMedia.size()));
      } else {
        const zbtest::Bytes tag = zbtest::Id3v2Tag({
            zbtest::Id3v2Frame("TIT2", zbtest::Id3Text("Song " + std::to_string(k))),
            zbtest::Id3v2Frame("TPE1", zbtest::Id3Text("Artist " + std::to_string(k / kPerFolder))),
            zbtest::Id3v2Frame("TALB", zbtest::Id3Text("Album " + std::to_string(k / 10))),
            zbtest::Id3v2Frame("TRCK", zbtest::Id3Text(std::to_string(k % 10 + 1))),
            zbtest::Id3v2Frame("TCON", zbtest::Id3Text("Rock")),
        });
        out.write(reinterpret_cast<const char*>(tag.data()), static_cast<std::streamsize>(tag.size()));
        out.write(audio.data(), static_cast<std::streamsize>(audio.size()));
      }
      std::u16string path = u"\\Storage Card\\";
      for (char c : name) path += c == '/' ? u'\\' : static_cast<char16_t>(c);
      paths.push_back(path);
    }
    fs::remove_all(work);
    RegisterBuiltInModules(GetModuleHandleW(nullptr), nullptr);
    GetSettings()->minimumSizeAudioFile = 0;
  }
};

Card& TheCard() {
  static Card card;
  return card;
}

double Seconds(std::chrono::steady_clock::time_point began) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

double TagReadersAlone(const Card& card) {
  const auto began = std::chrono::steady_clock::now();
  for (const std::u16string& path : card.paths) {
    CMediaItem* item = CreateMediaItem();
    item->SetSource(path.c_str());
    CoreItemHost()->ReadTags(path.c_str(), item);
    item->Release();
  }
  return Seconds(began);
}

// A scan into the library the player would make; `found` is how many files it listed.
double Scan(int* found) {
  const auto began = std::chrono::steady_clock::now();
  *found = RunLocalContentScan(u"\\Storage Card", nullptr, nullptr);
  return Seconds(began);
}

// One round: the readers alone, a first scan into a new database, and a second scan over it.
void ScanRound(benchmark::State& state) {
  Card& card = TheCard();
  CSettings* settings = GetSettings();
  for (auto _ : state) {
    Round round{};
    round.tagsAlone = TagReadersAlone(card);
    IMediaLibraryLink* link = CreateCoreMediaLibrary(GetModuleHandleW(nullptr));
    DeleteFileW(GetLibraryDatabasePath(*settings).c_str());
    OpenLibrary(link->Object(), settings, nullptr, nullptr, 0);
    int first = 0, second = 0;
    round.firstScan = Scan(&first);
    round.secondScan = Scan(&second);
    link->Release();
    if (first != static_cast<int>(card.paths.size()) || second != first) {
      state.SkipWithError("the scan missed files");
      break;
    }
    g_rounds.push_back(round);
    state.counters["readers_ms"] = 1000 * round.tagsAlone;
    state.counters["first_ms"] = 1000 * round.firstScan;
    state.counters["second_ms"] = 1000 * round.secondScan;
  }
  state.counters["files"] = kFiles;
}

BENCHMARK(ScanRound)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions);

// The median of the rounds' ratios, with the least and the most, against its goal.
void PrintRatio(const char* name, double goal, double (*ratio)(const Round&)) {
  std::vector<double> ratios;
  for (const Round& r : g_rounds)
    if (r.tagsAlone > 0 && r.firstScan > 0) ratios.push_back(ratio(r));
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  const double median = ratios[ratios.size() / 2];
  std::printf("%s: %.3f [%.3f-%.3f] over %zu rounds (goal at most %.1f) %s\n", name, median, ratios.front(),
              ratios.back(), ratios.size(), goal, median <= goal ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatio("first scan / tag readers alone", kFirstScanGoal, [](const Round& r) { return r.firstScan / r.tagsAlone; });
  PrintRatio("second scan / first scan", kSecondScanGoal, [](const Round& r) { return r.secondScan / r.firstScan; });
  return 0;
}
