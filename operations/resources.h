// The `resources` command group: `close` releases an object a page created.
#pragma once

#include <memory>

#include "commands/command.h"

namespace quillmar {

std::unique_ptr<CommandGroup> make_resources_group();

}  // namespace quillmar
