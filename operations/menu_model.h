// Menus and menu items as the core keeps them: plain objects on the main thread, shared by the
// resource tables and by the menus that hold them. Backends see only descriptions (look()).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/channel.h"
#include "commands/resource_table.h"
#include "platform/menu.h"

namespace quillmar {

// The six kinds, written on the wire as their names.
enum class MenuKind { Menu, MenuItem, Predefined, Submenu, Check, Icon };

std::string_view kind_name(MenuKind kind);
std::optional<MenuKind> parse_kind(std::string_view name);

// The standard items a Predefined item stands for.
enum class StandardItem {
  Separator,
  Copy,
  Cut,
  Paste,
  SelectAll,
  Undo,
  Redo,
  Minimize,
  Maximize,
  Fullscreen,
  Hide,
  HideOthers,
  ShowAll,
  CloseWindow,
  Quit,
  About,
  Services,
  BringAllToFront,
};

std::optional<StandardItem> parse_standard_item(std::string_view name);

class MenuNode final : public Resource {
 public:
  MenuNode(MenuKind kind, std::string id);

  const MenuKind kind;
  const std::string id;
  // Unique in the process: how a backend names this object when the user activates it.
  const uint64_t serial;

  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<platform::Accelerator> accelerator;
  std::shared_ptr<const platform::MenuIcon> icon;
  StandardItem standard = StandardItem::Separator;  // of a Predefined item
  std::optional<platform::AboutDialog> about;       // of a Predefined About item
  std::vector<std::shared_ptr<MenuNode>> items;     // of a Menu or Submenu
  std::optional<Channel> handler;                   // receives the id on activation

  bool holds_items() const { return kind == MenuKind::Menu || kind == MenuKind::Submenu; }
  // Whether `other` is this object or sits anywhere below it.
  bool contains(const MenuNode& other) const;
  // The first item below this one (depth first, in menu order) whose id is `id`.
  std::shared_ptr<MenuNode> find_id(std::string_view id) const;

  // How a backend shows this item, with its items or (for a state update) without.
  platform::MenuItemLook look(bool with_items = true) const;
  // How a backend shows this Menu or Submenu as a menu bar or context menu.
  platform::MenuLook menu_look() const;
};

// The object with `serial` that is `root` or sits below it.
std::shared_ptr<MenuNode> find_serial(const std::shared_ptr<MenuNode>& root, uint64_t serial);

// A fresh id for an object created without one.
std::string next_menu_id();

}  // namespace quillmar
