// The transport's own cost, on the in-memory platform: a small JSON call through the `ipc`
// scheme, a 16 MiB byte body echoed back, and channels streaming small and large messages.
// Allocations are counted with a replaced global operator new; a copied byte body would show
// as at least its size in bytes allocated per call.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bridge/channel.h"
#include "bridge/channel_fetch.h"
#include "bridge/ipc_scheme.h"
#include "commands/channel_data_queue.h"
#include "commands/command.h"
#include "commands/transport.h"
#include "commands/window_entry.h"
#include "platform/sim/sim_platform.h"
#include "tests/support/transport_window.h"

namespace {

std::atomic<uint64_t> g_allocations{0};
std::atomic<uint64_t> g_allocated_bytes{0};

struct AllocationCount {
  uint64_t allocations = g_allocations.load(std::memory_order_relaxed);
  uint64_t bytes = g_allocated_bytes.load(std::memory_order_relaxed);
};

}  // namespace

void* operator new(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  g_allocated_bytes.fetch_add(size, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}

namespace quillmar {
namespace {

constexpr const char* kKey = "Hk7=x.Q2]rT9@z5&aB#1";

// A command group that answers at once: `echo` sends the body back, anything else null.
class ImmediateGroup final : public CommandGroup {
 public:
  std::string_view name() const override { return "bench"; }
  bool handle(Invocation& call) override {
    if (call.command == "echo") {
      call.responder.ok_bytes(std::get<Bytes>(call.body));
    } else {
      call.responder.ok(nullptr);
    }
    return true;
  }
};

// One web view wired to the transport; dispatch hands `plugin:bench|…` to ImmediateGroup and
// the channel fetch to its group, as the real dispatch does after its access check.
struct Bench {
  platform::sim::SimPlatform sim;
  Transport transport;
  std::unique_ptr<CommandGroup> group = std::make_unique<ImmediateGroup>();
  std::unique_ptr<CommandGroup> fetch_group;
  std::shared_ptr<WindowEntry> entry;

  Bench() {
    transport.invoke_key = kKey;
    transport.loop = &sim.loop();
    transport.channel_data = std::make_shared<ChannelDataQueue>();
    fetch_group = make_channel_fetch_group(transport.channel_data);
    transport.dispatch = [this](const std::shared_ptr<WindowEntry>& window, InvokeRequest request,
                                Responder responder) {
      Invocation call;
      call.window = window;
      call.window_label = window->label;
      call.webview_label = window->webview_label;
      bool fetch = request.cmd == kChannelFetchCommand;
      call.command = request.cmd.substr(request.cmd.find('|') + 1);
      call.body = std::move(request.body);
      call.headers = std::move(request.headers);
      call.responder = std::move(responder);
      (fetch ? fetch_group : group)->handle(call);
    };
    entry = test_support::open_transport_window(sim, transport, "main");
  }

  platform::sim::SimWindow& page() { return *sim.window("main"); }

  static platform::SchemeRequest request(std::string cmd, Bytes body, const char* type) {
    platform::SchemeRequest r;
    r.method = "POST";
    r.uri = "ipc://localhost/" + cmd;
    r.headers.add("Content-Type", type);
    r.headers.add("Origin", "https://play.quillmar.com");
    r.headers.add("Shell-Callback", "3735928559");
    r.headers.add("Shell-Error", "4027514862");
    r.headers.add("Shell-Invoke-Key", kKey);
    r.body = std::move(body);
    return r;
  }

  // Sends one request as the engine would and runs the main loop until it is answered.
  platform::SchemeResponse call(platform::SchemeRequest r) {
    platform::SchemeResponse answer;
    page().send_scheme_request("ipc", std::move(r),
                               [&](platform::SchemeResponse resp) { answer = std::move(resp); });
    sim.sim_loop().run_pending();
    return answer;
  }
};

void report(benchmark::State& state, const AllocationCount& before, uint64_t items) {
  AllocationCount after;
  double n = static_cast<double>(items);
  state.counters["allocs/call"] = static_cast<double>(after.allocations - before.allocations) / n;
  state.counters["alloc_bytes/call"] = static_cast<double>(after.bytes - before.bytes) / n;
}

void BM_SmallJsonPost(benchmark::State& state) {
  Bench bench;
  Bytes body(std::string(R"({"label":"main","value":false})"));
  AllocationCount before;
  for (auto _ : state) {
    auto answer =
        bench.call(Bench::request("plugin%3Abench%7Cset_fullscreen", body, "application/json"));
    benchmark::DoNotOptimize(answer);
  }
  report(state, before, state.iterations());
}
BENCHMARK(BM_SmallJsonPost);

void BM_Bytes16MiBEcho(benchmark::State& state) {
  Bench bench;
  Bytes body(std::string(16 << 20, '\x5a'));
  uint64_t copied = 0;
  AllocationCount before;
  for (auto _ : state) {
    auto answer =
        bench.call(Bench::request("plugin%3Abench%7Cecho", body, "application/octet-stream"));
    if (answer.body.data() != body.data()) copied += answer.body.size();
  }
  report(state, before, state.iterations());
  state.counters["bytes_copied/call"] =
      static_cast<double>(copied) / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(body.size()) * 2);
}
BENCHMARK(BM_Bytes16MiBEcho);

// 10,000 small JSON messages and the end message, up to the scripts the page runs.
void BM_Channel10000SmallMessages(benchmark::State& state) {
  Bench bench;
  AllocationCount before;
  for (auto _ : state) {
    {
      Channel channel(
          ChannelTarget{bench.transport.loop, bench.transport.channel_data, bench.entry, "main"},
          7);
      for (int i = 0; i < 10000; ++i)
        (void)channel.send_json("{\"tick\":" + std::to_string(i) + "}");
    }
    bench.sim.sim_loop().run_pending();
    if (bench.page().scripts().size() != 10001) state.SkipWithError("messages lost");
    bench.page().clear_scripts();
  }
  report(state, before, state.iterations() * 10000);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Channel10000SmallMessages)->Unit(benchmark::kMillisecond);

// 100 messages of 1 MiB: each is parked, announced by a fetch script, and fetched through the
// `ipc` scheme as the page would.
void BM_Channel100LargeMessages(benchmark::State& state) {
  Bench bench;
  Bytes chunk(std::string(1 << 20, '\x33'));
  uint64_t copied = 0;
  AllocationCount before;
  for (auto _ : state) {
    {
      Channel channel(
          ChannelTarget{bench.transport.loop, bench.transport.channel_data, bench.entry, "main"},
          7);
      for (int i = 0; i < 100; ++i) (void)channel.send_bytes(chunk);
    }
    bench.sim.sim_loop().run_pending();
    const auto& scripts = bench.page().scripts();
    for (size_t i = 0; i < 100; ++i) {
      const std::string& script = scripts[i];
      const size_t at = script.find("Shell-Channel-Id': '") + 20;
      auto r = Bench::request("plugin%3A__SHELL_CHANNEL__%7Cfetch", Bytes(std::string("null")),
                              "application/json");
      r.headers.add("Shell-Channel-Id", script.substr(at, script.find('\'', at) - at));
      auto answer = bench.call(std::move(r));
      if (answer.body.data() != chunk.data()) copied += answer.body.size();
    }
    bench.page().clear_scripts();
  }
  report(state, before, state.iterations() * 100);
  state.counters["bytes_copied/msg"] =
      static_cast<double>(copied) / static_cast<double>(state.iterations() * 100);
  state.SetBytesProcessed(state.iterations() * 100 * int64_t(chunk.size()));
}
BENCHMARK(BM_Channel100LargeMessages)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillmar
