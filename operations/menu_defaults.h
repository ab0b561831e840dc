// What standard items show when a page gives them nothing of their own, and the default menus.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "commands/context.h"
#include "operations/menu_model.h"
#include "platform/menu.h"

namespace quillmar {

// The label of a standard item ("Copy", "About Quillmar", ...); empty for a separator.
std::string standard_label(StandardItem item, const ApplicationContext& context);
// The usual shortcut of a standard item on Linux desktops, if it has one.
std::optional<platform::Accelerator> standard_accelerator(StandardItem item);
// The about dialog's facts that the page left out, filled from the application's.
platform::AboutDialog complete_about(platform::AboutDialog about,
                                     const ApplicationContext& context);

// A standard item as `new` makes it without options.
std::shared_ptr<MenuNode> make_standard_item(StandardItem item, const ApplicationContext& context);
// A menu bar with the menus a Linux application usually has: File, Edit, View, Window, Help.
std::shared_ptr<MenuNode> make_default_menu(const ApplicationContext& context);

}  // namespace quillmar
