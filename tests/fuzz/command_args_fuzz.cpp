// Argument binding of every command: the launcher's own groups, plugins and application
// commands, as registered at start-up, on the in-memory platform, called by a local page (which
// the access rules let call the most). Every call must be answered exactly once, whatever its
// arguments, and nothing may crash or hang.
//
// Input: the command name, a newline, then the body: JSON text, or bytes when it does not
// parse as JSON (as a call with a byte payload).
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/application.h"
#include "app/builder.h"
#include "app/builtin_groups.h"
#include "app/compiled_context.h"
#include "commands/dispatch.h"
#include "commands/window_entry.h"
#include "platform/sim/sim_platform.h"
#include "support/json_reader.h"

using namespace quillmar;

namespace {

struct Launcher {
  platform::sim::SimPlatform sim;
  std::unique_ptr<Application> app;

  Launcher() {
    sim.data_dir.clear();  // no profile folder on disk
    auto context = build_context();
    if (!context) std::abort();
    Builder builder;
    builder.invoke_key = "Hk7=x.Q2]rT9@z5&aB#1";
    builder.add_plugin(make_opener_plugin());
    builder.command_handler = make_app_command_handler();
    app = std::make_unique<Application>(sim, std::move(*context), std::move(builder));
    for (auto& group : make_builtin_groups(app->events())) {
      if (!app->register_group(std::move(group))) std::abort();
    }
    if (!app->setup()) std::abort();
  }
};

// One launcher at a time. It is replaced when a call closed its window, and every few thousand
// inputs so that what calls create and never close (images, menus) does not pile up over a long
// campaign.
std::unique_ptr<Launcher>& current() {
  static std::unique_ptr<Launcher> launcher;
  return launcher;
}

// Ends the launcher's loop first, as the launcher does at exit, so that its workers finish and
// the pool is joined before it goes.
void end_current() {
  if (!current()) return;
  current()->sim.loop().quit(0);
  current()->sim.loop().run();
  current().reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static unsigned inputs = 0;
  if (!current() || !current()->app->window("main") || ++inputs % 4096 == 0) {
    end_current();
    current() = std::make_unique<Launcher>();
    // The leak check at exit runs after this: worker threads still running then hold task
    // storage the check cannot see, which it reports as leaked.
    static const bool ends_at_exit = std::atexit(end_current) == 0;
    (void)ends_at_exit;
  }
  Launcher* launcher = current().get();
  auto window = launcher->app->window("main");

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  InvokeRequest call;
  call.cmd = std::string(input.substr(0, newline));
  const std::string_view body =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
  if (auto json = read_json(body)) {
    call.body = std::move(*json);
  } else {
    call.body = Bytes(std::string(body));
  }
  call.url = parse_url("shell://localhost/").value();

  const uint64_t dropped_before = Responder::dropped_count();
  auto answers = std::make_shared<std::atomic<int>>(0);
  dispatch(*launcher->app, window, std::move(call),
           Responder([answers](CallOutcome) { answers->fetch_add(1); }));
  if (!launcher->sim.sim_loop().run_until([&] { return answers->load() > 0; }, 10000)) {
    std::abort();  // never answered
  }
  launcher->sim.sim_loop().run_pending();
  if (answers->load() != 1 || Responder::dropped_count() != dropped_before) std::abort();
  return 0;
}
