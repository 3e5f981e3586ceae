// The typical queries of the player over 100,000 generated entries: all artists, the albums of
// one artist, a keyword search in titles and the whole title list sorted, each through the query
// engine beside one hand-written SELECT that gives the same rows, on the same database in the
// same run. Each reports its row count so that both sides can be seen to agree, and the ratios
// of the engine's times to the SELECTs' come last. The sorted titles' SELECT sorts by a
// collation of the connection that orders texts as the engine does, the device's reading order,
// and both orders are checked to be the same before either is timed.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "media_item.h"
#include "media_library.h"
#include "querytags.h"
#include "sql_database.h"
#include "testing/test_device.h"
#include "wide_text.h"

namespace {

constexpr int kEntries = 100000;
constexpr int kArtists = 2000;
constexpr int kAlbums = 10000;

// The library on a device of its own, filled once with plain SQL (the store path is measured by
// library_store_bench); closed when the program ends.
struct Library {
  // Declared before `library`, so the device outlives the library's close in the destructor body
  // and is torn down only after it.
  zb::testing::TestDevice device;
  // Held as a raw pointer and given back with Release in the destructor rather than deleted.
  CMediaLibrary* library = new CMediaLibrary(GetModuleHandleW(nullptr), nullptr);

  Library() {
    // The database is filled in the constructor, so the 100,000 rows are written on the first call
    // to TheLibrary, which each engine benchmark makes before its timed loop.
    library->Start(u"\\metadata.db", 7);
    CLibraryLock lock(library);
    CSqlDatabase* db = library->Database();
    // A recursive CTE yielding i = 1 to kEntries, put before each insert; inserts that need fewer
    // rows cut it with `where i <= ...`.
    const std::string n = "with recursive n(i) as (select 1 union all select i+1 from n where i < " +
                          std::to_string(kEntries) + ") ";
    // One of seven words by i % 7, so a title holds "Night" exactly when i is a multiple of 7.
    const std::string words = "case i % 7 when 0 then 'Night' when 1 then 'Road' when 2 then 'Sun' when 3 then 'Rain' "
                              "when 4 then 'Heart' when 5 then 'Fire' else 'Blue' end";
    db->Exec("begin transaction;");
    // Sources are spread over 211 folders by i % 211, e.g. entry 500 is `\Storage
    // Card\Music\78\500.mp3`.
    db->Exec((n + "insert into media select i, '\\Storage Card\\Music\\' || (i % 211) || '\\' || i || '.mp3', 1, 0, 0, "
                  "0, 0 from n;").c_str());
    db->Exec((n + "insert into str_data select i, 'Artist ' || i, length('Artist ' || i), 0 from n where i <= " +
              std::to_string(kArtists) + ";").c_str());
    // Album strings take strids kArtists + 1 to kArtists + kAlbums (2001 to 12000), right after
    // the artists' 1 to 2000.
    db->Exec((n + "insert into str_data select " + std::to_string(kArtists) + " + i, 'Album ' || i, length('Album ' || i), "
                  "0 from n where i <= " + std::to_string(kAlbums) + ";").c_str());
    // Titles take strid 12000 + i; e.g. i = 7 gives "Night 55433", since 7 * 7919 = 55433 is below
    // 100003. Their length is written as 0 here and set by the update below.
    db->Exec((n + "insert into str_data select " + std::to_string(kArtists + kAlbums) + " + i, " + words +
              " || ' ' || (i * 7919 % 100003), 0, 0 from n;").c_str());
    // Sets slen for every string at once, the titles included, whose insert left it at 0.
    db->Exec("update str_data set slen = length(value);");
    // Entry i gets artist strid 1 + i % 2000, so each of the 2000 artists has 50 entries.
    db->Exec((n + "insert into str_tags select i, " + std::to_string(TAG_ARTIST) + ", 0, 1 + i % " +
              std::to_string(kArtists) + " from n;").c_str());
    // Entry i gets album strid 2001 + (i % 2000) * 5 + (i / 2000) % 5, giving each artist five
    // albums. For Artist 1234, i % 2000 is 1233, so its albums are strids 8166 to 8170, and both
    // sides of the albums query should report 5 rows.
    db->Exec((n + "insert into str_tags select i, " + std::to_string(TAG_ALBUM) + ", 0, " + std::to_string(kArtists) +
              " + 1 + (i % " + std::to_string(kArtists) + ") * 5 + (i / " + std::to_string(kArtists) + ") % 5 from n;")
                 .c_str());
    db->Exec((n + "insert into str_tags select i, " + std::to_string(TAG_SONG_TITLE) + ", 0, " +
              std::to_string(kArtists + kAlbums) + " + i from n;").c_str());
    // Ratings cycle through 0, 20, 40, 60, 80 and 100.
    db->Exec((n + "insert into int_tags select i, " + std::to_string(TAG_RATING) + ", 0, (i % 6) * 20 from n;").c_str());
    db->Exec("commit transaction;");
    // Gathers table statistics for SQLite's query planner after the bulk fill, before any query is
    // planned.
    db->Exec("analyze;");
    // Registered with SQLITE_UTF16_ALIGNED so the callback receives aligned UTF-16 buffers. It
    // must exist before kSortedTitlesSql is prepared, which names it.
    sqlite3_create_collation_v2(db->Handle(), "reading", SQLITE_UTF16_ALIGNED, nullptr, CompareReading, nullptr);
  }
  // The device's reading order, as the engine sorts texts by.
  static int CompareReading(void*, int aBytes, const void* a, int bBytes, const void* b) {
    // SQLite passes lengths in bytes; halving them gives char16_t counts.
    return zblib::CompareForReading(std::u16string_view(static_cast<const char16_t*>(a), aBytes / 2),
                                    std::u16string_view(static_cast<const char16_t*>(b), bBytes / 2));
  }
  ~Library() {
    library->Close(FALSE);
    library->Release();
  }
};

CMediaLibrary* TheLibrary() {
  // A function-local static, built on first use and destroyed at program exit.
  static Library library;
  return library.library;
}

// Rows of a hand-written SELECT on the library's own connection, every column read as a program
// would read it.
size_t Select(CMediaLibrary* library, const char16_t* sql) {
  // The lock is held while every row is stepped and read, not only while the statement is
  // prepared.
  CLibraryLock lock(library);
  size_t rows = 0;
  for (CSqlQuery query = library->Database()->ExecQuery(sql); !query.Eof(); query.NextRow()) {
    // Every column is read as text, and DoNotOptimize keeps the reads from being dropped.
    for (int c = 0; c < query.ColumnCount(); ++c) benchmark::DoNotOptimize(query.GetText(c));
    ++rows;
  }
  return rows;
}

CMediaItem* NewQuery() { return CreateMediaItem(); }
// Stores the LONG as the QTAG_PARAMS instance `instance` of the query item.
void Param(IMediaItem* q, DWORD instance, LONG value) { q->SetInstance(QTAG_PARAMS, instance, &value, sizeof value); }

DWORD Values(CMediaLibrary* library, IMediaItem* query) {
  IMediaResult* result = nullptr;
  DWORD count = 0;
  // On a failed query the count stays 0, which then shows as a mismatch against the SELECT's row
  // count.
  if (SUCCEEDED(library->QueryValues(query, &result))) {
    result->GetCount(&count);
    result->Release();
  }
  return count;
}

DWORD Media(CMediaLibrary* library, IMediaItem* query, bool sortByTitle) {
  IMediaList* list = nullptr;
  DWORD count = 0;
  if (SUCCEEDED(library->QueryMedia(query, &list))) {
    // The sort runs inside the timed loop, so its cost counts toward the engine's time.
    if (sortByTitle) {
      const DWORD tags[] = {TAG_SONG_TITLE}, ascending[] = {1};
      list->Sort(tags, ascending, 1);
    }
    list->GetCount(&count);
    list->Release();
  }
  return count;
}

// Only the last iteration's count is reported; it is the same in each iteration.
void Report(benchmark::State& state, size_t rows) { state.counters["rows"] = static_cast<double>(rows); }

void BM_Engine_AllArtists(benchmark::State& state) {
  CMediaLibrary* library = TheLibrary();
  DWORD rows = 0;
  for (auto _ : state) {
    CMediaItem* query = NewQuery();
    Param(query, QPARAM_VALUE_TAG, static_cast<LONG>(TAG_ARTIST));
    rows = Values(library, query);
    query->Release();
  }
  Report(state, rows);
}

void BM_Select_AllArtists(benchmark::State& state) {
  const std::u16string sql = u"select d.value from media m join str_tags t on t.mid=m.mid join str_data d on "
                             u"d.strid=t.strid where m.valid >= 1 and t.tag=65541 group by d.strid;";
  size_t rows = 0;
  for (auto _ : state) rows = Select(TheLibrary(), sql.c_str());
  Report(state, rows);
}

void BM_Engine_AlbumsOfAnArtist(benchmark::State& state) {
  CMediaLibrary* library = TheLibrary();
  DWORD rows = 0;
  for (auto _ : state) {
    CMediaItem* query = NewQuery();
    Param(query, QPARAM_VALUE_TAG, static_cast<LONG>(TAG_ALBUM));
    query->SetString(TAG_ARTIST, u"Artist 1234");
    rows = Values(library, query);
    query->Release();
  }
  Report(state, rows);
}

void BM_Select_AlbumsOfAnArtist(benchmark::State& state) {
  const std::u16string sql =
      u"select d.value from media m join str_tags t on t.mid=m.mid join str_data d on d.strid=t.strid where m.valid >= 1 "
      u"and t.tag=65542 and m.mid in (select a.mid from str_tags a join str_data ad on ad.strid=a.strid where "
      u"a.tag=65541 and ad.value = 'Artist 1234' collate nocase) group by d.strid;";
  size_t rows = 0;
  for (auto _ : state) rows = Select(TheLibrary(), sql.c_str());
  Report(state, rows);
}

void BM_Engine_KeywordSearch(benchmark::State& state) {
  CMediaLibrary* library = TheLibrary();
  DWORD rows = 0;
  for (auto _ : state) {
    CMediaItem* query = NewQuery();
    query->SetString(TAG_SONG_TITLE, u"night");
    const LONG search = 9;
    query->SetInstance(QTAG_OPERATOR, TAG_SONG_TITLE, &search, sizeof search);
    rows = Media(library, query, false);
    query->Release();
  }
  Report(state, rows);
}

void BM_Select_KeywordSearch(benchmark::State& state) {
  const std::u16string sql = u"select m.mid, m.source from media m join str_tags t on t.mid=m.mid join str_data d on "
                             u"d.strid=t.strid where m.valid >= 1 and t.tag=65543 and instr(lower(d.value), 'night') > 0;";
  size_t rows = 0;
  for (auto _ : state) rows = Select(TheLibrary(), sql.c_str());
  Report(state, rows);
}

void BM_Engine_SortedTitles(benchmark::State& state) {
  CMediaLibrary* library = TheLibrary();
  DWORD rows = 0;
  for (auto _ : state) {
    CMediaItem* query = NewQuery();
    Param(query, QPARAM_FLAGS, QFLAG_PRELOAD);
    const LONG title = static_cast<LONG>(TAG_SONG_TITLE);
    query->SetInstance(QTAG_EXTRA_COLUMN, 0, &title, sizeof title);
    rows = Media(library, query, true);
    query->Release();
  }
  Report(state, rows);
}

// The left joins keep entries that have no title; their NULL titles sort first in SQLite's
// ascending order.
const char16_t kSortedTitlesSql[] =
    u"select m.mid, m.source, d.value from media m left join str_tags t on t.mid=m.mid and t.tag=65543 left join "
    u"str_data d on d.strid=t.strid where m.valid >= 1 order by d.value collate reading;";

// The titles in the order the engine sorts them and in the order the SELECT gives them.
bool SameTitleOrder(CMediaLibrary* library) {
  std::vector<std::u16string> engine, select;
  CMediaItem* query = NewQuery();
  Param(query, QPARAM_FLAGS, QFLAG_PRELOAD);
  const LONG title = static_cast<LONG>(TAG_SONG_TITLE);
  query->SetInstance(QTAG_EXTRA_COLUMN, 0, &title, sizeof title);
  IMediaList* list = nullptr;
  if (SUCCEEDED(library->QueryMedia(query, &list))) {
    const DWORD tags[] = {TAG_SONG_TITLE}, ascending[] = {1};
    list->Sort(tags, ascending, 1);
    DWORD count = 0;
    list->GetCount(&count);
    for (DWORD i = 0; i < count; ++i) {
      IMediaItem* item = nullptr;
      BSTR text = nullptr;
      if (SUCCEEDED(list->GetItem(static_cast<LONG>(i), &item)) && SUCCEEDED(item->GetString(TAG_SONG_TITLE, &text)))
        engine.emplace_back(text ? text : u"");
      // Runs even when GetString failed; SysFreeString ignores a null pointer.
      SysFreeString(text);
      if (item) item->Release();
    }
    list->Release();
  }
  query->Release();
  // Taken only for the SELECT, after the engine's list and query are released.
  CLibraryLock lock(library);
  for (CSqlQuery q = library->Database()->ExecQuery(kSortedTitlesSql); !q.Eof(); q.NextRow())
    select.emplace_back(q.GetText(2, u""));
  // An empty engine list counts as a mismatch, so two empty lists never pass the check.
  return !engine.empty() && engine == select;
}

void BM_Select_SortedTitles(benchmark::State& state) {
  // The check runs once, before timing. On a mismatch the run is marked as an error, which
  // RatioReporter leaves out, so no sorted-titles ratio is printed.
  if (!SameTitleOrder(TheLibrary())) return state.SkipWithError("the SELECT does not sort the titles as the engine");
  size_t rows = 0;
  for (auto _ : state) rows = Select(TheLibrary(), kSortedTitlesSql);
  Report(state, rows);
}

BENCHMARK(BM_Engine_AllArtists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Select_AllArtists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_AlbumsOfAnArtist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Select_AlbumsOfAnArtist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_KeywordSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Select_KeywordSearch)->Unit(benchmark::kMillisecond);
// Both sorted-title benchmarks run a fixed three iterations instead of the count Google Benchmark
// would choose.
BENCHMARK(BM_Engine_SortedTitles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Select_SortedTitles)->Unit(benchmark::kMillisecond)->Iterations(3);

// The usual table, then each query's time through the engine over its SELECT's (the median of
// the repetitions, CPU and real time).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // OO_Tabular prints the `rows` counter as a table column.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregate rows (mean, median, stddev) and errored runs are skipped, so only the runs
      // themselves feed the medians.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      // Keyed by function name, so each repetition of a benchmark adds to the same vectors.
      Times& times = times_[run.run_name.function_name];
      times.cpu.push_back(run.GetAdjustedCPUTime());
      times.real.push_back(run.GetAdjustedRealTime());
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    static constexpr struct {
      const char* query;
      const char* name;
    } kQueries[] = {{"AllArtists", "all artists"},
                    {"AlbumsOfAnArtist", "albums of an artist"},
                    {"KeywordSearch", "keyword search"},
                    {"SortedTitles", "sorted title list"}};
    std::ostream& out = GetOutputStream();
    out << "Engine over hand-written SELECT (CPU, real):\n";
    for (const auto& q : kQueries) {
      auto engine = times_.find(std::string("BM_Engine_") + q.query);
      auto select = times_.find(std::string("BM_Select_") + q.query);
      // A query is left out when either side is missing, e.g. filtered out on the command line or
      // skipped with an error.
      if (engine == times_.end() || select == times_.end()) continue;
      char line[128];
      // E.g. engine and SELECT medians of 12 ms and 8 ms print as 1.50x.
      std::snprintf(line, sizeof line, "  %-20s %5.2fx %5.2fx\n", q.name,
                    Median(engine->second.cpu) / Median(select->second.cpu),
                    Median(engine->second.real) / Median(select->second.real));
      out << line;
    }
  }

 private:
  struct Times {
    std::vector<double> cpu, real;
  };
  // Takes the vector by value, so sorting leaves times_ untouched. With an even count it returns
  // the upper middle: for 4 values, index 2. It is only reached for keys that hold at least one
  // time.
  static double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
  std::map<std::string, Times> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Any argument Google Benchmark did not recognise ends the program with status 1 before any
  // benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
