/*
 * Builds a window's menu bar and context menus from descriptions, keeps the built items up to
 * date, and calls back with an item's serial when the user picks it. The bar and the popup share
 * one path: build_menu calls build_item for each entry, which records the item's widgets under its
 * serial and lets apply fill in the look; update_item later finds them by serial and runs apply
 * again. attach has to come before a menu bar can be set, and window_gone drops every widget
 * pointer, after which the calls that need the window do nothing.
 */
#include "platform/gtk/window_menus.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::platform::gtk {
namespace {

// Each item carries its serial under this key; on_activate reads it back, so one handler serves
// every item.
constexpr const char* kSerialKey = "quillmar-menu-serial";
// Icons in menus are drawn at the size of GTK's menu icons.
constexpr int kMenuIconSize = 16;

struct NamedKey {
  std::string_view name;
  guint keyval;
};

// The key names of the shortcut parser (operations/accelerator.cpp) beyond letters, digits
// and function keys.
constexpr std::array kNamedKeys = {
    NamedKey{"Minus", GDK_KEY_minus},
    NamedKey{"Equal", GDK_KEY_equal},
    NamedKey{"Plus", GDK_KEY_plus},
    NamedKey{"BracketLeft", GDK_KEY_bracketleft},
    NamedKey{"BracketRight", GDK_KEY_bracketright},
    NamedKey{"Backslash", GDK_KEY_backslash},
    NamedKey{"Semicolon", GDK_KEY_semicolon},
    NamedKey{"Quote", GDK_KEY_apostrophe},
    NamedKey{"Comma", GDK_KEY_comma},
    NamedKey{"Period", GDK_KEY_period},
    NamedKey{"Slash", GDK_KEY_slash},
    NamedKey{"Backquote", GDK_KEY_grave},
    NamedKey{"Space", GDK_KEY_space},
    NamedKey{"Tab", GDK_KEY_Tab},
    NamedKey{"Enter", GDK_KEY_Return},
    NamedKey{"Escape", GDK_KEY_Escape},
    NamedKey{"Backspace", GDK_KEY_BackSpace},
    NamedKey{"Delete", GDK_KEY_Delete},
    NamedKey{"Insert", GDK_KEY_Insert},
    NamedKey{"Home", GDK_KEY_Home},
    NamedKey{"End", GDK_KEY_End},
    NamedKey{"PageUp", GDK_KEY_Page_Up},
    NamedKey{"PageDown", GDK_KEY_Page_Down},
    NamedKey{"ArrowUp", GDK_KEY_Up},
    NamedKey{"ArrowDown", GDK_KEY_Down},
    NamedKey{"ArrowLeft", GDK_KEY_Left},
    NamedKey{"ArrowRight", GDK_KEY_Right},
    NamedKey{"PrintScreen", GDK_KEY_Print},
    NamedKey{"Pause", GDK_KEY_Pause},
    NamedKey{"ContextMenu", GDK_KEY_Menu},
    NamedKey{"Numpad0", GDK_KEY_KP_0},
    NamedKey{"Numpad1", GDK_KEY_KP_1},
    NamedKey{"Numpad2", GDK_KEY_KP_2},
    NamedKey{"Numpad3", GDK_KEY_KP_3},
    NamedKey{"Numpad4", GDK_KEY_KP_4},
    NamedKey{"Numpad5", GDK_KEY_KP_5},
    NamedKey{"Numpad6", GDK_KEY_KP_6},
    NamedKey{"Numpad7", GDK_KEY_KP_7},
    NamedKey{"Numpad8", GDK_KEY_KP_8},
    NamedKey{"Numpad9", GDK_KEY_KP_9},
    NamedKey{"NumpadAdd", GDK_KEY_KP_Add},
    NamedKey{"NumpadSubtract", GDK_KEY_KP_Subtract},
    NamedKey{"NumpadMultiply", GDK_KEY_KP_Multiply},
    NamedKey{"NumpadDivide", GDK_KEY_KP_Divide},
    NamedKey{"NumpadDecimal", GDK_KEY_KP_Decimal},
    NamedKey{"NumpadEnter", GDK_KEY_KP_Enter},
    NamedKey{"AudioVolumeUp", GDK_KEY_AudioRaiseVolume},
    NamedKey{"AudioVolumeDown", GDK_KEY_AudioLowerVolume},
    NamedKey{"AudioVolumeMute", GDK_KEY_AudioMute},
    NamedKey{"MediaPlayPause", GDK_KEY_AudioPlay},
    NamedKey{"MediaStop", GDK_KEY_AudioStop},
    NamedKey{"MediaTrackNext", GDK_KEY_AudioNext},
    NamedKey{"MediaTrackPrevious", GDK_KEY_AudioPrev},
};

// Returns 0 for a key it doesn't know, which callers treat as no shortcut. Letters give the
// lower-case keyval, as Shift travels in the modifiers: Shift+S is GDK_KEY_s with GDK_SHIFT_MASK.
// Names match exactly, including case.
guint keyval_of(std::string_view key) {
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return GDK_KEY_a + (key[0] - 'A');
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return GDK_KEY_0 + (key[0] - '0');
  // The letter F alone was already taken by the test for single letters. "F12" makes n 1, then 12,
  // and gives GDK_KEY_F1 + 11; "F25" is out of range, isn't in the table either, and ends as 0.
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    guint n = 0;
    for (char c : key.substr(1)) n = n * 10 + guint(c - '0');
    if (n >= 1 && n <= 24) return GDK_KEY_F1 + (n - 1);
  }
  for (const auto& named : kNamedKeys) {
    if (named.name == key) return named.keyval;
  }
  return 0;
}

