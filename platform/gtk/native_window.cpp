#include "platform/gtk/native_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/gtk/desktop_theme.h"
#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/page_answer.h"
#include "platform/gtk/webkit_compat.h"

namespace quillmar::platform::gtk {
namespace {

int32_t to_physical(int logical, int scale) {
  return static_cast<int32_t>(int64_t{logical} * scale);
}
uint32_t to_physical_size(int logical, int scale) {
  return logical <= 0 ? 0u : static_cast<uint32_t>(int64_t{logical} * scale);
}
int to_logical(int64_t physical, int scale) {
  return static_cast<int>(physical / (scale > 0 ? scale : 1));
}
uint32_t grow(uint32_t base, int64_t by) {
  const int64_t v = int64_t{base} + by;
  return v <= 0 ? 0u : static_cast<uint32_t>(std::min<int64_t>(v, UINT32_MAX));
}

// How long a request may wait for the window manager's confirmation.
constexpr guint kSettleMs = 1000;

}  // namespace

NativeWindow::NativeWindow(GtkPlatform& platform, const WindowSpec& desc, WebViewHandlers handlers)
    : platform_(platform),
      label_(desc.label),
      handlers_(std::move(handlers)),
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
    requested_fullscreen_ = true;  // until the window manager's state event
    expect_settled();
    gtk_window_fullscreen(win);
  }
}

NativeWindow::~NativeWindow() {
  platform_.desktop_theme().unsubscribe(theme_subscription_);
  file_drop_.reset();
  if (settle_timeout_) g_source_remove(settle_timeout_);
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

Result<void> NativeWindow::attach_webview(WebKitWebContext* context, const WebViewSpec& desc) {
  content_ = webkit_user_content_manager_new();
  for (const auto& source : desc.startup_scripts) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
  }
  if (!webkit_user_content_manager_register_script_message_handler(content_, "ipc")) {
    return make_error("failed to create webview: cannot register the message handler");
  }
  g_signal_connect(content_, "script-message-received::ipc", G_CALLBACK(on_script_message), this);

  WebKitSettings* settings =
      webkit_settings_new_with_settings("enable-developer-extras", FALSE, "enable-javascript", TRUE,
                                        "javascript-can-open-windows-automatically", FALSE,
                                        "enable-back-forward-navigation-gestures", FALSE, nullptr);
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  webview_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                          "user-content-manager", content_, "settings", settings,
                                          "website-policies", policies, nullptr));
  g_object_unref(settings);
  g_object_unref(policies);

  // New windows are refused: the `create` signal answers no web view.
  g_signal_connect(webview_, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                     return nullptr;
                   }),
                   nullptr);
  // A page's window.close() removes only the web view; the window stays.
  g_signal_connect(webview_, "close", G_CALLBACK(+[](WebKitWebView* view, gpointer) {
                     gtk_widget_destroy(GTK_WIDGET(view));
                   }),
                   nullptr);
  // No zoom by keys, wheel or pinch: the engine may change the level; put it back.
  g_signal_connect(webview_, "notify::zoom-level",
                   G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer) {
                     if (webkit_web_view_get_zoom_level(view) != 1.0)
                       webkit_web_view_set_zoom_level(view, 1.0);
                   }),
                   nullptr);
  g_signal_connect(webview_, "scroll-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventScroll* event, gpointer) -> gboolean {
                     return (event->state & GDK_CONTROL_MASK) ? TRUE : FALSE;
                   }),
                   nullptr);
  g_signal_connect(webview_, "destroy", G_CALLBACK(on_webview_destroy), this);
  g_signal_connect(webview_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  if (drag_drop_) {
    file_drop_ = std::make_unique<FileDrop>(GTK_WIDGET(webview_),
                                            [this](Drag drag) { raise(std::move(drag)); });
  }
  g_signal_connect(webview_, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     auto* w = static_cast<NativeWindow*>(self);
                     if (event == WEBKIT_LOAD_COMMITTED && w->handlers_.on_page_load) {
                       w->handlers_.on_page_load();
                     }
                   }),
                   this);
  platform_.routes_[webview_] = &handlers_;

  // The window holds a box: the menu bar (shown once a page sets one) above the web view.
  menus_->attach(webview_);
  webkit_web_view_load_uri(webview_, desc.url.c_str());
  gtk_widget_show_all(window_);
  return {};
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

