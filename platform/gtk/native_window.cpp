#include "platform/gtk/native_window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "platform/gtk/backend_scripts.h"
#include "platform/gtk/desktop_theme.h"
#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/memory_return.h"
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

// At most one position report per display frame.
constexpr gint64 kPositionReportUs = 16'000;

// The script world of the message relay (scripts/message_relay.js).
constexpr const char* kBridgeWorld = "quillmar-bridge";

}  // namespace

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

Result<void> NativeWindow::attach_webview(WebKitWebContext* context, const WebViewSpec& desc) {
  content_ = webkit_user_content_manager_new();
  std::vector<std::string> blocked;
  for (const auto& prefix : desc.scriptless_url_prefixes) blocked.push_back(prefix + "*");
  std::vector<const char*> block_list;
  for (const auto& pattern : blocked) block_list.push_back(pattern.c_str());
  block_list.push_back(nullptr);
  // The message handler lives in the bridge's own script world, where only the relay runs, in
  // the top-level document: page scripts of other frames cannot post as that document. Pages
  // without the start-up scripts get no relay either.
  WebKitUserScript* relay = webkit_user_script_new_for_world(
      std::string(script::message_relay).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, block_list.data());
  webkit_user_content_manager_add_script(content_, relay);
  webkit_user_script_unref(relay);
  for (const auto& source : desc.startup_scripts) {
    WebKitUserScript* script = webkit_user_script_new(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, block_list.data());
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
  }
  if (!webkit_user_content_manager_register_script_message_handler_in_world(content_, "ipc",
                                                                            kBridgeWorld)) {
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
  connect_page_watch();
  platform_.routes_[webview_] = &handlers_;

  // The window holds a box: the menu bar (shown once a page sets one) above the web view.
  menus_->attach(webview_);
  webkit_web_view_load_uri(webview_, desc.url.c_str());
  gtk_widget_show_all(window_);
  return {};
}

namespace {

// A failed load in plain terms, from the engine's error.
LoadFailureKind failure_kind(const GError* error) {
  if (error->domain == G_RESOLVER_ERROR) return LoadFailureKind::HostNotFound;
  if (error->domain == G_TLS_ERROR) return LoadFailureKind::Tls;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
        return LoadFailureKind::ConnectionRefused;
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_HOST_NOT_FOUND:
        return LoadFailureKind::Unreachable;
      case G_IO_ERROR_TIMED_OUT:
        return LoadFailureKind::TimedOut;
      default:
        break;
    }
  }
  return LoadFailureKind::Other;
}

// Loads that stopped because something else was wanted: a newer navigation, the launcher's own
// choice (a response it refused), or a download.
bool is_cancellation(const GError* error) {
  return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
         g_error_matches(error, WEBKIT_POLICY_ERROR,
                         WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
         g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION);
}

std::string tls_failure_text(GTlsCertificateFlags errors) {
  std::string text = "the server's certificate";
  if (errors & G_TLS_CERTIFICATE_UNKNOWN_CA)
    text += " is not signed by a trusted authority";
  else if (errors & G_TLS_CERTIFICATE_BAD_IDENTITY)
    text += " is for another site";
  else if (errors & G_TLS_CERTIFICATE_EXPIRED)
    text += " has expired";
  else if (errors & G_TLS_CERTIFICATE_NOT_ACTIVATED)
    text += " is not valid yet";
  else if (errors & G_TLS_CERTIFICATE_REVOKED)
    text += " has been revoked";
  else if (errors & G_TLS_CERTIFICATE_INSECURE)
    text += " uses an insecure algorithm";
  else
    text += " could not be verified";
  return text;
}

}  // namespace