// Modifier bits other than these four are dropped. Alt is GDK_MOD1_MASK, GDK's name for it.
GdkModifierType mods_of(uint8_t modifiers) {
  guint mods = 0;
  if (modifiers & kModShift) mods |= GDK_SHIFT_MASK;
  if (modifiers & kModControl) mods |= GDK_CONTROL_MASK;
  if (modifiers & kModAlt) mods |= GDK_MOD1_MASK;
  if (modifiers & kModSuper) mods |= GDK_SUPER_MASK;
  return GdkModifierType(mods);
}

// The icon's pixels, scaled down to fit `size` (keeping their proportions) when larger.
GdkPixbuf* pixbuf_of(const MenuIcon& icon, int size) {
  // Descriptions carry exactly width * height * 4 bytes; absurd sizes are not drawn.
  if (icon.width == 0 || icon.height == 0 || icon.width > 65535 || icon.height > 65535 ||
      icon.rgba.size() != size_t{icon.width} * icon.height * 4) {
    // Callers have to handle null: image_of then gives no image, and the about dialog sets no
    // logo.
    return nullptr;
  }
  // g_bytes_new copies the pixels, so the pixbuf doesn't depend on how long the icon's description
  // lives.
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, int(icon.width),
                                                int(icon.height), int(icon.width * 4));
  // The pixbuf holds its own reference to the bytes. The pixbuf itself belongs to the caller, who
  // has to unref it.
  g_bytes_unref(bytes);
  const int longest = int(std::max(icon.width, icon.height));
  // A size of 0 asks for the pixels unscaled, as the about dialog does for its logo. Smaller icons
  // are never enlarged.
  if (size <= 0 || longest <= size) return pixbuf;
  // With size 16, a 64 x 32 icon becomes 16 x 8. A 400 x 10 one would get height 160 / 400 = 0, so
  // each side is kept at 1 or more.
  const int w = std::max(1, int(icon.width) * size / longest);
  const int h = std::max(1, int(icon.height) * size / longest);
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, w, h, GDK_INTERP_BILINEAR);
  g_object_unref(pixbuf);
  return scaled;
}

