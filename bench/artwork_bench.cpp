// The artwork service's thumbnail cache beside a fresh decode of the same picture, in one run: a
// 500 x 500 JPEG cover beside a song, made into a 96 x 96 thumbnail either by the player's
// decoding (open the picture, decode, scale) or by reading the cached thumbnail back from the
// library. The goal: a cache hit costs at most a tenth of a decode.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/interface/player_messages.h"
#include "core/player/open_library.h"
#include "core/player/player_core.h"
#include "plugins/gen/artwork/artwork_imaging.h"
#include "plugins/gen/artwork/artwork_service.h"
#include "plugins/gen/artwork/artwork_source.h"
#include "plugins/gen/gen_plugin.h"
#include "testing/env_scope.h"
#include "testing/test_device.h"

extern "C" int PlayerCallback(UINT id, void* in, UINT inSize, void* out, UINT outSize);

namespace {

namespace fs = std::filesystem;
constexpr int kSide = 96;

// One device, core and picture for both measurements.
struct Bench {
  zb::testing::EnvScope audio{"ZONBREL_AUDIO", "null"};
  zb::testing::TestDevice device;
  HWND window = nullptr;
  std::unique_ptr<CPlayerCore> core;
  IArtworkSource* source = nullptr;
  IArtworkImaging* imaging = nullptr;
  BSTR key = nullptr;

  Bench() {
    CreateDirectoryW(u"\\Music", nullptr);
    fs::copy_file(fs::path(ARTWORK_FIXTURES) / "plain.mp3", device.Host("Music/plain.mp3"));
    fs::copy_file(fs::path(ARTWORK_FIXTURES) / "bench_cover.jpg", device.Host("Music/Folder.jpg"));
    window = CreateWindowExW(0, u"STATIC", u"bench", WS_POPUP, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    core = std::make_unique<CPlayerCore>(GetModuleHandleW(nullptr), window, nullptr);
    OpenLibrary(core.get());
    GenRecordAt(kArtworkPlugin).hostCallback = PlayerCallback;
    CreateArtworkSource(SERVICE_ARTWORK_CACHE, reinterpret_cast<void**>(&source));
    CreateArtworkImaging(SERVICE_ARTWORK_IMAGE, reinterpret_cast<void**>(&imaging));
    IMediaItem* item = nullptr;
    const char16_t path[] = u"\\Music\\plain.mp3";
    PlayerCallback(PLAYER_MSG_GET_ITEM_BY_PATH, const_cast<char16_t*>(path), sizeof path, &item, sizeof item);
    if (item && source) source->GetArtworkKey(item, &key);
    if (item) item->Release();
  }
  ~Bench() {
    SysFreeString(key);
    if (imaging) imaging->Release();
    if (source) source->Release();
    GenRecordAt(kArtworkPlugin).hostCallback = nullptr;
    core.reset();
    DestroyWindow(window);
  }
};

// Made on first use and ended in main, before the program's own statics go.
std::unique_ptr<Bench> g_bench;
Bench& Shared() {
  if (!g_bench) g_bench = std::make_unique<Bench>();
  return *g_bench;
}

double g_decode = 0, g_cached = 0;  // seconds of one iteration

// Seconds per iteration of a loop that began at `began`.
double PerIteration(std::chrono::steady_clock::time_point began, const benchmark::State& state) {
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}

void FreshDecode(benchmark::State& state) {
  Bench& b = Shared();
  if (!b.key) return state.SkipWithError("no picture key");
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    IStream* stream = nullptr;
    b.source->OpenArtworkStream(b.key, &stream);
    HBITMAP bitmap = DecodeArtwork(stream, kSide, kSide);
    if (stream) stream->Release();
    if (!bitmap) return state.SkipWithError("the picture did not decode");
    DeleteObject(bitmap);
  }
  g_decode = PerIteration(began, state);
}

void CachedThumbnail(benchmark::State& state) {
  Bench& b = Shared();
  if (!b.key) return state.SkipWithError("no picture key");
  bool decoded = false;
  if (HBITMAP first = CachedThumbnail(b.source, b.imaging, b.key, kSide, kSide, &decoded)) DeleteObject(first);
  const std::u16string name = ThumbnailName(b.key, kSide, kSide);
  const auto began = std::chrono::steady_clock::now();
  for (auto _ : state) {
    HBITMAP bitmap = nullptr;
    if (FAILED(b.imaging->LoadThumbnail(name.c_str(), &bitmap)) || !bitmap) return state.SkipWithError("no cache entry");
    DeleteObject(bitmap);
  }
  g_cached = PerIteration(began, state);
}

BENCHMARK(FreshDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(CachedThumbnail)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_bench.reset();
  if (g_decode > 0 && g_cached > 0) {
    const double ratio = g_cached / g_decode;
    std::printf("cached thumbnail / fresh decode: %.3f (goal at most 0.1) %s\n", ratio, ratio <= 0.1 ? "met" : "MISSED");
  }
  return 0;
}
