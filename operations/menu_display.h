// Menus on screen: which menu bar each window shows, keeping what is shown in step with the
// menu objects, and what happens when the user chooses an item. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "commands/command_host.h"
#include "commands/window_entry.h"
#include "operations/menu_model.h"

namespace quillmar {

// The menu bar `window` shows: its own, else the application's (null for none).
std::shared_ptr<MenuNode> menu_bar_of(const CommandHost& host, const WindowEntry& window);
// Shows on `window` the menu bar it should have now.
void show_menu_bar(const CommandHost& host, WindowEntry& window);
// Items were added to or taken from `changed`: every menu bar that holds it is shown anew.
void menu_items_changed(CommandHost& host, const MenuNode& changed);
// The text, state, shortcut or icon of `item` changed: every window shows the new state.
void menu_item_state_changed(CommandHost& host, const MenuNode& item);
// The user chose the item with `serial` in `window`'s menu bar or context menu.
void activate_menu_item(CommandHost& host, const std::shared_ptr<WindowEntry>& window,
                        uint64_t serial);

}  // namespace quillmar
