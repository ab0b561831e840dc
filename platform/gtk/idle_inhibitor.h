// The desktop's idle inhibitor through org.freedesktop.ScreenSaver on the session bus: Inhibit
// answers a cookie that UnInhibit hands back. That interface is what desktops offer an
// unsandboxed program (KDE Plasma, Xfce, LXQt, Cinnamon, MATE, and GNOME through its settings
// daemon); the desktop portal's Inhibit would also need a running portal and a window handle.
// A desktop without the service leaves the request unanswered: nothing is held.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <optional>

namespace quillmar::platform::gtk {

class IdleInhibitor {
 public:
  IdleInhibitor() = default;
  // Lets go of what is held, and sees that the request has left before the process ends.
  ~IdleInhibitor();
  IdleInhibitor(const IdleInhibitor&) = delete;
  IdleInhibitor& operator=(const IdleInhibitor&) = delete;

  // On the main thread.
  void hold(bool on);

 private:
  static void on_inhibited(GObject* source, GAsyncResult* result, gpointer self);
  void send_uninhibit();

  GDBusConnection* bus_ = nullptr;   // owned reference, once first needed
  GCancellable* pending_ = nullptr;  // owned; an Inhibit waiting for its cookie
  std::optional<uint32_t> cookie_;   // what the desktop holds for us
  bool wanted_ = false;
};

}  // namespace quillmar::platform::gtk
