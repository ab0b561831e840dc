// The menus of one Win32 window: a menu bar set with SetMenu, context menus shown with
// TrackPopupMenuEx, and the bar's shortcuts in an accelerator table that the message loop
// translates for the window. The bar lives in the window's frame, so the client area (and the
// web view's child window filling it) sits below it and shrinks by its height.
//
// Menus are rebuilt from the core's descriptions; every place that shows an item is remembered
// under the item's serial, so updates change it in place. Items of the bar carry 16-bit
// command ids (all WM_COMMAND has room for), mapped back to serials when chosen; a context
// menu answers with the chosen id itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/menu.h"
#include "platform/win32/menu_bitmap.h"

namespace quillmar::platform::win32 {

class Win32WindowMenus final : public WindowMenus {
 public:
  // `window` and `host` are the window's handle and its web view child's, null once gone;
  // `on_item` hears the serial of every item the user chooses.
  Win32WindowMenus(HWND& window, HWND& host, std::function<void(uint64_t)> on_item);
  ~Win32WindowMenus() override;
  Win32WindowMenus(const Win32WindowMenus&) = delete;
  Win32WindowMenus& operator=(const Win32WindowMenus&) = delete;

  // WM_COMMAND of the window from its menu bar or a shortcut; false for another id.
  bool command(WORD id);
  // The window is being destroyed (WM_DESTROY, or its owner goes first): the bar and its
  // shortcuts go before it does.
  void window_gone();

  void set_menu_bar(const std::optional<MenuLook>& menu) override;
  void update_item(const MenuItemLook& item) override;
  void popup(const MenuLook& menu, std::optional<PhysicalPosition> at) override;
  uint32_t menu_bar_height() const override;
  void run_editing_command(EditingCommand command) override;
  void minimize() override;
  void show_about_dialog(const AboutDialog& about) override;

 private:
  // One item as shown in one menu.
  struct Shown {
    HMENU menu = nullptr;
    UINT position = 0;
    MenuItemRole role = MenuItemRole::Normal;
    MenuBitmap icon;
  };
  using ShownItems = std::multimap<uint64_t, Shown>;
  // The command ids of one menu and its submenus: an item shown twice has one id.
  struct Commands {
    std::vector<uint64_t> serials;  // by command id - 1
    std::map<uint64_t, WORD> ids;
    std::map<uint64_t, Accelerator> shortcuts;
    // 0 once the ids are used up: such an item shows but cannot be chosen.
    WORD id_for(const MenuItemLook& look);
    uint64_t serial_of(UINT id) const;  // 0 for an unknown id
  };

  void build(HMENU menu, const std::vector<MenuItemLook>& items, ShownItems& shown,
             Commands& commands);
  void apply(Shown& shown, const MenuItemLook& look);
  void install_shortcuts();
  void drop_bar();

  HWND& window_;
  HWND& host_;
  std::function<void(uint64_t)> on_item_;
  HMENU bar_ = nullptr;
  ShownItems bar_items_;
  ShownItems popup_items_;  // while a context menu is open
  Commands bar_commands_;
  HACCEL shortcuts_ = nullptr;
  bool popup_open_ = false;
  // Tells a context menu's caller, after the menu's modal loop, whether `this` still exists.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillmar::platform::win32
