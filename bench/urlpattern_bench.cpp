// Cost of testing a page URL against the game site's pattern, for the game page URL and for the
// same URL with a 100 KiB query: RE2 keeps the cost linear in the length.
#include <benchmark/benchmark.h>

#include <string>

#include "support/url_pattern.h"

namespace {

const std::string kGameUrl = "https://play.quillmar.com/QUILLMAR.html?mp=1";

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

void BM_TestGameUrl(benchmark::State& state) {
  test_url(state, kGameUrl);
}

void BM_TestGameUrlLongQuery(benchmark::State& state) {
  std::string query;
  while (query.size() < 100 * 1024) query += "&key" + std::to_string(query.size()) + "=v%20a\"l";
  query.resize(100 * 1024);
  test_url(state, kGameUrl + query);
}

BENCHMARK(BM_TestGameUrl);
BENCHMARK(BM_TestGameUrlLongQuery);

}  // namespace
