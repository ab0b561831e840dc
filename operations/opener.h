// The `opener` group: links to the desktop's default handlers, files to the file manager.
#pragma once

#include <memory>

#include "commands/command.h"

namespace quillmar {

std::unique_ptr<CommandGroup> make_opener_group();

}  // namespace quillmar
