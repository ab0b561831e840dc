// The `menu` command group: menus, context menus and menu bars that pages build from items.
#pragma once

#include <memory>

#include "commands/command.h"

namespace quillmar {

std::unique_ptr<CommandGroup> make_menu_group();

}  // namespace quillmar
