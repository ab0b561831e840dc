// The command groups the launcher registers at start-up, in registration order. The order is
// observable: it is the order of the groups' page scripts in every page.
#pragma once

#include <memory>
#include <vector>

#include "commands/command.h"

namespace quillmar {

class EventBus;

// The link-opening plugin, registered under the name `opener`.
std::unique_ptr<CommandGroup> make_opener_plugin();
// The application's own commands.
std::unique_ptr<CommandGroup> make_app_command_handler();

// The built-in groups, registered after the plugins, in this order.
std::vector<std::unique_ptr<CommandGroup>> make_builtin_groups(EventBus& events);

}  // namespace quillmar
