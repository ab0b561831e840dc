/*
 * Turns a standard item's kind and the application's context into what the item shows.
 * make_default_menu builds its submenus through make_standard_item, which takes each label and
 * shortcut from the two switches here. complete_about comes in later, when an About item is chosen
 * and its dialog is about to open. Nothing is stored between calls: every call makes new nodes
 * with ids from next_menu_id.
 */
#include "operations/menu_defaults.h"

#include <initializer_list>
#include <utility>

namespace quillmar {

std::string standard_label(StandardItem item, const ApplicationContext& context) {
  switch (item) {
    case StandardItem::Separator:
      return "";
    case StandardItem::Copy:
      return "Copy";
    case StandardItem::Cut:
      return "Cut";
    case StandardItem::Paste:
      return "Paste";
    case StandardItem::SelectAll:
      return "Select All";
    case StandardItem::Undo:
      return "Undo";
    case StandardItem::Redo:
      return "Redo";
    case StandardItem::Minimize:
      return "Minimize";
    case StandardItem::Maximize:
      return "Maximize";
    case StandardItem::Fullscreen:
      return "Full Screen";
    case StandardItem::Hide:
      return "Hide";
    case StandardItem::HideOthers:
      return "Hide Others";
    case StandardItem::ShowAll:
      return "Show All";
    case StandardItem::CloseWindow:
      return "Close Window";
    case StandardItem::Quit:
      return "Quit";
    case StandardItem::About:
      return "About " + context.config.product_name;
    case StandardItem::Services:
      return "Services";
    case StandardItem::BringAllToFront:
      return "Bring All to Front";
  }
  // Reached only for a value outside the listed cases. The switch has no default, so a compiler
  // that warns about unhandled enumerators can point out a new item without a label.
  return "";
}

std::optional<platform::Accelerator> standard_accelerator(StandardItem item) {
  using platform::Accelerator;
  constexpr uint8_t ctrl = platform::kModControl;
  switch (item) {
    case StandardItem::Copy:
      return Accelerator{ctrl, "C"};
    case StandardItem::Cut:
      return Accelerator{ctrl, "X"};
    case StandardItem::Paste:
      return Accelerator{ctrl, "V"};
    case StandardItem::SelectAll:
      return Accelerator{ctrl, "A"};
    case StandardItem::Undo:
      return Accelerator{ctrl, "Z"};
    case StandardItem::Redo:
      // The modifiers are bits joined in one byte; the | yields an int, hence the cast back.
      return Accelerator{uint8_t(ctrl | platform::kModShift), "Z"};
    case StandardItem::Fullscreen:
      return Accelerator{0, "F11"};
    case StandardItem::CloseWindow:
      return Accelerator{ctrl, "W"};
    case StandardItem::Quit:
      return Accelerator{ctrl, "Q"};
    // Items without a shortcut land here, and so does any item added later until it gets a case of
    // its own.
    default:
      return std::nullopt;
  }
}

// Works on its own copy and fills only empty fields, so an empty string from the page counts as
// left out. A page that gives just a name keeps it and gets the application's version, comments
// and authors.
platform::AboutDialog complete_about(platform::AboutDialog about,
                                     const ApplicationContext& context) {
  if (about.name.empty()) about.name = context.config.product_name;
  if (about.version.empty()) about.version = context.config.version;
  if (about.comments.empty()) about.comments = context.package_info.description;
  // The package's authors are one string and become a single entry, however many people it names.
  // The second test avoids adding a blank entry.
  if (about.authors.empty() && !context.package_info.authors.empty()) {
    about.authors.push_back(context.package_info.authors);
  }
  return about;
}

std::shared_ptr<MenuNode> make_standard_item(StandardItem item, const ApplicationContext& context) {
  auto node = std::make_shared<MenuNode>(MenuKind::Predefined, next_menu_id());
  // activate_menu_item passes this on to choose the action, which it runs for Predefined nodes
  // even when they have no handler.
  node->standard = item;
  node->text = standard_label(item, context);
  node->accelerator = standard_accelerator(item);
  // An About item starts with empty facts, so complete_about fills them all in when the dialog is
  // shown.
  if (item == StandardItem::About) node->about.emplace();
  return node;
}

std::shared_ptr<MenuNode> make_default_menu(const ApplicationContext& context) {
  auto submenu = [&](std::string text, std::initializer_list<StandardItem> items) {
    auto node = std::make_shared<MenuNode>(MenuKind::Submenu, next_menu_id());
    node->text = std::move(text);
    // Each item is a node of its own, repeated separators included: the two in Edit have separate
    // ids.
    for (StandardItem item : items) node->items.push_back(make_standard_item(item, context));
    return node;
  };
  using S = StandardItem;
  auto menu = std::make_shared<MenuNode>(MenuKind::Menu, next_menu_id());
  menu->items = {
      submenu("&File", {S::CloseWindow, S::Separator, S::Quit}),
      submenu("&Edit", {S::Undo, S::Redo, S::Separator, S::Cut, S::Copy, S::Paste, S::Separator,
                        S::SelectAll}),
      submenu("&View", {S::Fullscreen}),
      submenu("&Window", {S::Minimize, S::Maximize}),
      submenu("&Help", {S::About}),
  };
  return menu;
}

}  // namespace quillmar
