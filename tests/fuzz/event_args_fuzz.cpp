// The event group's argument binding with any body a page can send: every call is answered
// exactly once, a listen adds one record only when it succeeds, nothing else adds any, every
// script a delivery runs has the delivery form, and a new document leaves no record behind.
//
// Input: one byte that picks the command (listen, unlisten, emit, emit_to), then the JSON body.
// A body that is not JSON is sent as a JSON string.
#include <cstdlib>
#include <memory>
#include <string>

#include "app/application.h"
#include "bridge/event_bus.h"
#include "operations/event.h"
#include "platform/sim/sim_platform.h"
#include "support/json_reader.h"

using namespace quillmar;

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

constexpr std::string_view kDeliveryStart =
    "(function () { const fn = window['__internal_unstable_listeners_function_id__']; fn && "
    "fn({event: '";

struct Harness {
  platform::sim::SimPlatform sim;
  Application app{sim, ApplicationContext{}, Builder{}};

  Harness() {
    sim.data_dir.clear();
    require(app.register_group(make_event_group(app.events())).ok());
    WindowConfig config;
    config.label = "main";
    config.url = "shell://localhost/";
    require(app.create_window(config).ok());
    sim.sim_loop().run_pending();
  }

  platform::sim::SimWindow& page() { return *sim.window("main"); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness harness;
  if (size == 0) return 0;
  static constexpr const char* kCommands[] = {"listen", "unlisten", "emit", "emit_to"};
  const std::string command = kCommands[data[0] % 4];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto body = read_json(text);

  auto& page = harness.page();
  page.clear_scripts();
  const size_t records_before = harness.app.events().size();
  int answers = 0;
  bool failed = false;
  {
    Invocation call;
    call.host = &harness.app;
    call.window = harness.app.window("main");
    call.window_label = "main";
    call.webview_label = "main";
    call.command = command;
    call.body = body ? std::move(*body) : nlohmann::json(std::string(text));
    call.responder = Responder([&](CallOutcome outcome) {
      ++answers;
      failed = outcome.kind == CallOutcome::Kind::Failure;
    });
    require(harness.app.deliver_group_command("event", call) == Application::Delivery::Handled);
  }
  harness.sim.sim_loop().run_pending();
  require(answers == 1);

  const size_t records = harness.app.events().size();
  if (command == "listen") {
    require(records == records_before + (failed ? 0 : 1));
  } else {
    require(records <= records_before);
  }
  for (const auto& script : page.scripts()) {
    const bool listen_script = command == "listen" && !failed && page.scripts().size() == 1;
    require(listen_script || script.starts_with(kDeliveryStart));
  }

  // A listener for the next inputs to reach, now and then; a new document forgets them all.
  if (records > 64) {
    page.navigate("shell://localhost/");
    require(harness.app.events().size() == 0);
  }
  return 0;
}