// A theme name wins over pixels, which are then not looked at. Returns null when there is no name
// and the pixels can't be used.
GtkWidget* image_of(const MenuIcon& icon) {
  if (!icon.theme_name.empty()) {
    return gtk_image_new_from_icon_name(icon.theme_name.c_str(), GTK_ICON_SIZE_MENU);
  }
  GdkPixbuf* pixbuf = pixbuf_of(icon, kMenuIconSize);
  if (!pixbuf) return nullptr;
  GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
  g_object_unref(pixbuf);
  return image;
}

}  // namespace

// The accelerator group is created once and outlives any single menu: rebuilding the bar adds and
// removes shortcuts in this same group.
GtkWindowMenus::GtkWindowMenus(GtkWindow* window, std::function<void(uint64_t)> on_item)
    : window_(window), on_item_(std::move(on_item)), accel_group_(gtk_accel_group_new()) {
  gtk_window_add_accel_group(window_, accel_group_);
}

GtkWindowMenus::~GtkWindowMenus() {
  // Destroys an open popup while this object still exists, since the popup's destroy handler
  // writes to its members. If the window is already gone, this second call finds null pointers and
  // does nothing to GTK.
  window_gone();
  g_object_unref(accel_group_);
}

// Puts the bar above the web view in a box that becomes the window's child, so the window must not
// have a child yet. The web view takes all the space left over; the bar keeps its natural height.
void GtkWindowMenus::attach(WebKitWebView* webview) {
  webview_ = webview;
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  bar_ = gtk_menu_bar_new();
  // Shown only once it holds a menu, whatever shows the window.
  gtk_widget_set_no_show_all(bar_, TRUE);
  gtk_box_pack_start(GTK_BOX(box_), bar_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box_), GTK_WIDGET(webview), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box_);
}

// Has to run while the GtkWindow is still valid, because the accelerator group is taken off it
// here.
void GtkWindowMenus::window_gone() {
  if (popup_) gtk_widget_destroy(popup_);  // clears popup_ and its items
  // The entries hold bare widget pointers, which must not be used once the window's widgets are
  // destroyed.
  bar_items_.clear();
  if (window_) gtk_window_remove_accel_group(window_, accel_group_);
  window_ = nullptr;
  box_ = nullptr;
  bar_ = nullptr;
  webview_ = nullptr;
}

// ---- building ----

GtkWidget* GtkWindowMenus::build_menu(const std::vector<MenuItemLook>& items, ShownItems& shown,
                                      bool shortcuts, GtkWidget* shell) {
  // A menu bar is a menu shell but not a GtkMenu, so this applies to submenus and context menus
  // only.
  if (GTK_IS_MENU(shell)) gtk_menu_set_accel_group(GTK_MENU(shell), accel_group_);
  for (const auto& look : items) {
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), build_item(look, shown, shortcuts));
  }
  return shell;
}

GtkWidget* GtkWindowMenus::build_item(const MenuItemLook& look, ShownItems& shown, bool shortcuts) {
  // Separators get no serial and no entry in `shown`, so update_item never reaches them.
  if (look.role == MenuItemRole::Separator) {
    GtkWidget* separator = gtk_separator_menu_item_new();
    gtk_widget_show(separator);
    return separator;
  }
  GtkWidget* item =
      look.role == MenuItemRole::Check ? gtk_check_menu_item_new() : gtk_menu_item_new();
  // A label with room for an icon before it: GTK 3 has no menu item with both any more.
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  // An accel label draws the shortcut beside the text; set_shortcut tells it which one.
  GtkWidget* label = gtk_accel_label_new("");
  gtk_label_set_use_underline(GTK_LABEL(label), TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), item);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  // Packed from the end, so that apply can add or replace an icon at the start at any time without
  // reordering the row.
  gtk_box_pack_end(GTK_BOX(row), label, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(item), row);
  gtk_widget_show_all(item);

  // The item owns this copy of the serial and frees it through the callback below when the item is
  // finalized.
  auto* serial = new uint64_t(look.serial);
  g_object_set_data_full(G_OBJECT(item), kSerialKey, serial,
                         [](gpointer p) { delete static_cast<uint64_t*>(p); });
  // Submenus are filled by recursion into the same `shown` map, so nested items can be updated by
  // serial too. The parent item gets no activate handler: opening a submenu isn't a choice to
  // report.
  if (look.role == MenuItemRole::Submenu) {
    GtkWidget* submenu = build_menu(look.items, shown, shortcuts, gtk_menu_new());
    gtk_widget_show(submenu);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
  } else {
    g_signal_connect(item, "activate", G_CALLBACK(on_activate), this);
  }

  Shown widgets;
  widgets.item = item;
  widgets.label = label;
  widgets.icon_slot = row;
  // An item that only opens a submenu never registers a shortcut, even in the menu bar.
  widgets.shortcuts = shortcuts && look.role != MenuItemRole::Submenu;
  // The entry is stored before apply runs, because apply writes the icon and shortcut into the
  // stored copy, where the next update looks for them. A serial may occur more than once.
  auto placed = shown.emplace(look.serial, widgets);
  apply(placed->second, look);
  return item;
}

