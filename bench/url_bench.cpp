// Parsing cost of the game page URL, and of the same URL with a 100 KiB query: the cost must
// grow linearly with the length.
#include <benchmark/benchmark.h>

#include <string>

#include "support/url.h"

namespace {

const std::string kGameUrl = "https://play.quillmar.com/QUILLMAR.html?mp=1";

void parse(benchmark::State& state, const std::string& input) {
  for (auto _ : state) {
    quillmar::Result<quillmar::Url> url = quillmar::parse_url(input);
    benchmark::DoNotOptimize(url);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(input.size()));
  state.counters["length"] = static_cast<double>(input.size());
}

void BM_ParseGameUrl(benchmark::State& state) {
  parse(state, kGameUrl);
}

void BM_ParseGameUrlLongQuery(benchmark::State& state) {
  // A realistic long query: name=value pairs with some characters that must be encoded.
  std::string query;
  while (query.size() < 100 * 1024) query += "&key" + std::to_string(query.size()) + "=v%20a\"l";
  query.resize(100 * 1024);
  parse(state, kGameUrl + query);
}

BENCHMARK(BM_ParseGameUrl);
BENCHMARK(BM_ParseGameUrlLongQuery);

}  // namespace
