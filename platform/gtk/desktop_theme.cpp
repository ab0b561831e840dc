/*
 * Combines two sources into one theme and tells subscribers when the result flips. The constructor
 * connects to the GTK settings and starts an asynchronous chain: the proxy is created, ReadOne is
 * called, and Read follows if the portal lacks ReadOne. Replies and later SettingChanged signals
 * meet in take_portal_value(), which replaces the stored preference, while GTK changes go straight
 * to update(). There current() is compared with last_, so a change in one source that leaves the
 * result alone reaches no listener.
 */
#include "platform/gtk/desktop_theme.h"

#include <gtk/gtk.h>

#include <cstring>
#include <vector>

namespace quillmar::platform::gtk {
namespace {

constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

}  // namespace

DesktopTheme::DesktopTheme() {
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                     G_CALLBACK(on_gtk_setting), this);
    g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(on_gtk_setting), this);
  }
  // The baseline for update(): a first portal answer that agrees with the GTK theme notifies
  // nobody.
  last_ = gtk_theme();
  cancellable_ = g_cancellable_new();
  g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES, nullptr,
                           "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                           "org.freedesktop.portal.Settings", cancellable_, on_proxy, this);
}

DesktopTheme::~DesktopTheme() {
  // Pending portal calls finish with G_IO_ERROR_CANCELLED and do not touch this object.
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  if (portal_) {
    g_signal_handlers_disconnect_by_data(portal_, this);
    g_object_unref(portal_);
  }
  // The settings object is shared and outlives this one, so handlers left connected would be
  // called with a dangling pointer.
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_signal_handlers_disconnect_by_data(settings, this);
  }
}

Theme DesktopTheme::current() const {
  return portal_theme_.value_or(gtk_theme());
}

uint64_t DesktopTheme::subscribe(std::function<void(Theme)> changed) {
  listeners_.emplace(next_token_, std::move(changed));
  // Tokens start at 0 and are not reused, so a stale one cannot remove a later listener.
  return next_token_++;
}

void DesktopTheme::unsubscribe(uint64_t token) {
  listeners_.erase(token);
}

Theme DesktopTheme::gtk_theme() const {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return Theme::Light;
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name,
               nullptr);
  // Either sign is enough: "Adwaita-dark" gives Dark even when the preference is off. The suffix
  // match is case-sensitive.
  const bool dark = prefer_dark || (name && g_str_has_suffix(name, "-dark"));
  g_free(name);
  return dark ? Theme::Dark : Theme::Light;
}

void DesktopTheme::update() {
  const Theme now = current();
  if (now == last_) return;
  // Stored before the listeners run, so an update() reached from inside one does not announce the
  // same theme again.
  last_ = now;
  // A listener may unsubscribe while being told: tell a copy.
  std::vector<std::function<void(Theme)>> listeners;
  for (const auto& [token, listener] : listeners_) listeners.push_back(listener);
  for (const auto& listener : listeners) listener(now);
}

void DesktopTheme::on_proxy(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, &error);
  if (!proxy) {
    // No session bus or no portal (cancelled, too): the GTK theme decides.
    g_clear_error(&error);
    return;
  }
  // Cast only after the failure return: a cancelled call may arrive when the object is already
  // gone.
  auto* self = static_cast<DesktopTheme*>(data);
  self->portal_ = proxy;
  // Connected before the first read, so a change made while that read is pending is still heard.
  g_signal_connect(proxy, "g-signal", G_CALLBACK(on_portal_signal), self);
  self->read_portal("ReadOne");
}

void DesktopTheme::read_portal(const char* method) {
  const bool read_one = std::strcmp(method, "ReadOne") == 0;
  g_dbus_proxy_call(portal_, method, g_variant_new("(ss)", kNamespace, kKey),
                    G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, read_one ? on_read_one : on_read,
                    this);
}

// Without an answer, the GTK theme decides.
bool DesktopTheme::take_reply(GObject* proxy, GAsyncResult* result, DesktopTheme* self,
                              bool* unknown_method) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(proxy), result, &error);
  if (!reply) {
    *unknown_method = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
    g_clear_error(&error);
    return false;
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  self->take_portal_value(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  return true;
}

void DesktopTheme::on_read_one(GObject* proxy, GAsyncResult* result, gpointer self) {
  auto* theme = static_cast<DesktopTheme*>(self);
  bool unknown_method = false;
  // Portals older than ReadOne only have Read.
  if (!take_reply(proxy, result, theme, &unknown_method) && unknown_method) {
    // Only a missing method leads here; after cancellation the flag stays false and `theme` is not
    // touched.
    theme->read_portal("Read");
  }
}

void DesktopTheme::on_read(GObject* proxy, GAsyncResult* result, gpointer self) {
  bool unknown_method = false;
  take_reply(proxy, result, static_cast<DesktopTheme*>(self), &unknown_method);
}

void DesktopTheme::on_portal_signal(GDBusProxy*, gchar*, gchar* signal, GVariant* parameters,
                                    gpointer self) {
  if (std::strcmp(signal, "SettingChanged") != 0) return;
  const gchar* ns = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // "&s" borrows both strings from `parameters`, while "v" returns a new reference that must be
  // dropped below.
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
  if (std::strcmp(ns, kNamespace) == 0 && std::strcmp(key, kKey) == 0) {
    static_cast<DesktopTheme*>(self)->take_portal_value(value);
  }
  g_variant_unref(value);
}

void DesktopTheme::take_portal_value(GVariant* value) {
  // The loop drops one reference per layer, so it needs its own; the caller's stays valid. A
  // uint32 1 inside one more variant takes one pass and gives Dark.
  g_variant_ref(value);
  while (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(value);
    g_variant_unref(value);
    value = inner;
  }
  // 1: prefer dark, 2: prefer light, 0 (or anything else): no preference.
  std::optional<Theme> theme;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
    const guint32 scheme = g_variant_get_uint32(value);
    if (scheme == 1) theme = Theme::Dark;
    if (scheme == 2) theme = Theme::Light;
  }
  g_variant_unref(value);
  // Assigned even when empty: if the portal goes from 1 to 0 while GTK is light, current() falls
  // back and listeners hear Light.
  portal_theme_ = theme;
  update();
}

void DesktopTheme::on_gtk_setting(GObject*, GParamSpec*, gpointer self) {
  // While the portal states a preference, current() stays the same and this notifies nobody.
  static_cast<DesktopTheme*>(self)->update();
}

}  // namespace quillmar::platform::gtk