// Used for a new item and for later updates, so every property is set again each time. The role
// and a submenu's children are not touched; changing those takes a new menu.
void GtkWindowMenus::apply(Shown& shown, const MenuItemLook& look) {
  gtk_label_set_text_with_mnemonic(GTK_LABEL(shown.label), underscore_mnemonics(look.text).c_str());
  gtk_widget_set_sensitive(shown.item, look.enabled);
  if (GTK_IS_CHECK_MENU_ITEM(shown.item)) {
    // Setting the state activates the item: that is not the user's choice.
    g_signal_handlers_block_by_func(shown.item, reinterpret_cast<gpointer>(on_activate), this);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(shown.item), look.checked);
    g_signal_handlers_unblock_by_func(shown.item, reinterpret_cast<gpointer>(on_activate), this);
  }
  set_shortcut(shown, look.accelerator);
  // Destroying the old image also takes it out of the row, so an update never leaves two icons
  // there.
  if (shown.icon) gtk_widget_destroy(shown.icon);
  shown.icon = look.icon ? image_of(*look.icon) : nullptr;
  if (shown.icon) {
    gtk_box_pack_start(GTK_BOX(shown.icon_slot), shown.icon, FALSE, FALSE, 0);
    gtk_widget_show(shown.icon);
  }
}

// Key 0 stands for no shortcut, whether none was given or its name is unknown. The stored key and
// modifiers are what a later change compares against and removes.
void GtkWindowMenus::set_shortcut(Shown& shown, const std::optional<Accelerator>& accelerator) {
  const guint key = accelerator ? keyval_of(accelerator->key) : 0;
  const GdkModifierType mods = accelerator ? mods_of(accelerator->modifiers) : GdkModifierType(0);
  // Updates often change only the text or the tick, and then the accelerator stays registered as
  // it is.
  if (shown.key == key && shown.mods == mods) return;
  if (shown.key && shown.shortcuts) {
    gtk_widget_remove_accelerator(shown.item, accel_group_, shown.key, shown.mods);
  }
  shown.key = key;
  shown.mods = mods;
  // Items of the menu bar answer their shortcuts in the whole window; a context menu's only
  // show them. Keys GTK keeps for itself (Tab moves the focus) are shown but not taken.
  if (key && shown.shortcuts && gtk_accelerator_valid(key, mods)) {
    // Pressing the shortcut emits "activate" on the item, so it reaches on_activate just as a
    // click does.
    gtk_widget_add_accelerator(shown.item, "activate", accel_group_, key, mods, GTK_ACCEL_VISIBLE);
  }
  // The label is set apart from the registration, which is how context menus and keys GTK won't
  // accept still show their shortcut.
  gtk_accel_label_set_accel(GTK_ACCEL_LABEL(shown.label), key, mods);
}

void GtkWindowMenus::on_activate(GtkMenuItem* item, gpointer self) {
  auto* menus = static_cast<GtkWindowMenus*>(self);
  const auto* serial = static_cast<const uint64_t*>(g_object_get_data(G_OBJECT(item), kSerialKey));
  if (serial && menus->on_item_) menus->on_item_(*serial);
}

