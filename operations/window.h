// The `window` command group: what a page may ask of its native window and the desktop.
#pragma once

#include <memory>

#include "commands/command.h"

namespace quillmar {

std::unique_ptr<CommandGroup> make_window_group();

}  // namespace quillmar