gboolean NativeWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  w->state_ = event->new_window_state;
  const bool fullscreen = w->state_ & GDK_WINDOW_STATE_FULLSCREEN;
  const bool maximized = w->state_ & GDK_WINDOW_STATE_MAXIMIZED;
  if (w->requested_fullscreen_ == fullscreen) w->requested_fullscreen_.reset();
  if (!fullscreen && w->restore_pending_ && w->restore_) {
    w->restore_pending_ = false;
    const Rect placement = *std::exchange(w->restore_, std::nullopt);
    w->set_inner_size(placement.size);
    w->set_outer_position(placement.position);
  }
  if (w->requested_maximized_ == maximized) w->requested_maximized_.reset();
  return FALSE;
}

gboolean NativeWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  const int s = w->scale();
  if (w->requested_inner_size_ &&
      *w->requested_inner_size_ ==
          PhysicalSize{to_physical_size(event->width, s), to_physical_size(event->height, s)}) {
    w->requested_inner_size_.reset();
  }
  if (w->requested_position_ && *w->requested_position_ == w->shown_frame().position) {
    w->requested_position_.reset();
  }
  w->report_geometry({to_physical_size(event->width, s), to_physical_size(event->height, s)});
  return FALSE;
}

void NativeWindow::raise(WindowEvent event) {
  if (handlers_.on_window_event) handlers_.on_window_event(std::move(event));
}

void NativeWindow::report_geometry(PhysicalSize inner) {
  if (reported_size_ != inner) {
    reported_size_ = inner;
    raise(Resized{inner});
  }
  const PhysicalPosition position = shown_frame().position;
  if (reported_position_ != position) {
    reported_position_ = position;
    raise(Moved{position});
  }
}

void NativeWindow::on_active(GObject*, GParamSpec*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  w->raise(FocusChanged{w->is_focused()});
}

void NativeWindow::on_scale(GObject*, GParamSpec*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  w->raise(ScaleChanged{w->scale_factor(), w->shown_inner_size()});
}

void NativeWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                             gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  if (w->handlers_.on_page_gone) w->handlers_.on_page_gone();
}

gboolean NativeWindow::on_settle_timeout(gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  w->settle_timeout_ = 0;
  w->forget_requests();
  return G_SOURCE_REMOVE;
}

void NativeWindow::expect_settled() {
  if (settle_timeout_) g_source_remove(settle_timeout_);
  settle_timeout_ = g_timeout_add(kSettleMs, on_settle_timeout, this);
}

void NativeWindow::forget_requests() {
  requested_inner_size_.reset();
  requested_position_.reset();
  requested_fullscreen_.reset();
  requested_maximized_.reset();
}

void NativeWindow::on_webview_destroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  w->file_drop_.reset();
  w->platform_.routes_.erase(w->webview_);
  g_signal_handlers_disconnect_by_data(w->webview_, w);
  w->webview_ = nullptr;
  w->menus_->webview_gone();
  if (w->handlers_.on_webview_destroyed) w->handlers_.on_webview_destroyed();
}

void NativeWindow::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                     gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  if (!w->webview_ || !w->handlers_.on_message) return;
  w->handlers_.on_message(compat::script_message_text(result), w->webview_url());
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

PhysicalPosition NativeWindow::outer_position() const {
  return requested_position_ ? *requested_position_ : shown_frame().position;
}

PhysicalSize NativeWindow::inner_size() const {
  return requested_inner_size_ ? *requested_inner_size_ : shown_inner_size();
}

PhysicalSize NativeWindow::outer_size() const {
  const Rect frame = shown_frame();
  if (!requested_inner_size_) return frame.size;
  // The requested client area inside the frame the window has now.
  const PhysicalSize inner = shown_inner_size();
  return {grow(requested_inner_size_->width, int64_t{frame.size.width} - inner.width),
          grow(requested_inner_size_->height, int64_t{frame.size.height} - inner.height)};
}

std::optional<Rect> NativeWindow::visible_frame_bounds() const {
  // Under X11 the frame extents that the window manager reports are the visible frame: there
  // is no invisible resize border to take away.
  if (!is_decorated()) return std::nullopt;
  return Rect{outer_position(), outer_size()};
}

