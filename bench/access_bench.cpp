// The access check and dispatch of one call: a remote `plugin:window|set_size` that a group
// answers at once, and a refused call. Allocations are counted with a replaced operator new;
// the check itself must make none, and its cost must not grow with the number of keys (the
// table argument: 1 = the launcher's 99 keys, 10 = ten times as many).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "app/application.h"
#include "app/builtin_groups.h"
#include "app/capabilities.h"
#include "commands/dispatch.h"
#include "platform/sim/sim_platform.h"

namespace {

std::atomic<uint64_t> g_allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using namespace quillmar;

constexpr std::string_view kHost = "play.quillmar.com";
const std::string kGamePage = "https://play.quillmar.com/QUILLMAR.html?mp=1";

// The launcher's tables, with (scale - 1) x 99 more keys of other groups.
std::shared_ptr<const Authority> authority_scaled(int64_t scale) {
  auto tables = build_access_tables(kHost);
  if (!tables) std::abort();
  const size_t base = tables->allowed.size();
  const size_t extra = base * static_cast<size_t>(scale - 1);
  for (size_t i = 0; i < extra; ++i) {
    auto main = LabelPattern::compile("main");
    if (!main) std::abort();
    ResolvedCommand entry{ExecutionContext::local(), {std::move(*main)}, {}, std::nullopt};
    tables->allowed["plugin:extra" + std::to_string(i % 97) + "|command_" + std::to_string(i)]
        .push_back(std::move(entry));
  }
  return std::make_shared<const Authority>(
      std::move(*tables), OriginTest(LocalOriginRule::CustomScheme, kCustomSchemes, std::nullopt));
}

class AnswerAtOnce final : public CommandGroup {
 public:
  std::string_view name() const override { return "window"; }
  bool handle(Invocation& call) override {
    call.responder.ok(nullptr);
    return true;
  }
};

void report_allocations(benchmark::State& state, uint64_t allocations) {
  state.counters["allocs/call"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["keys"] = static_cast<double>(99 * state.range(0));
}

void check(benchmark::State& state, std::string_view key) {
  auto authority = authority_scaled(state.range(0));
  const Url page = *parse_url(kGamePage);
  AccessMatches admitted;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    const Origin origin = authority->classify(page);
    bool ok = authority->permits(key, "main", "main", origin, admitted);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(admitted);
  }
  report_allocations(state, g_allocations.load() - before);
}

void BM_CheckRemoteSetSize(benchmark::State& state) {
  check(state, "plugin:window|set_size");
}
void BM_CheckRefused(benchmark::State& state) {
  check(state, "plugin:window|minimize");
}

// What the transport hands to dispatch: the parsed request and a responder.
InvokeRequest make_request(const std::string& command, const Url& page) {
  InvokeRequest request;
  request.cmd = command;
  request.url = page;
  request.body = nlohmann::json::object();
  return request;
}

// Building a call as the transport would, then answering it: the part of the dispatch
// figures below that is not dispatch.
void BM_BuildCallOnly(benchmark::State& state) {
  const Url page = *parse_url(kGamePage);
  const std::string command = "plugin:window|set_size";
  uint64_t answered = 0;
  for (auto _ : state) {
    InvokeRequest request = make_request(command, page);
    Responder responder([&answered](CallOutcome) { ++answered; });
    benchmark::DoNotOptimize(request);
    responder.ok(nullptr);
  }
  benchmark::DoNotOptimize(answered);
}

// Dispatch of one call, timed with the building of its request (see BM_BuildCallOnly);
// allocations are counted inside dispatch only.
void dispatch_calls(benchmark::State& state, const std::string& command) {
  platform::sim::SimPlatform sim;
  ApplicationContext context;
  context.authority = authority_scaled(state.range(0));
  Builder builder;
  builder.command_handler = make_app_command_handler();
  Application app(sim, std::move(context), std::move(builder));
  if (!app.register_group(std::make_unique<AnswerAtOnce>()).ok()) std::abort();
  auto window = std::make_shared<WindowEntry>();
  window->label = window->webview_label = "main";
  const Url page = *parse_url(kGamePage);

  uint64_t answered = 0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    InvokeRequest request = make_request(command, page);
    Responder responder([&answered](CallOutcome) { ++answered; });
    const uint64_t before = g_allocations.load(std::memory_order_relaxed);
    dispatch(app, window, std::move(request), std::move(responder));
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  if (answered != static_cast<uint64_t>(state.iterations())) std::abort();
  report_allocations(state, allocations);
}

void BM_DispatchRemoteSetSize(benchmark::State& state) {
  dispatch_calls(state, "plugin:window|set_size");
}
void BM_DispatchRefused(benchmark::State& state) {
  dispatch_calls(state, "plugin:window|minimize");
}

BENCHMARK(BM_BuildCallOnly);
BENCHMARK(BM_CheckRemoteSetSize)->Arg(1)->Arg(10);
BENCHMARK(BM_CheckRefused)->Arg(1)->Arg(10);
BENCHMARK(BM_DispatchRemoteSetSize)->Arg(1)->Arg(10);
BENCHMARK(BM_DispatchRefused)->Arg(1)->Arg(10);

}  // namespace
