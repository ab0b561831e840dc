#include "platform/win32/window_menus.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/win32/about_dialog.h"
#include "platform/win32/dpi.h"
#include "platform/win32/keyboard_shortcuts.h"
#include "platform/win32/wide_text.h"

namespace quillmar::platform::win32 {
namespace {

// Below the system menu's commands (SC_*, from 0xF000).
constexpr size_t kMaxCommands = 0xEFFF;
// The size of small icons at 96 DPI, which menus draw their pictures at.
constexpr unsigned kMenuIconSize = 16;
// EM_REDO of rich edit controls (richedit.h); plain edit controls have one level of undo.
constexpr UINT kRedo = WM_USER + 84;

// Pictures of a context menu or submenu go in the check-mark column, as Windows menus show them.
void picture_column(HMENU menu) {
  MENUINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIM_STYLE;
  info.dwStyle = MNS_CHECKORBMP;
  SetMenuInfo(menu, &info);
}

// "&" marks the mnemonic as Windows itself reads it; a tab would start the shortcut column.
std::wstring label_of(const MenuItemLook& look) {
  std::wstring label = widen(look.text);
  std::replace(label.begin(), label.end(), L'\t', L' ');
  std::replace(label.begin(), label.end(), L'\0', L' ');
  if (look.accelerator && look.role != MenuItemRole::Submenu) {
    label += L'\t' + shortcut_label(*look.accelerator);
  }
  return label;
}

}  // namespace

WORD Win32WindowMenus::Commands::id_for(const MenuItemLook& look) {
  if (auto known = ids.find(look.serial); known != ids.end()) return known->second;
  if (serials.size() >= kMaxCommands) return 0;
  serials.push_back(look.serial);
  const auto id = static_cast<WORD>(serials.size());
  ids.emplace(look.serial, id);
  if (look.accelerator) shortcuts.emplace(look.serial, *look.accelerator);
  return id;
}

uint64_t Win32WindowMenus::Commands::serial_of(UINT id) const {
  return id >= 1 && id <= serials.size() ? serials[id - 1] : 0;
}

Win32WindowMenus::Win32WindowMenus(HWND& window, HWND& host, std::function<void(uint64_t)> on_item)
    : window_(window), host_(host), on_item_(std::move(on_item)) {}

Win32WindowMenus::~Win32WindowMenus() {
  // The window told us before it went (window_gone): its handle may name another window now.
  if (popup_open_) EndMenu();
  drop_bar();
}

void Win32WindowMenus::window_gone() {
  if (window_) {
    set_window_shortcuts(window_, nullptr);
    // Taken off first: a window destroys the menu it still holds, and the bar is ours to destroy.
    if (bar_) SetMenu(window_, nullptr);
  }
  if (popup_open_) EndMenu();
  drop_bar();
}

void Win32WindowMenus::drop_bar() {
  if (bar_) DestroyMenu(std::exchange(bar_, nullptr));  // its submenus with it
  bar_items_.clear();
  bar_commands_ = {};
  if (shortcuts_) DestroyAcceleratorTable(std::exchange(shortcuts_, nullptr));
}

// ---- building ----

void Win32WindowMenus::build(HMENU menu, const std::vector<MenuItemLook>& items, ShownItems& shown,
                             Commands& commands) {
  UINT position = 0;
  for (const auto& look : items) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    info.dwItemData = static_cast<ULONG_PTR>(look.serial);
    // The text goes in with the item: Wine takes an item inserted without one for a separator.
    std::wstring label = label_of(look);
    if (look.role == MenuItemRole::Separator) {
      info.fType = MFT_SEPARATOR;
    } else {
      info.fType = MFT_STRING;
      info.fMask |= MIIM_ID | MIIM_STRING;
      info.dwTypeData = label.data();
    }
    if (look.role == MenuItemRole::Submenu) {
      info.fMask |= MIIM_SUBMENU;
      info.hSubMenu = CreatePopupMenu();
      if (!info.hSubMenu) continue;
      picture_column(info.hSubMenu);
      build(info.hSubMenu, look.items, shown, commands);
    } else if (look.role != MenuItemRole::Separator) {
      info.wID = commands.id_for(look);
    }
    if (!InsertMenuItemW(menu, position, TRUE, &info)) {
      if (info.hSubMenu) DestroyMenu(info.hSubMenu);
      continue;
    }
    auto placed = shown.emplace(look.serial, Shown{menu, position, look.role, {}});
    if (look.role != MenuItemRole::Separator) apply(placed->second, look);
    ++position;
  }
}

void Win32WindowMenus::apply(Shown& shown, const MenuItemLook& look) {
  if (shown.role == MenuItemRole::Separator) return;
  std::wstring label = label_of(look);
  const unsigned dpi = window_ ? window_dpi(window_) : kDefaultDpi;
  MenuBitmap icon =
      look.icon ? MenuBitmap::of(*look.icon, static_cast<int>(kMenuIconSize * dpi / kDefaultDpi))
                : MenuBitmap();
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING | MIIM_STATE | MIIM_BITMAP;
  info.dwTypeData = label.data();
  info.fState = look.enabled ? MFS_ENABLED : MFS_DISABLED;
  if (shown.role == MenuItemRole::Check && look.checked) info.fState |= MFS_CHECKED;
  info.hbmpItem = icon.get();
  SetMenuItemInfoW(shown.menu, shown.position, TRUE, &info);
  shown.icon = std::move(icon);  // the picture shown before goes now that nothing shows it
}

