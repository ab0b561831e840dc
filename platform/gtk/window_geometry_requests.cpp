// The window's geometry: the link that hands the request queue's requests
// (platform/window_requests.h) to GTK, what the window manager answers in configure and state
// events, and the size and position reports that follow.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/logical_pixels.h"
#include "platform/gtk/native_window.h"

namespace quillmar::platform::gtk {
namespace {

// At most one position report per display frame.
constexpr gint64 kPositionReportUs = 16'000;

}  // namespace

gboolean NativeWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  const auto shown_bits = GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_ICONIFIED;
  const bool changed = (w->state_ ^ event->new_window_state) & shown_bits;
  w->state_ = event->new_window_state;
  w->window_manager_answered(w->shown_inner_size());
  if (changed) w->raise(ShownStateChanged{w->is_fullscreen(), w->is_minimized()});
  return FALSE;
}

gboolean NativeWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  const int s = w->scale();
  const PhysicalSize inner{to_physical_size(event->width, s), to_physical_size(event->height, s)};
  w->window_manager_answered(inner);
  w->report_size(inner);
  w->queue_position_report();
  return FALSE;
}

WindowRequests::Shown NativeWindow::shown(PhysicalSize inner) const {
  return {shown_frame(), inner, (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0,
          (state_ & GDK_WINDOW_STATE_MAXIMIZED) != 0};
}

void NativeWindow::window_manager_answered(PhysicalSize inner) {
  requests_.shown(shown(inner), platform_.loop().now());
  deadline_.watch();
}

PhysicalSize NativeWindow::RequestLink::resize(PhysicalSize inner) {
  if (!w_.window_) return inner;
  const int s = w_.scale();
  const int width = std::max(1, to_logical(inner.width, s));
  const int height = std::max(1, to_logical(inner.height, s));
  gtk_window_resize(GTK_WINDOW(w_.window_), width, height);
  return {to_physical_size(width, s), to_physical_size(height, s)};
}

PhysicalPosition NativeWindow::RequestLink::move(PhysicalPosition frame_origin) {
  if (!w_.window_) return frame_origin;
  const int s = w_.scale();
  const int x = to_logical(frame_origin.x, s);
  const int y = to_logical(frame_origin.y, s);
  // The default gravity places the frame's top-left corner at the given point.
  gtk_window_move(GTK_WINDOW(w_.window_), x, y);
  return {to_physical(x, s), to_physical(y, s)};
}

void NativeWindow::RequestLink::set_fullscreen(bool on, const Rect& frame) {
  if (!w_.window_) return;
  auto* win = GTK_WINDOW(w_.window_);
  if (!on) return gtk_window_unfullscreen(win);
  // On the display that holds the window (GDK numbers displays in enumeration order); a window
  // not shown yet goes where the window manager shows it.
  std::optional<size_t> index;
  if (frame.size.width > 0 && frame.size.height > 0) {
    if (auto monitors = w_.platform_.monitors()) index = nearest_monitor(*monitors, frame);
  }
  if (index) {
    gtk_window_fullscreen_on_monitor(win, gtk_widget_get_screen(w_.window_),
                                     static_cast<int>(*index));
  } else {
    gtk_window_fullscreen(win);
  }
}

void NativeWindow::RequestLink::set_maximized(bool on) {
  if (!w_.window_) return;
  if (on) {
    gtk_window_maximize(GTK_WINDOW(w_.window_));
  } else {
    gtk_window_unmaximize(GTK_WINDOW(w_.window_));
  }
}

void NativeWindow::report_size(PhysicalSize inner) {
  if (reported_size_ == inner) return;
  reported_size_ = inner;
  raise(Resized{inner});
}

// A dragged window sends a configure event for every step, often faster than they are handled.
// Pages hear where the window is at most once a display frame, and always where it ended: a
// report is due at most kPositionReportUs after the last, and waits its turn among the events.
void NativeWindow::queue_position_report() {
  if (position_report_) return;
  const gint64 due = last_position_report_ + kPositionReportUs - g_get_monotonic_time();
  const guint wait_ms = due > 0 ? static_cast<guint>(due / 1000) : 0u;
  position_report_ =
      g_timeout_add_full(G_PRIORITY_DEFAULT, wait_ms, on_position_report, this, nullptr);
}

gboolean NativeWindow::on_position_report(gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  w->position_report_ = 0;
  w->last_position_report_ = g_get_monotonic_time();
  const PhysicalPosition position = w->shown_frame().position;
  if (w->reported_position_ != position) {
    w->reported_position_ = position;
    w->raise(Moved{position});
  }
  return G_SOURCE_REMOVE;
}

Rect NativeWindow::shown_frame() const {
  GdkRectangle r{};
  if (GdkWindow* g = gdk_window()) gdk_window_get_frame_extents(g, &r);
  const int s = scale();
  return {{to_physical(r.x, s), to_physical(r.y, s)},
          {to_physical_size(r.width, s), to_physical_size(r.height, s)}};
}

PhysicalSize NativeWindow::shown_inner_size() const {
  const int s = scale();
  if (GdkWindow* g = gdk_window()) {
    return {to_physical_size(gdk_window_get_width(g), s),
            to_physical_size(gdk_window_get_height(g), s)};
  }
  return {};
}

void NativeWindow::set_fullscreen(bool on) {
  requests_.set_fullscreen(on, platform_.loop().now());
  deadline_.watch();
}

void NativeWindow::set_maximized(bool on) {
  requests_.set_maximized(on, platform_.loop().now());
  deadline_.watch();
}

void NativeWindow::set_inner_size(PhysicalSize size) {
  requests_.set_inner_size(size, platform_.loop().now());
  deadline_.watch();
}

void NativeWindow::set_outer_position(PhysicalPosition position) {
  requests_.set_outer_position(position, platform_.loop().now());
  deadline_.watch();
}

void NativeWindow::place(Placement where) {
  requests_.place(
      [this, where = std::move(where)](const Rect& frame) {
        // The frame out of full screen, which has the window's decorations when it has any.
        const bool decorated = window_ && gtk_window_get_decorated(GTK_WINDOW(window_));
        return where(frame, decorated ? std::optional<Rect>(frame) : std::nullopt);
      },
      platform_.loop().now());
  deadline_.watch();
}

}  // namespace quillmar::platform::gtk
