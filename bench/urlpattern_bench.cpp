// Cost of testing a page URL against the game site's pattern, for the game page URL and for the
// same URL with a 100 KiB query: RE2 keeps the cost linear in the length. The "Parsed" cases
// test a URL parsed beforehand, so they show what matching adds to the URL parser.
#include <benchmark/benchmark.h>

#include <string>

#include "support/url.h"
#include "support/url_pattern.h"

namespace {

const std::string kGameUrl = "https://play.quillmar.com/QUILLMAR.html?mp=1";

std::string long_query_url() {
  std::string query;
  while (query.size() < 100 * 1024) query += "&key" + std::to_string(query.size()) + "=v%20a\"l";
  query.resize(100 * 1024);
  return kGameUrl + query;
}

void test_url(benchmark::State& state, const std::string& url) {
  const auto pattern = quillmar::UrlPattern::create_for_site("https://play.quillmar.com/*");
  if (!pattern) {
    state.SkipWithError(pattern.message().c_str());
    return;
  }
  for (auto _ : state) {
    bool accepted = pattern->test(url);
    benchmark::DoNotOptimize(accepted);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(url.size()));
  state.counters["length"] = static_cast<double>(url.size());
}

void test_parsed(benchmark::State& state, const std::string& url) {
  const auto pattern = quillmar::UrlPattern::create_for_site("https://play.quillmar.com/*");
  const auto parsed = quillmar::parse_url(url);
  if (!pattern || !parsed) {
    state.SkipWithError("pattern or URL refused");
    return;
  }
  for (auto _ : state) {
    bool accepted = pattern->test(*parsed);
    benchmark::DoNotOptimize(accepted);
  }
  state.counters["length"] = static_cast<double>(url.size());
}

void BM_TestGameUrl(benchmark::State& state) {
  test_url(state, kGameUrl);
}
void BM_TestGameUrlLongQuery(benchmark::State& state) {
  test_url(state, long_query_url());
}
void BM_TestParsedGameUrl(benchmark::State& state) {
  test_parsed(state, kGameUrl);
}
void BM_TestParsedGameUrlLongQuery(benchmark::State& state) {
  test_parsed(state, long_query_url());
}

BENCHMARK(BM_TestGameUrl);
BENCHMARK(BM_TestGameUrlLongQuery);
BENCHMARK(BM_TestParsedGameUrl);
BENCHMARK(BM_TestParsedGameUrlLongQuery);

}  // namespace
