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

// The game page URL followed by a query of state.range(0) bytes: name=value pairs, some with
// characters that must be percent-encoded.
void BM_ParseGameUrlLongQuery(benchmark::State& state) {
  const auto length = static_cast<size_t>(state.range(0));
  std::string query;
  while (query.size() < length) query += "&key" + std::to_string(query.size()) + "=v%20a\"l";
  query.resize(length);
  parse(state, kGameUrl + query);
}

BENCHMARK(BM_ParseGameUrl);
BENCHMARK(BM_ParseGameUrlLongQuery)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20);

}  // namespace
