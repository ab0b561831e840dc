// Native menus as the core hands them to a backend: a description of what to show, rebuilt by
// the backend into its own widgets, and the few window actions that standard menu items need.
// The core keeps the menu objects themselves; a backend only ever sees descriptions and reports
// an activation by the item's serial number.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"

namespace quillmar::platform {

// Modifier keys of a keyboard shortcut, as bits.
enum Modifier : uint8_t {
  kModShift = 1,
  kModControl = 2,
  kModAlt = 4,
  kModSuper = 8,
};

// A keyboard shortcut: modifiers and one main key. The key is named as the shortcut parser
// names it: "A" to "Z", "0" to "9", "F1" to "F24", or one of the names of kAcceleratorKeys.
struct Accelerator {
  uint8_t modifiers = 0;
  std::string key;
  bool operator==(const Accelerator&) const = default;
};

// An icon: RGBA pixels (4 bytes a pixel, rows from the top, exactly width * height * 4 bytes),
// or the name of an icon of the desktop's icon theme.
struct MenuIcon {
  std::string rgba;
  uint32_t width = 0;
  uint32_t height = 0;
  std::string theme_name;
  bool operator==(const MenuIcon&) const = default;
};

enum class MenuItemRole { Normal, Check, Submenu, Separator };

// A label in the toolkit's mnemonic form, where "_" marks the mnemonic character: "&File"
// becomes "_File", "&&" a literal "&", and a literal "_" is doubled.
std::string underscore_mnemonics(std::string_view text);

// One item as shown. `serial` names the core's object: activations report it, and updates find
// every place that shows it.
struct MenuItemLook {
  uint64_t serial = 0;
  MenuItemRole role = MenuItemRole::Normal;
  // The label; "&" marks the mnemonic character and "&&" is a literal ampersand.
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<Accelerator> accelerator;
  std::shared_ptr<const MenuIcon> icon;  // shared: the pixels are not copied per rebuild
  std::vector<MenuItemLook> items;       // of a submenu
};

// A menu bar or a context menu.
struct MenuLook {
  std::vector<MenuItemLook> items;
};

enum class EditingCommand { Copy, Cut, Paste, SelectAll, Undo, Redo };

// What an about dialog shows; empty fields are left out.
struct AboutDialog {
  std::string name;
  std::string version;
  std::string short_version;
  std::vector<std::string> authors;
  std::string comments;
  std::string copyright;
  std::string license;
  std::string website;
  std::string website_label;
  std::string credits;
  std::shared_ptr<const MenuIcon> icon;
};

// The menus of one window (main thread only). Activations come back through
// WebViewHandlers::on_menu_item with the item's serial.
class WindowMenus {
 public:
  virtual ~WindowMenus() = default;
  // Shows `menu` as the window's menu bar, above the web view, replacing the one it had;
  // absent removes the bar. Accelerators of the bar's items become keyboard shortcuts of the
  // window.
  virtual void set_menu_bar(const std::optional<MenuLook>& menu) = 0;
  // Gives every place that shows the item `item.serial` (menu bar, open context menu) the state
  // of `item`: text, enabled, checked, accelerator and icon. Its `items` are not looked at.
  virtual void update_item(const MenuItemLook& item) = 0;
  // Opens `menu` as a context menu over the window, with its top-left corner at `at` (physical
  // pixels from the web view's top-left corner), or at the mouse cursor.
  virtual void popup(const MenuLook& menu, std::optional<PhysicalPosition> at) = 0;
  // Height of the menu bar in physical pixels; 0 without one.
  virtual uint32_t menu_bar_height() const = 0;

  // What standard menu items do beyond the window's own operations.
  virtual void run_editing_command(EditingCommand command) = 0;
  virtual void minimize() = 0;
  virtual void show_about_dialog(const AboutDialog& about) = 0;
};

}  // namespace quillmar::platform