bool NativeWindow::is_fullscreen() const {
  return requested_fullscreen_.value_or(state_ & GDK_WINDOW_STATE_FULLSCREEN);
}
bool NativeWindow::is_maximized() const {
  return requested_maximized_.value_or(state_ & GDK_WINDOW_STATE_MAXIMIZED);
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

// A change of state through the window manager, which places the window itself: earlier size
// and position requests are void. The window manager also keeps the placement from before full
// screen or maximised and gives it back afterwards. The call goes out even when the state
// seems unchanged, as what we know of it may be stale.
void NativeWindow::set_fullscreen(bool on) {
  if (!window_) return;
  // Window managers differ in what they give back after full screen (openbox puts the window at
  // the corner), so the placement is kept here and put back once full screen has ended.
  if (on && !is_fullscreen()) restore_ = Rect{outer_position(), inner_size()};
  if (on != is_fullscreen()) {
    forget_requests();
    requested_fullscreen_ = on;
    expect_settled();
  }
  auto* win = GTK_WINDOW(window_);
  if (!on) {
    gtk_window_unfullscreen(win);
    if (restore_) {
      restore_pending_ = true;
      // Until the window manager has ended full screen, report the placement it will get.
      requested_position_ = restore_->position;
      requested_inner_size_ = restore_->size;
    }
    return;
  }
  // On the display that holds the window (GDK numbers displays in enumeration order).
  auto monitors = platform_.monitors();
  std::optional<size_t> index;
  if (monitors) index = nearest_monitor(*monitors, Rect{outer_position(), outer_size()});
  if (index) {
    gtk_window_fullscreen_on_monitor(win, gtk_widget_get_screen(window_), static_cast<int>(*index));
  } else {
    gtk_window_fullscreen(win);
  }
}

void NativeWindow::set_maximized(bool on) {
  if (!window_) return;
  if (on != is_maximized()) {
    forget_requests();
    requested_maximized_ = on;
    expect_settled();
  }
  if (on) {
    gtk_window_maximize(GTK_WINDOW(window_));
  } else {
    gtk_window_unmaximize(GTK_WINDOW(window_));
  }
}

void NativeWindow::set_inner_size(PhysicalSize size) {
  if (!window_) return;
  const int s = scale();
  const int width = std::max(1, to_logical(size.width, s));
  const int height = std::max(1, to_logical(size.height, s));
  const PhysicalSize applied{to_physical_size(width, s), to_physical_size(height, s)};
  // Only a change brings a confirmation from the window manager.
  if (applied != inner_size()) {
    requested_inner_size_ = applied;
    expect_settled();
  }
  gtk_window_resize(GTK_WINDOW(window_), width, height);
}

void NativeWindow::set_outer_position(PhysicalPosition position) {
  if (!window_) return;
  const int s = scale();
  const PhysicalPosition applied{to_physical(to_logical(position.x, s), s),
                                 to_physical(to_logical(position.y, s), s)};
  if (applied != outer_position()) {
    requested_position_ = applied;
    expect_settled();
  }
  // The default gravity places the frame's top-left corner at the given point.
  gtk_window_move(GTK_WINDOW(window_), to_logical(position.x, s), to_logical(position.y, s));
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

Result<Rect> NativeWindow::webview_bounds() const {
  if (!webview_ || !window_) return make_error("the web view is gone");
  // Measured from the toplevel's own origin, which is the client area's (inner_position): what
  // the window holds above the web view, a menu bar, shows in the offset.
  auto* view = GTK_WIDGET(webview_);
  int x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(view, window_, 0, 0, &x, &y)) {
    return make_error("the web view is not shown in its window");
  }
  const int s = scale();
  return Rect{{to_physical(x, s), to_physical(y, s)},
              {to_physical_size(gtk_widget_get_allocated_width(view), s),
               to_physical_size(gtk_widget_get_allocated_height(view), s)}};
}

std::string NativeWindow::webview_url() const {
  const char* uri = webview_ ? webkit_web_view_get_uri(webview_) : nullptr;
  return uri ? uri : "";
}

Result<void> NativeWindow::evaluate_script(std::string script) {
  if (!webview_) return make_error("the web view is gone");
  webkit_web_view_evaluate_javascript(webview_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
  return {};
}

void NativeWindow::after_page_scripts(std::function<void(bool)> then) {
  gtk::after_page_scripts(webview_, std::move(then));
}

void NativeWindow::load_url(const std::string& url) {
  if (webview_) webkit_web_view_load_uri(webview_, url.c_str());
}

}  // namespace quillmar::platform::gtk
