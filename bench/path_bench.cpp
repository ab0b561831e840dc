// Cost of the path text operations on long paths, from 64 KiB to 1 MiB, in both flavours: the
// cost must grow linearly with the length (benchmark's fitted complexity says which).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "operations/path_text.h"

namespace {

using quillmar::paths::Flavour;

std::string repeated(std::string_view piece, size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += piece;
  return out;
}

// A path of names, then as many ".." again: every ".." takes a name away.
std::string climbing_path(const Flavour& flavour, size_t bytes) {
  const std::string sep(1, flavour.separator());
  return repeated("name" + sep, bytes / 2) + repeated(".." + sep, bytes / 2);
}

void finish(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.SetComplexityN(static_cast<int64_t>(bytes));
}

void BM_Normalize(benchmark::State& state, const Flavour& flavour) {
  const std::string path = climbing_path(flavour, static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quillmar::paths::normalize(flavour, path));
  finish(state, path.size());
}

void BM_Join(benchmark::State& state, const Flavour& flavour) {
  const std::string path = climbing_path(flavour, static_cast<size_t>(state.range(0)));
  const std::vector<std::string> parts{path.substr(0, path.size() / 2),
                                       path.substr(path.size() / 2)};
  for (auto _ : state) benchmark::DoNotOptimize(quillmar::paths::join(flavour, parts));
  finish(state, path.size());
}

void BM_Dirname(benchmark::State& state, const Flavour& flavour) {
  const std::string path = climbing_path(flavour, static_cast<size_t>(state.range(0))) + "file.txt";
  for (auto _ : state) benchmark::DoNotOptimize(quillmar::paths::dirname(flavour, path));
  finish(state, path.size());
}

// 64 KiB to 1 MiB, with the fitted complexity of each family.
#define PATH_BENCHMARK(name)                                           \
  BENCHMARK_CAPTURE(name, posix, quillmar::paths::posix_flavour())     \
      ->RangeMultiplier(2)                                             \
      ->Range(64 << 10, 1 << 20)                                       \
      ->Complexity();                                                  \
  BENCHMARK_CAPTURE(name, windows, quillmar::paths::windows_flavour()) \
      ->RangeMultiplier(2)                                             \
      ->Range(64 << 10, 1 << 20)                                       \
      ->Complexity()

PATH_BENCHMARK(BM_Normalize);
PATH_BENCHMARK(BM_Join);
PATH_BENCHMARK(BM_Dirname);

}  // namespace