void Win32WindowMenus::install_shortcuts() {
  std::vector<ACCEL> entries;
  for (const auto& [serial, shortcut] : bar_commands_.shortcuts) {
    if (auto entry = accelerator_entry(shortcut, bar_commands_.ids.at(serial))) {
      entries.push_back(*entry);
    }
  }
  HACCEL table = entries.empty()
                     ? nullptr
                     : CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size()));
  set_window_shortcuts(window_, table);
  if (shortcuts_) DestroyAcceleratorTable(shortcuts_);
  shortcuts_ = table;
}

// ---- what the window hears ----

bool Win32WindowMenus::command(WORD id) {
  const uint64_t serial = bar_commands_.serial_of(id);
  if (!serial) return false;
  if (on_item_) on_item_(serial);
  return true;
}

// ---- what the core asks ----

void Win32WindowMenus::set_menu_bar(const std::optional<MenuLook>& menu) {
  if (!window_) return;
  HMENU bar = menu ? CreateMenu() : nullptr;
  ShownItems items;
  Commands commands;
  if (bar) build(bar, menu->items, items, commands);
  // The frame makes room for the bar, or gives it back: the client area and the web view's
  // child follow from the WM_WINDOWPOSCHANGED this sends.
  SetMenu(window_, bar);
  drop_bar();
  bar_ = bar;
  bar_items_ = std::move(items);
  bar_commands_ = std::move(commands);
  install_shortcuts();
  DrawMenuBar(window_);
}

void Win32WindowMenus::update_item(const MenuItemLook& item) {
  auto [first, last] = bar_items_.equal_range(item.serial);
  const bool on_bar = first != last;
  for (auto it = first; it != last; ++it) apply(it->second, item);
  auto [popup_first, popup_last] = popup_items_.equal_range(item.serial);
  for (auto it = popup_first; it != popup_last; ++it) apply(it->second, item);
  if (!on_bar || !window_) return;
  auto& shortcuts = bar_commands_.shortcuts;
  const auto known = shortcuts.find(item.serial);
  const std::optional<Accelerator> before =
      known == shortcuts.end() ? std::nullopt : std::optional(known->second);
  if (before != item.accelerator && bar_commands_.ids.contains(item.serial)) {
    if (item.accelerator) {
      shortcuts[item.serial] = *item.accelerator;
    } else {
      shortcuts.erase(item.serial);
    }
    install_shortcuts();
  }
  DrawMenuBar(window_);
}

void Win32WindowMenus::popup(const MenuLook& menu, std::optional<PhysicalPosition> at) {
  if (!window_) return;
  if (popup_open_) {
    // One menu at a time on Windows: the open one closes, and this one is not shown.
    EndMenu();
    return;
  }
  POINT where{};
  if (at) {
    where = {at->x, at->y};
    ClientToScreen(host_ ? host_ : window_, &where);  // from the web view's top-left corner
  } else {
    GetCursorPos(&where);
  }
  HMENU shown = CreatePopupMenu();
  if (!shown) return;
  picture_column(shown);
  Commands commands;
  build(shown, menu.items, popup_items_, commands);

  // The menu closes when the user clicks elsewhere only if its window is in the foreground.
  SetForegroundWindow(window_);
  popup_open_ = true;
  const std::weak_ptr<bool> alive = alive_;
  const HWND owner = window_;
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenuEx(shown, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                       where.x, where.y, owner, nullptr));
  DestroyMenu(shown);
  // The menu's modal loop ran other work of the main thread: the window may be gone.
  if (alive.expired()) return;
  popup_open_ = false;
  popup_items_.clear();
  if (const uint64_t serial = commands.serial_of(chosen); serial && on_item_) on_item_(serial);
}

uint32_t Win32WindowMenus::menu_bar_height() const {
  if (!window_ || !bar_) return 0;
  // What the bar takes from the window: the frame's height beyond what the frame alone needs
  // (the bar, its border below, and any second line it wraps onto).
  RECT outer{}, client{}, frame{};
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
  if (!IsIconic(window_) && GetWindowRect(window_, &outer) && GetClientRect(window_, &client) &&
      adjust_window_rect(frame, style, ex_style, window_dpi(window_))) {
    const LONG taken = (outer.bottom - outer.top) - client.bottom - (frame.bottom - frame.top);
    if (taken > 0) return static_cast<uint32_t>(taken);
  }
  // A minimised window has no client area to measure: the bar as the system reports it.
  MENUBARINFO info{};
  info.cbSize = sizeof info;
  if (GetMenuBarInfo(window_, OBJID_MENU, 0, &info)) {
    return static_cast<uint32_t>(std::max<LONG>(0, info.rcBar.bottom - info.rcBar.top));
  }
  return 0;
}

void Win32WindowMenus::run_editing_command(EditingCommand command) {
  // The standard edit messages, to the control of this window that has the keyboard focus.
  HWND focus = GetFocus();
  if (!window_ || !focus || (focus != window_ && !IsChild(window_, focus))) return;
  switch (command) {
    case EditingCommand::Copy:
      SendMessageW(focus, WM_COPY, 0, 0);
      break;
    case EditingCommand::Cut:
      SendMessageW(focus, WM_CUT, 0, 0);
      break;
    case EditingCommand::Paste:
      SendMessageW(focus, WM_PASTE, 0, 0);
      break;
    case EditingCommand::SelectAll:
      SendMessageW(focus, EM_SETSEL, 0, -1);
      break;
    case EditingCommand::Undo:
      SendMessageW(focus, WM_UNDO, 0, 0);
      break;
    case EditingCommand::Redo:
      SendMessageW(focus, kRedo, 0, 0);
      break;
  }
}

void Win32WindowMenus::minimize() {
  if (window_) ShowWindow(window_, SW_MINIMIZE);
}

void Win32WindowMenus::show_about_dialog(const AboutDialog& about) {
  if (window_) show_about(window_, about);
}

}  // namespace quillmar::platform::win32
