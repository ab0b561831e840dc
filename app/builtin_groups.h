// The command groups the launcher registers at start-up.
#pragma once

#include <memory>

#include "app/command.h"

namespace quillmar {

// The link-opening plugin, registered under the name `opener`.
std::unique_ptr<CommandGroup> make_opener_plugin();
// The application's own commands.
std::unique_ptr<CommandGroup> make_app_command_handler();

}  // namespace quillmar
