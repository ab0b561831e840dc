// The window's menus until Win32 menus exist (issue 21, "Menus (Part 3.3) as Win32 menus"):
// TODO(issue 21): the menu bar, popups, checked and disabled items, icons and accelerators as
// Win32 menus. Until then a menu bar or context menu is not shown, its height is 0, and no item
// is ever activated; the window actions that need no menu (minimise) work.
#pragma once

#include <windows.h>

#include "platform/menu.h"

namespace quillmar::platform::win32 {

class RefusingMenus final : public WindowMenus {
 public:
  explicit RefusingMenus(HWND& window) : window_(window) {}
  void set_menu_bar(const std::optional<MenuLook>&) override {}
  void update_item(const MenuItemLook&) override {}
  void popup(const MenuLook&, std::optional<PhysicalPosition>) override {}
  uint32_t menu_bar_height() const override { return 0; }
  void run_editing_command(EditingCommand) override {}
  void minimize() override {
    if (window_) ShowWindow(window_, SW_MINIMIZE);
  }
  void show_about_dialog(const AboutDialog&) override {}

 private:
  HWND& window_;  // the window's handle, null once it is gone
};

}  // namespace quillmar::platform::win32
