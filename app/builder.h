// What start-up assembles before the application runs: the invoke key, the plugins, the
// application's own command handler and what this start opens and trusts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/launch_settings.h"
#include "commands/command.h"

namespace quillmar {

struct Builder {
  std::string invoke_key;
  std::vector<std::unique_ptr<CommandGroup>> plugins;
  std::unique_ptr<CommandGroup> command_handler;  // the application's own commands
  LaunchSettings launch = shipped_launch_settings();

  // A plugin with the name of one already added replaces it, at the end of the list.
  void add_plugin(std::unique_ptr<CommandGroup> plugin) {
    std::erase_if(plugins, [&](const auto& p) { return p->name() == plugin->name(); });
    plugins.push_back(std::move(plugin));
  }
};

}  // namespace quillmar
