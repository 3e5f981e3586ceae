// The content search over the common tags of a 20,000-song library beside its four queries run
// alone through the library, in one run: what the search adds is uniting the four lists (each
// song once) and sorting the union. Each case's queries are the ones the search itself handed
// to the player. The goal: the search at most 2 times its four queries, whatever the overlap.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/generated_library_player.h"
#include "core/interface/player_messages.h"
#include "library/items/media_item.h"
#include "library/object/media_library.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/search/content_search.h"

extern "C" int PlayerCallback(UINT id, void* in, UINT inSize, void* out, UINT outSize);

namespace {

constexpr int kSongs = 20000;

// Copies of the media queries the search handed to the player, while recording.
bool g_recording = false;
std::vector<IMediaItem*> g_queries;

int RecordingCallback(UINT id, void* in, UINT inSize, void* out, UINT outSize) {
  if (g_recording && id == PLAYER_MSG_QUERY_MEDIA && in) g_queries.push_back(static_cast<IMediaItem*>(in)->Clone());
  return PlayerCallback(id, in, inSize, out, outSize);
}

GeneratedLibraryPlayer* g_bench = nullptr;

void SearchFor(const std::u16string& keywords) {
  GenModule& record = GenRecordAt(kSearchPlugin);
  WriteSettingNumber(record, u"stagType", 0);
  WriteSettingString(record, u"smatch", keywords.c_str());
}

// The search as the dialog runs it; `rows` the songs it lists.
void Search(benchmark::State& state, std::u16string keywords) {
  SearchFor(keywords);
  DWORD rows = 0;
  for (auto _ : state) {
    IMediaList* list = nullptr;
    RunContentSearch(nullptr, &list, nullptr);
    rows = 0;
    if (list) {
      list->GetCount(&rows);
      list->Release();
    }
  }
  state.counters["rows"] = rows;
}

// The same search's four queries alone through the library, each list counted and let go;
// `rows` what the four lists hold together.
void Queries(benchmark::State& state, std::u16string keywords) {
  SearchFor(keywords);
  g_recording = true;
  IMediaList* list = nullptr;
  RunContentSearch(nullptr, &list, nullptr);
  if (list) list->Release();
  g_recording = false;
  CMediaLibrary* library = g_bench->core->GetMediaLibrary();
  DWORD rows = 0;
  for (auto _ : state) {
    rows = 0;
    for (IMediaItem* query : g_queries) {
      IMediaList* found = nullptr;
      if (FAILED(library->QueryMedia(query, &found)) || !found) continue;
      DWORD count = 0;
      found->GetCount(&count);
      rows += count;
      found->Release();
    }
  }
  for (IMediaItem* query : g_queries) query->Release();
  g_queries.clear();
  state.counters["rows"] = rows;
  state.counters["queries"] = 4;
}

// Every song in two tags (its artist and album artist); the 3,800 songs of artists with a 7 in
// their names in those two; 140 titles in one tag only.
const std::pair<const char*, const char16_t*> kCases[] = {
    {"1_EverySongTwice", u"artist"},
    {"2_ManySongsTwice", u"artist 7"},
    {"3_FewTitles", u"song 123"},
};

void RegisterCases() {
  for (const auto& [name, keywords] : kCases) {
    benchmark::RegisterBenchmark((std::string("BM_ContentSearch/") + name).c_str(), Search, std::u16string(keywords))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_QueriesAlone/") + name).c_str(), Queries, std::u16string(keywords))
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  GeneratedLibraryPlayer bench(kSongs, kSearchPlugin, RecordingCallback);
  g_bench = &bench;
  RegisterCases();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_bench = nullptr;
  return 0;
}
