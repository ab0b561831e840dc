#include "platform/gtk/idle_inhibitor.h"

namespace quillmar::platform::gtk {
namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

}  // namespace

IdleInhibitor::~IdleInhibitor() {
  if (pending_) {
    // Its answer finds the call cancelled and touches nothing; a cookie the desktop gave
    // meanwhile is let go of when this process leaves the bus.
    g_cancellable_cancel(pending_);
    g_object_unref(pending_);
  }
  if (cookie_) send_uninhibit();
  if (bus_) {
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }
}

void IdleInhibitor::hold(bool on) {
  wanted_ = on;
  if (!on) {
    if (cookie_) send_uninhibit();
    return;
  }
  if (cookie_ || pending_) return;
  if (!bus_) {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus_) return;  // no session bus: no desktop to keep awake
  }
  pending_ = g_cancellable_new();
  g_dbus_connection_call(bus_, kName, kPath, kName, "Inhibit",
                         g_variant_new("(ss)", "Quillmar", "Playing a game"), G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, pending_, on_inhibited, this);
}

void IdleInhibitor::on_inhibited(GObject* source, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);
    return;  // the inhibitor is gone
  }
  auto* inhibitor = static_cast<IdleInhibitor*>(self);
  g_clear_object(&inhibitor->pending_);
  if (!reply) {
    g_clear_error(&error);  // no screensaver service: nothing to hold
    return;
  }
  guint32 cookie = 0;
  g_variant_get(reply, "(u)", &cookie);
  g_variant_unref(reply);
  inhibitor->cookie_ = cookie;
  // Let go of at once if that was asked for while the request was on its way; asked again for
  // it, hold anew.
  if (!inhibitor->wanted_) inhibitor->send_uninhibit();
}

void IdleInhibitor::send_uninhibit() {
  g_dbus_connection_call(bus_, kName, kPath, kName, "UnInhibit", g_variant_new("(u)", *cookie_),
                         nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
  cookie_.reset();
}

}  // namespace quillmar::platform::gtk
