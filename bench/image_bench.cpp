// A 4 MiB RGBA image (1024 x 1024) through `plugin:image|new` and back through
// `plugin:image|rgba`, the way a local page sends them: JSON over the `ipc` scheme, the access
// check, dispatch, the image group, and the answer as the page receives it. Memory is counted
// with a replaced global operator new: the peak of live heap bytes above what was live before
// the call, per byte of the image. Baselines in the same run show what the image group's
// binding and answer avoid: a JSON value per byte.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/application.h"
#include "app/builtin_groups.h"
#include "app/capabilities.h"
#include "bridge/channel.h"
#include "operations/image.h"
#include "platform/sim/sim_platform.h"

namespace {

std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

void note_allocation(void* p) {
  const int64_t live = g_live.fetch_add(int64_t(malloc_usable_size(p)), std::memory_order_relaxed) +
                       int64_t(malloc_usable_size(p));
  int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}

// The peak of live heap bytes from now on, above what is live now.
struct PeakWatch {
  int64_t base = g_live.load();
  PeakWatch() { g_peak.store(base); }
  int64_t above_base() const { return g_peak.load() - base; }
};

}  // namespace

void* operator new(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  note_allocation(p);
  return p;
}
void operator delete(void* p) noexcept {
  if (p) g_live.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  operator delete(p);
}

namespace quillmar {
namespace {

constexpr uint32_t kSide = 1024;
constexpr size_t kImageBytes = size_t{kSide} * kSide * 4;

std::string rgba_text() {
  std::string bytes(kImageBytes, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 % 256);
  return bytes_as_json_array(bytes);
}

// The launcher's core on the in-memory platform, one window showing the local front end.
struct Core {
  platform::sim::SimPlatform sim;
  Application app;

  static ApplicationContext context() {
    ApplicationContext context;
    context.authority = *build_authority("play.quillmar.com", linux_traits(), std::nullopt);
    return context;
  }

  Core() : app(sim, context(), builder()) {
    sim.data_dir.clear();
    for (auto& group : make_builtin_groups(app.events()))
      (void)app.register_group(std::move(group));
    WindowConfig config;
    config.label = "main";
    config.url = "shell://localhost/";
    (void)app.create_window(config);
  }

  static Builder builder() {
    Builder b;
    b.invoke_key = "Hk7=x.Q2]rT9@z5&aB#1";
    return b;
  }

  // Sends a call as the page's invoke script does and answers the response body.
  std::string call(std::string command, std::string json) {
    platform::SchemeRequest r;
    r.method = "POST";
    r.uri = "ipc://localhost/" + command;
    r.headers.add("Content-Type", "application/json");
    r.headers.add("Origin", "shell://localhost");
    r.headers.add("Shell-Callback", "1");
    r.headers.add("Shell-Error", "2");
    r.headers.add("Shell-Invoke-Key", app.invoke_key());
    r.body = Bytes(std::move(json));
    std::string answer;
    sim.window("main")->send_scheme_request(
        "ipc", std::move(r),
        [&](platform::SchemeResponse response) { answer = std::string(response.body.view()); });
    sim.sim_loop().run_pending();
    return answer;
  }
};

void BM_ImageNew4MiB(benchmark::State& state) {
  Core core;
  const std::string body = "{\"rgba\":" + rgba_text() + ",\"width\":" + std::to_string(kSide) +
                           ",\"height\":" + std::to_string(kSide) + "}";
  int64_t peak = 0;
  for (auto _ : state) {
    PeakWatch watch;
    std::string rid = core.call("plugin%3Aimage%7Cnew", body);
    peak = std::max(peak, watch.above_base());
    state.PauseTiming();
    core.call("plugin%3Aresources%7Cclose", "{\"rid\":" + rid + "}");
    state.ResumeTiming();
  }
  state.counters["peak_heap/image_byte"] = double(peak) / double(kImageBytes);
  state.counters["request_text/image_byte"] = double(body.size()) / double(kImageBytes);
  state.SetBytesProcessed(state.iterations() * int64_t(kImageBytes));
}
BENCHMARK(BM_ImageNew4MiB)->Unit(benchmark::kMillisecond);

void BM_ImageRgba4MiB(benchmark::State& state) {
  Core core;
  const std::string rid = core.call(
      "plugin%3Aimage%7Cnew", "{\"rgba\":" + rgba_text() + ",\"width\":1024,\"height\":1024}");
  const std::string body = "{\"rid\":" + rid + "}";
  int64_t peak = 0;
  size_t answer_size = 0;
  for (auto _ : state) {
    PeakWatch watch;
    std::string answer = core.call("plugin%3Aimage%7Crgba", body);
    peak = std::max(peak, watch.above_base());
    answer_size = answer.size();
  }
  state.counters["peak_heap/image_byte"] = double(peak) / double(kImageBytes);
  state.counters["answer_text/image_byte"] = double(answer_size) / double(kImageBytes);
  state.SetBytesProcessed(state.iterations() * int64_t(kImageBytes));
}
BENCHMARK(BM_ImageRgba4MiB)->Unit(benchmark::kMillisecond);

// ---- the binding and the answer alone, against what they avoid ----

void BM_BindBytesDirect(benchmark::State& state) {
  const Json array = Json::parse(rgba_text());
  int64_t peak = 0;
  for (auto _ : state) {
    PeakWatch watch;
    auto bytes = bind_bytes(array);
    peak = std::max(peak, watch.above_base());
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["peak_heap/image_byte"] = double(peak) / double(kImageBytes);
  state.SetBytesProcessed(state.iterations() * int64_t(kImageBytes));
}
BENCHMARK(BM_BindBytesDirect)->Unit(benchmark::kMillisecond);

// Baseline: the generic sequence binding, a checked value per element.
void BM_BindBytesGeneric(benchmark::State& state) {
  const Json array = Json::parse(rgba_text());
  int64_t peak = 0;
  for (auto _ : state) {
    PeakWatch watch;
    auto bytes = ArgType<std::vector<uint8_t>>::from_json(array);
    peak = std::max(peak, watch.above_base());
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["peak_heap/image_byte"] = double(peak) / double(kImageBytes);
  state.SetBytesProcessed(state.iterations() * int64_t(kImageBytes));
}
BENCHMARK(BM_BindBytesGeneric)->Unit(benchmark::kMillisecond);

void BM_AnswerRgbaText(benchmark::State& state) {
  const std::string bytes(kImageBytes, '\x7f');
  int64_t peak = 0;
  for (auto _ : state) {
    PeakWatch watch;
    auto text = bytes_as_json_array(bytes);
    peak = std::max(peak, watch.above_base());
    benchmark::DoNotOptimize(text);
  }
  state.counters["peak_heap/image_byte"] = double(peak) / double(kImageBytes);
  state.SetBytesProcessed(state.iterations() * int64_t(kImageBytes));
}
BENCHMARK(BM_AnswerRgbaText)->Unit(benchmark::kMillisecond);

// Baseline: a JSON array value built from the bytes, then written.
void BM_AnswerRgbaJsonArray(benchmark::State& state) {
  const std::vector<uint8_t> bytes(kImageBytes, 0x7f);
  int64_t peak = 0;
  for (auto _ : state) {
    PeakWatch watch;
    auto text = Json(bytes).dump();
    peak = std::max(peak, watch.above_base());
    benchmark::DoNotOptimize(text);
  }
  state.counters["peak_heap/image_byte"] = double(peak) / double(kImageBytes);
  state.SetBytesProcessed(state.iterations() * int64_t(kImageBytes));
}
BENCHMARK(BM_AnswerRgbaJsonArray)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillmar
