#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace quillmar::platform::sim {

class SimWindow;

// A window's menus as a toolkit would show them: what is on screen, and what the standard
// items asked of the window. Tests click items and press shortcuts.
class SimWindowMenus final : public WindowMenus {
 public:
  // Height of a menu bar in physical pixels.
  static constexpr uint32_t kBarHeight = 24;

  SimWindowMenus(SimWindow& window, const WebViewHandlers& handlers)
      : window_(window), handlers_(handlers) {}

  void set_menu_bar(const std::optional<MenuLook>& menu) override { bar = menu; }
  void update_item(const MenuItemLook& item) override;
  void popup(const MenuLook& menu, std::optional<PhysicalPosition> at) override {
    popups.push_back({menu, at});
  }
  uint32_t menu_bar_height() const override { return bar ? kBarHeight : 0; }
  void run_editing_command(EditingCommand command) override { editing_commands.push_back(command); }
  void minimize() override;
  void show_about_dialog(const AboutDialog& about) override { about_dialogs.push_back(about); }

  // What is shown and what happened.
  struct Popup {
    MenuLook menu;
    std::optional<PhysicalPosition> at;
  };
  std::optional<MenuLook> bar;
  std::vector<Popup> popups;
  std::vector<EditingCommand> editing_commands;
  std::vector<AboutDialog> about_dialogs;

  // The first item labelled `text` (depth first) in the menu bar, then in the last context
  // menu; null when none shows it.
  const MenuItemLook* find(std::string_view text) const;
  // The user clicks the item labelled `text`; false when no enabled item of that label can be
  // reached (a disabled submenu hides its items).
  bool click(std::string_view text);
  // The user presses a shortcut: the first enabled item of the menu bar that has it answers,
  // as a toolkit's shortcuts do. False when none does.
  bool press(const Accelerator& accelerator);

 private:
  SimWindow& window_;
  const WebViewHandlers& handlers_;
};

}  // namespace quillmar::platform::sim
