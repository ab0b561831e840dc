/*
 * Keeps a simulated window's menus as plain data and plays the user's part on them. Updates are
 * written into the stored menu bar and the latest popup, matched by serial, and lookups walk the
 * same trees depth first. A click or shortcut that finds an enabled item hands its serial to the
 * web view's on_menu_item handler.
 */
#include "platform/sim/sim_window_menus.h"

#include <utility>

#include "platform/sim/sim_window.h"

namespace quillmar::platform::sim {

namespace {

template <class Fn>
void for_each_item(std::vector<MenuItemLook>& items, Fn&& fn) {
  for (auto& item : items) {
    fn(item);
    // Children are read after fn has run on their parent, so fn must leave item.items in place.
    for_each_item(item.items, fn);
  }
}

// The first reachable item (enabled, in enabled submenus) for which `match` holds.
template <class Match>
const MenuItemLook* reachable(const std::vector<MenuItemLook>& items, Match&& match) {
  for (const auto& item : items) {
    // Skipping here drops the whole subtree, so an enabled item under a disabled submenu is not
    // found.
    if (!item.enabled) continue;
    if (match(item)) return &item;
    if (auto* found = reachable(item.items, match)) return found;
  }
  return nullptr;
}

const MenuItemLook* labelled(const std::vector<MenuItemLook>& items, std::string_view text) {
  for (const auto& item : items) {
    if (item.text == text) return &item;
    if (auto* found = labelled(item.items, text)) return found;
  }
  return nullptr;
}

}  // namespace

void SimWindowMenus::update_item(const MenuItemLook& state) {
  auto apply = [&](MenuItemLook& item) {
    if (item.serial != state.serial) return;
    // The assignment below replaces the whole item, so its present children are set aside first
    // and put back: an update does not alter a submenu's contents.
    auto items = std::move(item.items);
    item = state;
    item.items = std::move(items);
  };
  if (bar) for_each_item(bar->items, apply);
  if (!popups.empty()) for_each_item(popups.back().menu.items, apply);
}

void SimWindowMenus::minimize() {
  window_.change_minimized(true);
}

const MenuItemLook* SimWindowMenus::find(std::string_view text) const {
  if (bar) {
    if (auto* found = labelled(bar->items, text)) return found;
  }
  if (!popups.empty()) return labelled(popups.back().menu.items, text);
  return nullptr;
}

bool SimWindowMenus::click(std::string_view text) {
  auto match = [&](const MenuItemLook& item) {
    return item.text == text && item.role != MenuItemRole::Submenu &&
           item.role != MenuItemRole::Separator;
  };
  const MenuItemLook* item = bar ? reachable(bar->items, match) : nullptr;
  // A disabled "Copy" in the bar does not stop an enabled "Copy" in the latest popup from being
  // clicked.
  if (!item && !popups.empty()) item = reachable(popups.back().menu.items, match);
  if (!item || !handlers_.on_menu_item) return false;
  handlers_.on_menu_item(item->serial);
  return true;
}

bool SimWindowMenus::press(const Accelerator& accelerator) {
  if (!bar || !handlers_.on_menu_item) return false;
  const MenuItemLook* item = reachable(bar->items, [&](const MenuItemLook& candidate) {
    return candidate.accelerator == accelerator;
  });
  if (!item) return false;
  handlers_.on_menu_item(item->serial);
  return true;
}

}  // namespace quillmar::platform::sim
