// The window itself: building it, its native signals, the facts it answers, and closing,
// destroying and presenting it. Its geometry requests are in window_geometry_requests.cpp, the
// web view it holds in webview_host.cpp.
#include "platform/gtk/native_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "platform/gtk/desktop_theme.h"
#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/logical_pixels.h"

namespace quillmar::platform::gtk {

NativeWindow::NativeWindow(GtkPlatform& platform, const WindowSpec& desc, WebViewHandlers handlers)
    : platform_(platform),
      label_(desc.label),
      handlers_(std::move(handlers)),
      deadline_(platform.loop(), requests_),
      maximizable_(desc.maximizable),
      minimizable_(desc.minimizable),
      drag_drop_(desc.drag_drop) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* win = GTK_WINDOW(window_);
  gtk_window_set_title(win, desc.title.c_str());
  gtk_window_set_default_size(win, static_cast<int>(std::lround(desc.width)),
                              static_cast<int>(std::lround(desc.height)));
  gtk_window_set_resizable(win, desc.resizable);
  gtk_window_set_decorated(win, desc.decorations);
  gtk_window_set_deletable(win, desc.closable);
  gtk_window_set_focus_on_map(win, desc.focus);
  if (!desc.icon_rgba.empty()) {
    // The pixels are constant data of the executable: referenced, not copied.
    GdkPixbuf* icon = gdk_pixbuf_new_from_data(
        reinterpret_cast<const guchar*>(desc.icon_rgba.data()), GDK_COLORSPACE_RGB, TRUE, 8,
        static_cast<int>(desc.icon_width), static_cast<int>(desc.icon_height),
        static_cast<int>(desc.icon_width * 4), nullptr, nullptr);
    gtk_window_set_icon(win, icon);
    g_object_unref(icon);
  }
  menus_ = std::make_unique<GtkWindowMenus>(win, [this](uint64_t serial) {
    if (handlers_.on_menu_item) handlers_.on_menu_item(serial);
  });
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_window_destroy), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(on_active), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(on_scale), this);
  theme_subscription_ =
      platform_.desktop_theme().subscribe([this](Theme theme) { raise(ThemeChanged{theme}); });
  if (desc.fullscreen) {
    // Out of full screen it has its configured size, where the window manager puts it.
    const double s = scale();
    requests_.open_fullscreen({static_cast<uint32_t>(std::lround(desc.width * s)),
                               static_cast<uint32_t>(std::lround(desc.height * s))},
                              platform_.loop().now());
    deadline_.watch();
  }
}

NativeWindow::~NativeWindow() {
  platform_.desktop_theme().unsubscribe(theme_subscription_);
  file_drop_.reset();
  // Its dialogs go before the window they belong to.
  if (webview_) platform_.download_routes_.erase(webview_);
  downloads_.reset();
  if (position_report_) g_source_remove(position_report_);
  if (content_) {
    g_signal_handlers_disconnect_by_data(content_, this);
    g_object_unref(content_);
  }
  if (webview_) {
    g_signal_handlers_disconnect_by_data(webview_, this);
    platform_.routes_.erase(webview_);
  }
  menus_->window_gone();
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
}

gboolean NativeWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  if (w->handlers_.on_close_requested) {
    w->handlers_.on_close_requested();
    return TRUE;  // the core decides whether the window goes
  }
  return FALSE;
}

void NativeWindow::on_window_destroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  g_signal_handlers_disconnect_by_data(w->window_, w);
  w->menus_->window_gone();
  w->window_ = nullptr;
  if (w->handlers_.on_destroyed) w->handlers_.on_destroyed();
}

void NativeWindow::raise(WindowEvent event) {
  if (handlers_.on_window_event) handlers_.on_window_event(std::move(event));
}

void NativeWindow::on_active(GObject*, GParamSpec*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  w->raise(FocusChanged{w->is_focused()});
}

void NativeWindow::on_scale(GObject*, GParamSpec*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  w->raise(ScaleChanged{w->scale_factor(), w->shown_inner_size()});
}

GdkWindow* NativeWindow::gdk_window() const {
  return window_ ? gtk_widget_get_window(window_) : nullptr;
}

int NativeWindow::scale() const {
  return window_ ? std::max(1, gtk_widget_get_scale_factor(window_)) : 1;
}

double NativeWindow::scale_factor() const {
  return scale();
}

PhysicalPosition NativeWindow::inner_position() const {
  // The client area keeps its offset inside the frame.
  int x = 0, y = 0;
  if (GdkWindow* g = gdk_window()) gdk_window_get_origin(g, &x, &y);
  const int s = scale();
  const Rect frame = shown_frame();
  const PhysicalPosition outer = outer_position();
  return {static_cast<int32_t>(outer.x + (int64_t{to_physical(x, s)} - frame.position.x)),
          static_cast<int32_t>(outer.y + (int64_t{to_physical(y, s)} - frame.position.y))};
}

// The facts answer what the window system shows: what the window manager last confirmed.
PhysicalPosition NativeWindow::outer_position() const {
  return shown_frame().position;
}

PhysicalSize NativeWindow::inner_size() const {
  return shown_inner_size();
}

PhysicalSize NativeWindow::outer_size() const {
  return shown_frame().size;
}

std::optional<Rect> NativeWindow::visible_frame_bounds() const {
  // Under X11 the frame extents that the window manager reports are the visible frame: there
  // is no invisible resize border to take away.
  if (!is_decorated()) return std::nullopt;
  return shown_frame();
}

bool NativeWindow::is_fullscreen() const {
  return state_ & GDK_WINDOW_STATE_FULLSCREEN;
}
bool NativeWindow::is_maximized() const {
  return state_ & GDK_WINDOW_STATE_MAXIMIZED;
}
bool NativeWindow::is_focused() const {
  return window_ && gtk_window_is_active(GTK_WINDOW(window_));
}
bool NativeWindow::is_decorated() const {
  return window_ && gtk_window_get_decorated(GTK_WINDOW(window_)) && !is_fullscreen();
}
bool NativeWindow::is_resizable() const {
  return window_ && gtk_window_get_resizable(GTK_WINDOW(window_));
}
bool NativeWindow::is_closable() const {
  return window_ && gtk_window_get_deletable(GTK_WINDOW(window_));
}
bool NativeWindow::is_visible() const {
  return window_ && gtk_widget_get_visible(window_);
}
bool NativeWindow::is_enabled() const {
  return window_ && gtk_widget_get_sensitive(window_);
}

std::string NativeWindow::title() const {
  const char* t = window_ ? gtk_window_get_title(GTK_WINDOW(window_)) : nullptr;
  return t ? t : "";
}

Theme NativeWindow::theme() const {
  return platform_.desktop_theme().current();
}

void NativeWindow::request_close() {
  if (!window_) return;
  if (gtk_widget_get_realized(window_)) {
    gtk_window_close(GTK_WINDOW(window_));  // a delete event, as from the close button
  } else if (handlers_.on_close_requested) {
    handlers_.on_close_requested();
  } else {
    destroy();
  }
}

void NativeWindow::destroy() {
  if (window_) gtk_widget_destroy(window_);
}

void NativeWindow::present() {
  if (!window_) return;
  // A request from another process carries no user timestamp; the X server's time tells the
  // window manager that the request is recent, so that it is not taken as focus stealing.
  guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
  GdkWindow* g = gdk_window();
  if (g && GDK_IS_X11_WINDOW(g)) time = gdk_x11_get_server_time(g);
#endif
  gtk_window_present_with_time(GTK_WINDOW(window_), time);
}

}  // namespace quillmar::platform::gtk
