// The menu and image groups with any arguments from the local front end: every call is answered
// exactly once and nothing a page sends brings the core down. The shortcut parser reads the
// same bytes.
//
// Input: a command name, a newline, and the JSON body, e.g.
//   new
//   {"kind":"Menu","options":{"items":[{"text":"A","accelerator":"Ctrl+A"}]}}
// "$0" and "$1" in the body stand for the resource ids of a Menu and a Submenu the harness
// keeps, so that seeds can reach objects that exist.
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/application.h"
#include "app/builtin_groups.h"
#include "app/capabilities.h"
#include "commands/dispatch.h"
#include "commands/window_entry.h"
#include "operations/accelerator.h"
#include "operations/menu_model.h"
#include "platform/sim/sim_platform.h"
#include "support/json_reader.h"

using namespace quillmar;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

struct Harness {
  platform::sim::SimPlatform sim;
  Application app{sim, context(), Builder{}};

  static ApplicationContext context() {
    ApplicationContext context;
    context.config.product_name = "Quillmar";
    context.authority = *build_authority("play.quillmar.com", linux_traits(), std::nullopt);
    return context;
  }

  Harness() {
    sim.data_dir.clear();
    for (auto& group : make_builtin_groups(app.events()))
      (void)app.register_group(std::move(group));
    WindowConfig config;
    config.label = "main";
    config.url = "shell://localhost/";
    (void)app.create_window(config);
  }

  // Answers the call's outcome; aborts unless it is answered exactly once.
  void call(const std::string& command, nlohmann::json body) {
    InvokeRequest request;
    request.cmd = "plugin:menu|" + command;
    if (command.rfind("image:", 0) == 0) request.cmd = "plugin:image|" + command.substr(6);
    if (command == "close") request.cmd = "plugin:resources|close";
    request.url = *parse_url("shell://localhost/");
    request.body = std::move(body);
    auto answers = std::make_shared<std::atomic<int>>(0);
    dispatch(app, app.window("main"), std::move(request),
             Responder([answers](CallOutcome) { ++*answers; }));
    require(sim.sim_loop().run_until([&] { return answers->load() > 0; }, 10000));
    sim.sim_loop().run_pending();
    require(answers->load() == 1);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto harness = std::make_unique<Harness>();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  (void)parse_accelerator(input);

  const size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  const std::string command(input.substr(0, newline));
  std::string body(input.substr(newline + 1));

  auto window = harness->app.window("main");
  if (!window) return 0;
  // Two objects the body may name as $0 and $1.
  auto menu = std::make_shared<MenuNode>(MenuKind::Menu, "m");
  auto submenu = std::make_shared<MenuNode>(MenuKind::Submenu, "s");
  menu->items.push_back(submenu);
  const uint32_t ids[] = {*window->webview_resources.add(menu, harness->sim),
                          *window->webview_resources.add(submenu, harness->sim)};
  for (size_t i = 0; i < 2; ++i) {
    const std::string name = "$" + std::to_string(i);
    for (size_t at = body.find(name); at != std::string::npos; at = body.find(name, at)) {
      body.replace(at, name.size(), std::to_string(ids[i]));
    }
  }
  if (auto parsed = read_json(body)) harness->call(command, std::move(*parsed));

  // What one input made goes before the next.
  window->webview_resources.clear();
  window->window_menu.reset();
  window->popup_menu.reset();
  harness->app.set_app_menu(nullptr);
  return 0;
}
