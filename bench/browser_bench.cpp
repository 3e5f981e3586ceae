// The Local Content browser opening each level of a 20,000-item library beside the same query run
// alone through the query engine, in one run. Each level's query is taken from the browser's own
// step (the query item it hands to the player) and run again on the library directly: a list of
// values walked, or the matching media counted. The goal: each level at most 1.5 times its query.
// The benchmarks run inside the browse window's modal loop, as the user's steps do.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/generated_library_player.h"
#include "core/interface/player_messages.h"
#include "library/object/media_library.h"
#include "library/items/media_item.h"
#include "library/tags/tagids.h"
#include "plugins/gen/browser/browse_list.h"
#include "plugins/gen/browser/browse_window.h"
#include "plugins/gen/browser/browser_module.h"
#include "plugins/gen/browser/browser_navigation.h"
#include "plugins/gen/browser/browser_state.h"

extern "C" int PlayerCallback(UINT id, void* in, UINT inSize, void* out, UINT outSize);

namespace {

constexpr int kItems = 20000;

// The last query the browser handed to the player, kept as a copy.
IMediaItem* g_lastQuery = nullptr;
UINT g_lastKind = 0;

int RecordingCallback(UINT id, void* in, UINT inSize, void* out, UINT outSize) {
  if ((id == PLAYER_MSG_QUERY_VALUES || id == PLAYER_MSG_QUERY_MEDIA) && in) {
    if (g_lastQuery) g_lastQuery->Release();
    g_lastQuery = static_cast<IMediaItem*>(in)->Clone();
    g_lastKind = id;
  }
  return PlayerCallback(id, in, inSize, out, outSize);
}

// The player with a song in its playlist, where the browser opens.
struct Bench : GeneratedLibraryPlayer {
  Bench() : GeneratedLibraryPlayer(kItems, kBrowserPlugin, RecordingCallback) {
    core->InsertItem(-1, u"\\Storage Card\\Music\\0\\0.mp3");
  }
  ~Bench() {
    if (g_lastQuery) g_lastQuery->Release();
  }
};

Bench* g_bench = nullptr;

// Steps from the home list through the rows named, each opened, to the list before the last.
void WalkTo(HWND dialog, const std::vector<std::u16string>& path) {
  Navigation().depth = -1;
  BrowserNavigate(Navigation().context, dialog, 0, kActionRefresh);
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    SelectRow(FindRow(path[i]), false);
    BrowserNavigate(Navigation().context, dialog, 0, kActionOpen);
  }
  SelectRow(FindRow(path.back()), false);
}

void Level(benchmark::State& state, std::vector<std::u16string> path) {
  HWND dialog = Browser().dialog;
  for (auto _ : state) {
    state.PauseTiming();
    WalkTo(dialog, path);
    state.ResumeTiming();
    BrowserNavigate(Navigation().context, dialog, 0, kActionOpen);
  }
  state.counters["rows"] = RowCount();
}

// The query the level's step made, alone through the library.
void Query(benchmark::State& state, std::vector<std::u16string> path) {
  HWND dialog = Browser().dialog;
  WalkTo(dialog, path);
  BrowserNavigate(Navigation().context, dialog, 0, kActionOpen);
  IMediaItem* query = g_lastQuery;
  query->AddRef();
  const UINT kind = g_lastKind;
  CMediaLibrary* library = g_bench->core->GetMediaLibrary();
  size_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    if (kind == PLAYER_MSG_QUERY_VALUES) {
      IMediaResult* result = nullptr;
      if (SUCCEEDED(library->QueryValues(query, &result)) && result) {
        MEDIARESULTPOS at = nullptr;
        BSTR text = nullptr;
        for (HRESULT step = result->GetFirst(&at, &text); SUCCEEDED(step) && at; step = result->GetNext(&at, &text)) {
          benchmark::DoNotOptimize(text);
          SysFreeString(text);
          text = nullptr;
          ++rows;
        }
        SysFreeString(text);
        result->Release();
      }
    } else {
      IMediaList* list = nullptr;
      if (SUCCEEDED(library->QueryMedia(query, &list)) && list) {
        DWORD count = 0;
        list->GetCount(&count);
        rows = count;
        list->Release();
      }
    }
  }
  query->Release();
  state.counters["rows"] = static_cast<double>(rows);
}

const std::map<std::string, std::vector<std::u16string>>& Levels() {
  static const std::map<std::string, std::vector<std::u16string>> levels = {
      {"1_AllMusic", {u"All Music"}},
      {"2_AlbumArtists", {u"Album Artist"}},
      {"3_Artists", {u"Contributing Artist"}},
      {"4_Albums", {u"Album"}},
      {"5_Genres", {u"Genre"}},
      {"6_ReleaseDates", {u"Release Date"}},
      {"7_ArtistAlbums", {u"Contributing Artist", u"Artist 7"}},
      {"8_AlbumSongs", {u"Contributing Artist", u"Artist 7", u"Album 7.2"}},
      {"9_GenreArtists", {u"Genre", u"Genre 3"}},
  };
  return levels;
}

void RegisterLevels() {
  for (const auto& [name, path] : Levels()) {
    benchmark::RegisterBenchmark(("BM_BrowserLevel/" + name).c_str(), Level, path)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_QueryAlone/" + name).c_str(), Query, path)->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Bench bench;
  g_bench = &bench;
  RegisterLevels();
  // The benchmarks run in the browse window's modal loop, started by a timer once it is filled.
  SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
    if (!Browser().dialog || Navigation().loading < 2 || Navigation().depth < 0) return;
    KillTimer(nullptr, id);
    benchmark::RunSpecifiedBenchmarks();
    EndDialog(Browser().dialog, IDCANCEL);
  });
  ShowBrowser(bench.window);
  benchmark::Shutdown();
  g_bench = nullptr;
  return 0;
}