// Runs whenever the popup is destroyed, whoever does it, and drops the pointers to its items
// before update_item could use them.
void GtkWindowMenus::on_popup_destroyed(GtkWidget*, gpointer self) {
  auto* menus = static_cast<GtkWindowMenus*>(self);
  menus->popup_ = nullptr;
  menus->popup_items_.clear();
}

// ---- what the core asks ----

void GtkWindowMenus::set_menu_bar(const std::optional<MenuLook>& menu) {
  // There is no bar before attach or after window_gone.
  if (!bar_) return;
  // The returned list is a copy, so destroying children while walking it is fine; only the list
  // itself is freed afterwards.
  GList* children = gtk_container_get_children(GTK_CONTAINER(bar_));
  for (GList* child = children; child; child = child->next) {
    gtk_widget_destroy(GTK_WIDGET(child->data));
  }
  g_list_free(children);
  // Cleared before the new items are built, so that update_item finds only widgets that exist.
  bar_items_.clear();
  if (!menu) {
    gtk_widget_hide(bar_);
    return;
  }
  build_menu(menu->items, bar_items_, true, bar_);
  gtk_widget_show(bar_);
}

// An item may be shown in the bar and in the popup at once, and more than once in each; all of
// them are updated. A serial that isn't shown changes nothing.
void GtkWindowMenus::update_item(const MenuItemLook& item) {
  for (ShownItems* shown : {&bar_items_, &popup_items_}) {
    auto [first, last] = shown->equal_range(item.serial);
    for (auto it = first; it != last; ++it) apply(it->second, item);
  }
}

void GtkWindowMenus::popup(const MenuLook& menu, std::optional<PhysicalPosition> at) {
  if (!window_) return;
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!surface) return;  // not shown yet
  // Must come before build_menu: the destroy handler empties popup_items_, and would otherwise
  // throw away the new menu's entries.
  if (popup_) gtk_widget_destroy(popup_);

  GtkWidget* shell = build_menu(menu.items, popup_items_, false, gtk_menu_new());
  popup_ = shell;
  g_signal_connect(shell, "destroy", G_CALLBACK(on_popup_destroyed), this);
  gtk_menu_attach_to_widget(GTK_MENU(shell), GTK_WIDGET(window_), nullptr);
  gtk_widget_show(shell);

  // Stays at the window's top-left corner if no pointer position can be had below.
  GdkRectangle rect{0, 0, 1, 1};
  if (at) {
    // From the web view's top-left corner, in the window's logical pixels.
    const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
    GtkWidget* origin = webview_ ? GTK_WIDGET(webview_) : box_;
    // GTK places menus in logical pixels. At scale 2, a point (300, 200) becomes (150, 100); with
    // only a menu bar 30 logical pixels high above the web view, the menu opens at (150, 130) in
    // the window.
    const int x = at->x / scale;
    const int y = at->y / scale;
    if (!origin ||
        !gtk_widget_translate_coordinates(origin, GTK_WIDGET(window_), x, y, &rect.x, &rect.y)) {
      rect.x = x;
      rect.y = y;
    }
  } else {
    // Without a given point the menu opens at the pointer, whose position GDK reports relative to
    // the window's surface.
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer) gdk_window_get_device_position(surface, pointer, &rect.x, &rect.y, nullptr);
  }
  // Puts the menu's top-left corner on that of the rectangle; GTK may shift the menu to keep it on
  // the screen.
  gtk_menu_popup_at_rect(GTK_MENU(shell), surface, &rect, GDK_GRAVITY_NORTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, nullptr);
}

// In physical pixels, so an allocated height of 30 at scale 2 gives 60. A hidden bar counts as 0.
uint32_t GtkWindowMenus::menu_bar_height() const {
  if (!bar_ || !gtk_widget_get_visible(bar_)) return 0;
  const int scale = std::max(1, gtk_widget_get_scale_factor(bar_));
  return uint32_t(std::max(0, gtk_widget_get_allocated_height(bar_)) * scale);
}

