// The desktop's light or dark preference: the colour scheme that the XDG desktop portal
// publishes (org.freedesktop.appearance color-scheme) when a portal answers and states one, and
// otherwise the GTK theme (its dark preference, or a theme name ending in "-dark").
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "platform/geometry.h"

namespace quillmar::platform::gtk {

class DesktopTheme {
 public:
  // Starts asking the portal (asynchronously) and watching the GTK settings; main thread.
  DesktopTheme();
  ~DesktopTheme();
  DesktopTheme(const DesktopTheme&) = delete;
  DesktopTheme& operator=(const DesktopTheme&) = delete;

  Theme current() const;

  // `changed` is called on the main thread each time current() changes, until unsubscribed.
  uint64_t subscribe(std::function<void(Theme)> changed);
  void unsubscribe(uint64_t token);

 private:
  static void on_proxy(GObject*, GAsyncResult* result, gpointer self);
  // Replies of the portal's ReadOne and of the older Read; neither touches `self` once the
  // call was cancelled (which fails it).
  static void on_read_one(GObject* proxy, GAsyncResult* result, gpointer self);
  static void on_read(GObject* proxy, GAsyncResult* result, gpointer self);
  static void on_portal_signal(GDBusProxy*, gchar* sender, gchar* signal, GVariant* parameters,
                               gpointer self);
  static void on_gtk_setting(GObject*, GParamSpec*, gpointer self);
  // Takes the portal's answer to either; false when there is none (cancelled, no such setting,
  // or, with `unknown_method` set, a portal without the method).
  static bool take_reply(GObject* proxy, GAsyncResult* result, DesktopTheme* self,
                         bool* unknown_method);
  // Takes the portal's color-scheme value (a uint32, possibly wrapped in variants).
  void take_portal_value(GVariant* value);
  void read_portal(const char* method);
  Theme gtk_theme() const;
  void update();

  GCancellable* cancellable_ = nullptr;
  GDBusProxy* portal_ = nullptr;
  // The portal's stated preference; absent when it has none or no portal answers.
  std::optional<Theme> portal_theme_;
  Theme last_ = Theme::Light;
  uint64_t next_token_ = 0;
  std::map<uint64_t, std::function<void(Theme)>> listeners_;
};

}  // namespace quillmar::platform::gtk
