// The feed parsers over hostile shapes that once cost time in the square of their size: OPML
// outlines nested as deep as the parser keeps, each with a long name (the branch path is built
// in place, so time per outline stays flat), and documents made of tokens as long as the bound
// lets through (time per byte stays flat as the document grows).
#include <benchmark/benchmark.h>
#include <windows.h>

#include <memory>
#include <string>

#include "feed_parser.h"

namespace {

void Parse(benchmark::State& state, const std::u16string& text, const char16_t* source) {
  for (auto _ : state) {
    std::unique_ptr<CFeedParser> parser(CreateFeedParser(text.c_str()));
    benchmark::DoNotOptimize(parser->Parse(text.c_str(), source));
  }
}

// `range(0)` outlines, each named by 4096 characters, nested one in the other, unclosed.
void BM_OpmlNestedOutlines(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  std::u16string text = u"<opml><body>";
  for (int i = 0; i < levels; ++i) text += u"<outline text=\"" + std::u16string(4096, static_cast<char16_t>(u'a' + i % 26)) + u"\">";
  Parse(state, text, u"http://x/deep.opml");
  state.SetComplexityN(levels);
  state.counters["outline"] = benchmark::Counter(static_cast<double>(levels), benchmark::Counter::kIsIterationInvariantRate |
                                                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpmlNestedOutlines)->Arg(64)->Arg(128)->Arg(250)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// `range(0)` KB of elements whose attribute is 65000 characters long, just within the bound.
void BM_FeedLongTokens(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * 1024;
  std::u16string text = u"<rss><channel>";
  while (text.size() < bytes) text += u"<item><enclosure url=\"" + std::u16string(65000, u'u') + u"\"/></item>";
  text += u"</channel></rss>";
  Parse(state, text, u"http://x/feed");
  state.SetComplexityN(static_cast<int64_t>(text.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_FeedLongTokens)->Arg(1024)->Arg(2048)->Arg(4096)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