// The command goes to the web view, which applies it to its own focus and selection.
void GtkWindowMenus::run_editing_command(EditingCommand command) {
  if (!webview_) return;
  const char* name = WEBKIT_EDITING_COMMAND_COPY;
  switch (command) {
    case EditingCommand::Copy:
      name = WEBKIT_EDITING_COMMAND_COPY;
      break;
    case EditingCommand::Cut:
      name = WEBKIT_EDITING_COMMAND_CUT;
      break;
    case EditingCommand::Paste:
      name = WEBKIT_EDITING_COMMAND_PASTE;
      break;
    case EditingCommand::SelectAll:
      name = WEBKIT_EDITING_COMMAND_SELECT_ALL;
      break;
    case EditingCommand::Undo:
      name = WEBKIT_EDITING_COMMAND_UNDO;
      break;
    case EditingCommand::Redo:
      name = WEBKIT_EDITING_COMMAND_REDO;
      break;
  }
  webkit_web_view_execute_editing_command(webview_, name);
}

void GtkWindowMenus::minimize() {
  if (window_) gtk_window_iconify(window_);
}

// The dialog isn't modal: this returns as soon as it is shown, and GTK keeps its own copies of the
// texts, so `about` need not outlive the call.
void GtkWindowMenus::show_about_dialog(const AboutDialog& about) {
  if (!window_) return;
  GtkAboutDialog* dialog = GTK_ABOUT_DIALOG(gtk_about_dialog_new());
  // Empty fields are left unset, so GTK's defaults stay in place for them.
  auto set = [&](const std::string& value, void (*setter)(GtkAboutDialog*, const gchar*)) {
    if (!value.empty()) setter(dialog, value.c_str());
  };
  set(about.name, gtk_about_dialog_set_program_name);
  std::string version = about.version;
  // Version "2.1.0" with short version "2.1" shows as "2.1.0 (2.1)"; equal ones show once, and a
  // short version alone is shown as it is.
  if (!about.short_version.empty() && about.short_version != version) {
    version = version.empty() ? about.short_version : version + " (" + about.short_version + ")";
  }
  set(version, gtk_about_dialog_set_version);
  set(about.comments, gtk_about_dialog_set_comments);
  set(about.copyright, gtk_about_dialog_set_copyright);
  set(about.license, gtk_about_dialog_set_license);
  if (!about.license.empty()) gtk_about_dialog_set_wrap_license(dialog, TRUE);
  set(about.website, gtk_about_dialog_set_website);
  set(about.website_label, gtk_about_dialog_set_website_label);
  if (!about.authors.empty()) {
    std::vector<const gchar*> authors;
    for (const auto& author : about.authors) authors.push_back(author.c_str());
    // GTK reads the array up to a null pointer.
    authors.push_back(nullptr);
    gtk_about_dialog_set_authors(dialog, authors.data());
  }
  if (!about.credits.empty()) {
    // One credit per line of the text. GTK copies the lines, so they are freed right away.
    gchar** lines = g_strsplit(about.credits.c_str(), "\n", -1);
    gtk_about_dialog_add_credit_section(dialog, "Credits", const_cast<const gchar**>(lines));
    g_strfreev(lines);
  }
  if (about.icon && !about.icon->theme_name.empty()) {
    gtk_about_dialog_set_logo_icon_name(dialog, about.icon->theme_name.c_str());
  } else if (about.icon) {
    if (GdkPixbuf* logo = pixbuf_of(*about.icon, 0)) {
      gtk_about_dialog_set_logo(dialog, logo);
      // The dialog holds its own reference to the logo.
      g_object_unref(logo);
    }
  }
  gtk_window_set_transient_for(GTK_WINDOW(dialog), window_);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  // Closing the dialog emits "response" with the dialog as first argument, which is the one
  // gtk_widget_destroy takes.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(GTK_WIDGET(dialog));
}

}  // namespace quillmar::platform::gtk
