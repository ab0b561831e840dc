#include "operations/menu_display.h"

#include <string>
#include <vector>

#include "operations/menu_defaults.h"

namespace quillmar {
namespace {

template <class Fn>
void for_each_window(const CommandHost& host, Fn&& fn) {
  // Copied first: an action may close windows.
  for (const std::string& label : host.window_labels()) {
    if (auto window = host.window(label); window && window->native) fn(*window);
  }
}

// What a standard item does when chosen in `window`. Runs from the event loop, after the
// activation that asked for it has returned to the toolkit.
void perform(CommandHost& host, const std::weak_ptr<WindowEntry>& target, StandardItem item,
             const std::optional<platform::AboutDialog>& about) {
  auto window = target.lock();
  if (!window || !window->native) return;
  platform::Window& native = *window->native;
  using platform::EditingCommand;
  switch (item) {
    case StandardItem::Copy:
      return native.menus().run_editing_command(EditingCommand::Copy);
    case StandardItem::Cut:
      return native.menus().run_editing_command(EditingCommand::Cut);
    case StandardItem::Paste:
      return native.menus().run_editing_command(EditingCommand::Paste);
    case StandardItem::SelectAll:
      return native.menus().run_editing_command(EditingCommand::SelectAll);
    case StandardItem::Undo:
      return native.menus().run_editing_command(EditingCommand::Undo);
    case StandardItem::Redo:
      return native.menus().run_editing_command(EditingCommand::Redo);
    case StandardItem::Minimize:
    // Nothing (no tray icon, no dock) could bring a hidden window back: Hide minimises it.
    case StandardItem::Hide:
      return native.menus().minimize();
    case StandardItem::Maximize:
      if (native.is_resizable() && native.is_maximizable()) {
        native.set_maximized(!native.is_maximized());
      }
      return;
    case StandardItem::Fullscreen:
      return native.set_fullscreen(!native.is_fullscreen());
    case StandardItem::CloseWindow:
      // As the window's close button: the close request decides.
      return native.request_close();
    case StandardItem::Quit:
      // As closing every window: the event loop ends with status 0 when the last one goes.
      for_each_window(host, [](WindowEntry& w) { w.native->destroy(); });
      return;
    case StandardItem::About:
      return native.menus().show_about_dialog(
          complete_about(about.value_or(platform::AboutDialog{}), host.context()));
    // These name parts of the macOS application menu that Linux desktops do not have: the
    // items are accepted and choosing them does nothing.
    case StandardItem::Services:
    case StandardItem::HideOthers:
    case StandardItem::ShowAll:
    case StandardItem::BringAllToFront:
    case StandardItem::Separator:
      return;
  }
}

}  // namespace

std::shared_ptr<MenuNode> menu_bar_of(const CommandHost& host, const WindowEntry& window) {
  return window.window_menu ? window.window_menu : host.app_menu();
}

void show_menu_bar(const CommandHost& host, WindowEntry& window) {
  if (!window.native) return;
  auto bar = menu_bar_of(host, window);
  window.native->menus().set_menu_bar(bar ? std::optional(bar->menu_look()) : std::nullopt);
}

void menu_items_changed(CommandHost& host, const MenuNode& changed) {
  for_each_window(host, [&](WindowEntry& window) {
    auto bar = menu_bar_of(host, window);
    if (bar && bar->contains(changed)) show_menu_bar(host, window);
  });
}

void menu_item_state_changed(CommandHost& host, const MenuNode& item) {
  const platform::MenuItemLook state = item.look(false);
  for_each_window(host, [&](WindowEntry& window) { window.native->menus().update_item(state); });
}

void activate_menu_item(CommandHost& host, const std::shared_ptr<WindowEntry>& window,
                        uint64_t serial) {
  auto node = find_serial(menu_bar_of(host, *window), serial);
  if (!node) node = find_serial(window->popup_menu, serial);
  if (!node || !node->enabled) return;
  if (node->kind == MenuKind::Check) {
    node->checked = !node->checked;
    menu_item_state_changed(host, *node);
  }
  // The page hears of every choice, standard items included; a page that is gone misses it.
  if (node->handler) (void)node->handler->send(nlohmann::json(node->id));
  if (node->kind == MenuKind::Predefined) {
    host.platform().loop().post([&host, target = std::weak_ptr<WindowEntry>(window),
                                 item = node->standard,
                                 about = node->about] { perform(host, target, item, about); });
  }
}

}  // namespace quillmar