void NativeWindow::connect_page_watch() {
  g_signal_connect(webview_, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect(webview_, "load-failed-with-tls-errors", G_CALLBACK(on_tls_failed), this);
  g_signal_connect(webview_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(webview_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(webview_, "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed),
                   this);
}

void NativeWindow::report_load_failure(LoadFailure failure) {
  if (handlers_.on_load_failed) handlers_.on_load_failed(std::move(failure));
}

gboolean NativeWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                      gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  const std::string url = uri ? uri : "";
  if (is_cancellation(error)) return TRUE;
  // Already reported, with the certificate's own reason.
  if (!w->tls_failed_uri_.empty() && w->tls_failed_uri_ == url) {
    w->tls_failed_uri_.clear();
    return TRUE;
  }
  w->report_load_failure({failure_kind(error), url, error->message, 0});
  return TRUE;  // the core shows its own page: not the engine's
}

gboolean NativeWindow::on_tls_failed(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                     GTlsCertificateFlags errors, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  // Never an exception for the certificate: the load fails, whatever the player would choose.
  w->tls_failed_uri_ = uri ? uri : "";
  w->report_load_failure({LoadFailureKind::Tls, w->tls_failed_uri_, tls_failure_text(errors), 0});
  return TRUE;
}

gboolean NativeWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!compat::is_top_document_response(response_decision)) return FALSE;
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
  const guint status = webkit_uri_response_get_status_code(response);
  if (status < 500 || status > 599) return FALSE;
  // A server error page is not the game: the core shows its own page instead.
  auto* w = static_cast<NativeWindow*>(self);
  const char* uri = webkit_uri_response_get_uri(response);
  webkit_policy_decision_ignore(decision);
  w->report_load_failure({LoadFailureKind::ServerError, uri ? uri : "",
                          "the server answered with HTTP status " + std::to_string(status),
                          static_cast<int>(status)});
  return TRUE;
}

void NativeWindow::on_web_process_terminated(WebKitWebView*,
                                             WebKitWebProcessTerminationReason reason,
                                             gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  if (!w->handlers_.on_web_process_gone) return;
  WebProcessEnd why = WebProcessEnd::Crashed;
  if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) why = WebProcessEnd::OutOfMemory;
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) why = WebProcessEnd::Ended;
  w->handlers_.on_web_process_gone(why);
}

void NativeWindow::on_responsive_changed(WebKitWebView* view, GParamSpec*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  if (w->handlers_.on_responsiveness)
    w->handlers_.on_responsiveness(webkit_web_view_get_is_web_process_responsive(view));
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
  w->window_manager_answered(w->shown_inner_size());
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

void NativeWindow::raise(WindowEvent event) {
  if (handlers_.on_window_event) handlers_.on_window_event(std::move(event));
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

void NativeWindow::on_active(GObject*, GParamSpec*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  w->raise(FocusChanged{w->is_focused()});
}

void NativeWindow::on_scale(GObject*, GParamSpec*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  w->raise(ScaleChanged{w->scale_factor(), w->shown_inner_size()});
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
  // The relay sends {url, message}: the URL of the document that posted, which may already be
  // gone (the web view's own address moves on as soon as a new load starts).
  JSCValue* value = compat::script_message_value(result);
  auto text = [value](const char* name) {
    std::string out;
    if (!jsc_value_is_object(value)) return out;
    JSCValue* member = jsc_value_object_get_property(value, name);
    if (jsc_value_is_string(member)) {
      gchar* chars = jsc_value_to_string(member);
      out = chars ? chars : "";
      g_free(chars);
    }
    g_object_unref(member);
    return out;
  };
  w->handlers_.on_message(text("message"), text("url"));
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

std::string NativeWindow::webview_url() const {
  const char* uri = webview_ ? webkit_web_view_get_uri(webview_) : nullptr;
  return uri ? uri : "";
}

Result<void> NativeWindow::evaluate_script(std::string script) {
  if (!webview_) return make_error("the web view is gone");
  note_traffic(script.size());
  webkit_web_view_evaluate_javascript(webview_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
  return {};
}

void NativeWindow::after_page_scripts(std::function<void(bool)> then) {
  gtk::after_page_scripts(webview_, std::move(then));
}

void NativeWindow::page_confirms(std::string expression, std::function<void(bool)> then) {
  gtk::page_confirms(webview_, expression, std::move(then));
}

void NativeWindow::load_url(const std::string& url) {
  if (webview_) webkit_web_view_load_uri(webview_, url.c_str());
}

void NativeWindow::terminate_web_process() {
  if (webview_) webkit_web_view_terminate_web_process(webview_);
}

}  // namespace quillmar::platform::gtk
