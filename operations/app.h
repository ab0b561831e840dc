// The `app` command group: the application's identity and how it was installed.
#pragma once

#include <memory>

#include "commands/command.h"

namespace quillmar {

std::unique_ptr<CommandGroup> make_app_group();

}  // namespace quillmar
