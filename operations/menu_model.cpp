/*
 * Holds the menu tree's name lookups, searches and backend descriptions. look() and menu_look()
 * walk down from a node and build a separate description of it, each entry tagged with the node's
 * serial. That serial is the way back: find_serial() takes it with a root and returns the node.
 * Serials and generated ids come from two separate process-wide counters.
 */
#include "operations/menu_model.h"

#include <array>
#include <atomic>
#include <utility>

namespace quillmar {
namespace {

// Order must match MenuKind, since kind_name() and parse_kind() cast between index and enumerator:
// index 2 is "Predefined" both ways.
constexpr std::array<std::string_view, 6> kKindNames = {"Menu",    "MenuItem", "Predefined",
                                                        "Submenu", "Check",    "Icon"};

// Same rule for StandardItem: "Quit" sits at index 14, as Quit does in the enum.
constexpr std::array<std::string_view, 18> kStandardNames = {
    "Separator", "Copy",        "Cut",      "Paste",      "SelectAll", "Undo",
    "Redo",      "Minimize",    "Maximize", "Fullscreen", "Hide",      "HideOthers",
    "ShowAll",   "CloseWindow", "Quit",     "About",      "Services",  "BringAllToFront"};

// Both counters are read as fetch_add(1) + 1, so the first serial is 1 and the first generated id
// is "menu-item-1".
std::atomic<uint64_t> g_serials{0};
std::atomic<uint64_t> g_ids{0};

platform::MenuItemRole role_of(const MenuNode& node) {
  switch (node.kind) {
    case MenuKind::Check:
      return platform::MenuItemRole::Check;
    case MenuKind::Submenu:
    case MenuKind::Menu:
      return platform::MenuItemRole::Submenu;
    case MenuKind::Predefined:
      return node.standard == StandardItem::Separator ? platform::MenuItemRole::Separator
                                                      : platform::MenuItemRole::Normal;
    case MenuKind::MenuItem:
    case MenuKind::Icon:
      break;
  }
  return platform::MenuItemRole::Normal;
}

}  // namespace

std::string_view kind_name(MenuKind kind) {
  return kKindNames[static_cast<size_t>(kind)];
}

std::optional<MenuKind> parse_kind(std::string_view name) {
  for (size_t i = 0; i < kKindNames.size(); ++i) {
    if (kKindNames[i] == name) return static_cast<MenuKind>(i);
  }
  return std::nullopt;
}

std::optional<StandardItem> parse_standard_item(std::string_view name) {
  for (size_t i = 0; i < kStandardNames.size(); ++i) {
    if (kStandardNames[i] == name) return static_cast<StandardItem>(i);
  }
  return std::nullopt;
}

MenuNode::MenuNode(MenuKind k, std::string i)
    : kind(k), id(std::move(i)), serial(g_serials.fetch_add(1) + 1) {}

bool MenuNode::contains(const MenuNode& other) const {
  if (this == &other) return true;
  // Items must not lead back to an ancestor: this walk and those below recurse until the items run
  // out.
  for (const auto& item : items) {
    if (item->contains(other)) return true;
  }
  return false;
}

std::shared_ptr<MenuNode> MenuNode::find_id(std::string_view wanted) const {
  // This node's own id is not tested. With duplicate ids, an item wins over its descendants and
  // over later siblings.
  for (const auto& item : items) {
    if (item->id == wanted) return item;
    if (auto found = item->find_id(wanted)) return found;
  }
  return nullptr;
}

std::shared_ptr<MenuNode> find_serial(const std::shared_ptr<MenuNode>& root, uint64_t serial) {
  if (!root) return nullptr;
  if (root->serial == serial) return root;
  for (const auto& item : root->items) {
    if (auto found = find_serial(item, serial)) return found;
  }
  return nullptr;
}

platform::MenuItemLook MenuNode::look(bool with_items) const {
  platform::MenuItemLook look;
  look.serial = serial;
  look.role = role_of(*this);
  look.text = text;
  look.enabled = enabled;
  look.checked = checked;
  look.accelerator = accelerator;
  look.icon = icon;
  // A submenu described this way has an empty item list, which does not mean that the submenu is
  // empty.
  if (!with_items) return look;
  look.items.reserve(items.size());
  for (const auto& item : items) look.items.push_back(item->look());
  return look;
}

platform::MenuLook MenuNode::menu_look() const {
  platform::MenuLook look;
  look.items.reserve(items.size());
  for (const auto& item : items) look.items.push_back(item->look());
  return look;
}

std::string next_menu_id() {
  return "menu-item-" + std::to_string(g_ids.fetch_add(1) + 1);
}

}  // namespace quillmar
