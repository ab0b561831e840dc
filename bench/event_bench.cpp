// Emitting an event on the in-memory platform: the core's work from emit to the delivery script
// handed to the page (matching under the lock, building the script, the main thread's queue).
// The argument is the number of listeners the page has for the event; every emit makes one
// script for the web view, whatever that number (counted below).
#include <benchmark/benchmark.h>

#include "app/application.h"
#include "bridge/event_bus.h"
#include "operations/event.h"
#include "platform/sim/sim_platform.h"

namespace quillmar {
namespace {

// The id of the document that listened, as pages draw it: deliveries run behind its test.
constexpr const char* kDocument = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

void BM_EmitToListenersOfOnePage(benchmark::State& state) {
  platform::sim::SimPlatform sim;
  sim.data_dir.clear();
  Application app(sim, ApplicationContext{}, Builder{});
  WindowConfig config;
  config.label = "main";
  config.url = "shell://localhost/";
  if (!app.create_window(config)) state.SkipWithError("no window");
  auto page = app.window("main");
  const auto listeners = static_cast<uint32_t>(state.range(0));
  for (uint32_t i = 0; i < listeners; ++i) {
    app.events().add(page, "main", kDocument, "game:tick", app.events().next_id(),
                     EventScope::labelled(EventScope::Kind::Window, "main"));
  }
  const nlohmann::json payload = {{"x", 640}, {"y", 360}};
  auto& window = *sim.window("main");
  size_t scripts = 0;
  for (auto _ : state) {
    app.events().emit("game:tick", payload, EventDelivery::window("main"));
    sim.sim_loop().run_pending();
    scripts += window.scripts().size();
    window.clear_scripts();
  }
  state.counters["scripts_per_emit"] =
      benchmark::Counter(static_cast<double>(scripts) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EmitToListenersOfOnePage)->Arg(1)->Arg(1000);

}  // namespace
}  // namespace quillmar
