// The menus of one GTK window: a GtkMenuBar packed above the web view, whose shortcuts live in
// the window's GtkAccelGroup, and context menus opened with gtk_menu_popup_at_rect. Widgets
// are rebuilt from the core's descriptions; every widget that shows an item is found again by
// the item's serial when its state changes.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>

#include "platform/menu.h"

namespace quillmar::platform::gtk {

class GtkWindowMenus final : public WindowMenus {
 public:
  // `on_item` hears the serial of every item the user chooses.
  GtkWindowMenus(GtkWindow* window, std::function<void(uint64_t)> on_item);
  ~GtkWindowMenus() override;
  GtkWindowMenus(const GtkWindowMenus&) = delete;
  GtkWindowMenus& operator=(const GtkWindowMenus&) = delete;

  // Makes the window's child a box holding the (hidden) menu bar above `webview`.
  void attach(WebKitWebView* webview);
  // The page closed its web view; the menu bar stays.
  void webview_gone() { webview_ = nullptr; }
  // The window is being destroyed, and every widget with it.
  void window_gone();

  void set_menu_bar(const std::optional<MenuLook>& menu) override;
  void update_item(const MenuItemLook& item) override;
  void popup(const MenuLook& menu, std::optional<PhysicalPosition> at) override;
  uint32_t menu_bar_height() const override;
  void run_editing_command(EditingCommand command) override;
  void minimize() override;
  void show_about_dialog(const AboutDialog& about) override;

 private:
  // The widgets of one item as shown in one place.
  struct Shown {
    GtkWidget* item = nullptr;
    GtkWidget* label = nullptr;  // a GtkAccelLabel; null for separators
    GtkWidget* icon_slot = nullptr;
    GtkWidget* icon = nullptr;
    bool shortcuts = false;  // installed in the window's accelerator group (menu bar)
    guint key = 0;           // the installed or shown shortcut
    GdkModifierType mods = GdkModifierType(0);
  };
  using ShownItems = std::multimap<uint64_t, Shown>;

  GtkWidget* build_menu(const std::vector<MenuItemLook>& items, ShownItems& shown, bool shortcuts,
                        GtkWidget* shell);
  GtkWidget* build_item(const MenuItemLook& look, ShownItems& shown, bool shortcuts);
  void apply(Shown& shown, const MenuItemLook& look);
  void set_shortcut(Shown& shown, const std::optional<Accelerator>& accelerator);
  static void on_activate(GtkMenuItem* item, gpointer self);
  static void on_popup_destroyed(GtkWidget* menu, gpointer self);

  GtkWindow* window_;
  std::function<void(uint64_t)> on_item_;
  GtkAccelGroup* accel_group_;
  GtkWidget* box_ = nullptr;
  GtkWidget* bar_ = nullptr;
  WebKitWebView* webview_ = nullptr;
  GtkWidget* popup_ = nullptr;
  ShownItems bar_items_;
  ShownItems popup_items_;
};

}  // namespace quillmar::platform::gtk
