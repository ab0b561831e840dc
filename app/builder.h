// What start-up assembles before the application runs: the invoke key, the plugins and the
// application's own command handler.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commands/command.h"

namespace quillmar {

struct Builder {
  std::string invoke_key;
  std::vector<std::unique_ptr<CommandGroup>> plugins;
  std::unique_ptr<CommandGroup> command_handler;  // the application's own commands

  // A plugin with the name of one already added replaces it, at the end of the list.
  void add_plugin(std::unique_ptr<CommandGroup> plugin) {
    std::erase_if(plugins, [&](const auto& p) { return p->name() == plugin->name(); });
    plugins.push_back(std::move(plugin));
  }
};

}  // namespace quillmar
