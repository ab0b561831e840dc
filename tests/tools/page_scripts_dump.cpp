// Prints the start-up scripts that the core assembles for the main window, as JSON, so that the
// page-script tests run exactly what pages receive:
//   {"invokeKey": "...", "documentGuard": "...", "scripts": [{"name": "...", "source": "..."},
//   ...]}
// documentGuard is how the core wraps a script meant for one document, with @DOCUMENT@ and
// @SCRIPT@ standing for the document id and the script.
// The application is the real one (compiled-in context, plugins and built-in groups) on the
// in-memory platform. Options change only what a build or another platform would change:
//   --key TEXT            the invoke key (default: one drawn as at start-up)
//   --os NAME             the operating-system name the scripts are told (default: this one's);
//                         "windows" also gives the path group Windows rules
//   --https               the web view uses the https form of custom schemes
//   --freeze-prototype    the configuration freezes Object.prototype
//   --window-label TEXT, --webview-label TEXT
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/application.h"
#include "app/builder.h"
#include "app/builtin_groups.h"
#include "app/compiled_context.h"
#include "app/startup.h"
#include "bridge/page_delivery.h"
#include "operations/path.h"
#include "platform/sim/sim_platform.h"

namespace {

using namespace quillmar;

int usage() {
  std::cerr << "usage: page_scripts_dump [--key TEXT] [--os NAME] [--https] [--freeze-prototype]"
               " [--window-label TEXT] [--webview-label TEXT]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string key;
  std::string os_name(kPageOsName);
  std::string window_label = "main";
  std::string webview_label;
  bool https = false;
  bool freeze = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--key" && has_value) {
      key = argv[++i];
    } else if (arg == "--os" && has_value) {
      os_name = argv[++i];
    } else if (arg == "--window-label" && has_value) {
      window_label = argv[++i];
    } else if (arg == "--webview-label" && has_value) {
      webview_label = argv[++i];
    } else if (arg == "--https") {
      https = true;
    } else if (arg == "--freeze-prototype") {
      freeze = true;
    } else {
      return usage();
    }
  }

  platform::sim::SimPlatform sim;
  auto context = build_context();
  if (!context) {
    std::cerr << context.message() << "\n";
    return 1;
  }
  context->config.freeze_prototype = freeze;
  WindowConfig config = context->config.windows.at(0);
  config.label = window_label;
  config.use_https_scheme = https;

  Builder builder;
  if (key.empty()) {
    auto drawn = make_invoke_key(sim);
    if (!drawn) return 1;
    key = *drawn;
  }
  builder.invoke_key = key;
  builder.add_plugin(make_opener_plugin());
  builder.command_handler = make_app_command_handler();
  Application app(sim, std::move(*context), std::move(builder));
  for (auto& group : make_builtin_groups(app.events())) {
    // The scripts of the system named: its path rules publish its separator and delimiter.
    if (group->name() == "path") {
      group =
          make_path_group(os_name == "windows" ? paths::windows_flavour() : paths::posix_flavour());
    }
    if (!app.register_group(std::move(group))) return 1;
  }

  PageScriptInputs inputs = app.page_script_inputs(config);
  const std::string invoke_script = render_invoke_script(key, os_name);
  inputs.os_name = os_name;
  inputs.invoke_script = invoke_script;
  if (!webview_label.empty()) inputs.webview_label = webview_label;
  const auto scripts = assemble_page_scripts(inputs);

  // Names follow the assembly order: see assemble_page_scripts.
  std::vector<std::string> names{"ipc_global", "base", "invoke", "metadata", "core"};
  for (const auto& group : app.plugins().groups()) {
    if (group->page_script()) names.push_back("group:" + std::string(group->name()));
  }
  for (size_t i = 0; i < inputs.api_scripts.size(); ++i) {
    names.push_back("api:" + std::to_string(i));
  }
  if (names.size() != scripts.size()) {
    std::cerr << "page_scripts_dump: " << scripts.size() << " scripts but " << names.size()
              << " names\n";
    return 1;
  }

  nlohmann::json out{{"invokeKey", key},
                     {"documentGuard", for_document("@DOCUMENT@", "@SCRIPT@")},
                     {"scripts", nlohmann::json::array()}};
  for (size_t i = 0; i < scripts.size(); ++i) {
    out["scripts"].push_back({{"name", names[i]}, {"source", scripts[i]}});
  }
  std::cout << out.dump() << "\n";
  return 0;
}
