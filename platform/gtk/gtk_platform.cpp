#include "platform/gtk/gtk_platform.h"

#include <cstdio>

#include "platform/gtk/engine_sandbox.h"
#include "platform/gtk/native_window.h"
#include "platform/gtk/scheme_bridge.h"
#include "platform/os_random.h"
#include "platform/posix_system.h"

namespace quillmar::platform::gtk {
namespace {

MonitorInfo monitor_info(GdkMonitor* monitor) {
  int s = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle g{}, w{};
  gdk_monitor_get_geometry(monitor, &g);
  gdk_monitor_get_workarea(monitor, &w);
  auto rect = [s](const GdkRectangle& r) {
    return Rect{{r.x * s, r.y * s},
                {static_cast<uint32_t>(std::max(0, r.width * s)),
                 static_cast<uint32_t>(std::max(0, r.height * s))}};
  };
  MonitorInfo info;
  if (const char* model = gdk_monitor_get_model(monitor)) info.name = model;
  info.bounds = rect(g);
  info.work_area = rect(w);
  info.scale_factor = s;
  return info;
}

}  // namespace

Result<std::unique_ptr<GtkPlatform>> GtkPlatform::create() {
  // X11 first, also on a Wayland desktop (through XWayland): a Wayland client can neither place
  // its window nor learn where it is, so centring, positions and the placement that comes back
  // after full screen would not work there. Without an X server GTK uses Wayland, where the
  // window still opens full screen on the output it is shown on.
  gdk_set_allowed_backends("x11,*");
  if (!gtk_init_check(nullptr, nullptr)) {
    std::string tried;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
      const char* value = g_getenv(name);
      if (!value || !*value) continue;
      tried += (tried.empty() ? "" : ", ") + std::string(name) + "=" + value;
    }
    if (tried.empty())
      return make_error("cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    return make_error("cannot open a display: " + tried + " cannot be reached");
  }
  return std::make_unique<GtkPlatform>(Token{});
}

GtkPlatform::~GtkPlatform() {
  if (context_) g_object_unref(context_);
  if (application_) g_object_unref(application_);
  if (!network_watchers_.empty())
    g_signal_handlers_disconnect_by_data(g_network_monitor_get_default(), this);
}

Result<bool> GtkPlatform::become_primary_instance(const std::string& app_id,
                                                  std::function<void()> on_activate) {
  // The desktop's own mechanism: one name on the session bus per application id. Without a
  // session bus GLib makes every process its own instance; the profile lock then keeps a second
  // one from starting a web engine on the same profile.
  application_ = g_application_new(app_id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  on_activate_ = std::move(on_activate);
  g_signal_connect(application_, "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                     auto* platform = static_cast<GtkPlatform*>(self);
                     if (platform->on_activate_) platform->on_activate_();
                   }),
                   this);
  GError* error = nullptr;
  if (!g_application_register(application_, nullptr, &error)) {
    std::string why = error ? error->message : "unknown error";
    g_clear_error(&error);
    return make_error("failed to register the application instance: " + why);
  }
  if (!g_application_get_is_remote(application_)) return true;
  // Another process is the instance: ask it to show itself, and make sure the request has left
  // before this process ends.
  g_application_activate(application_);
  if (GDBusConnection* bus = g_application_get_dbus_connection(application_))
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  return false;
}

Result<bool> GtkPlatform::lock_profile(const std::string& dir) {
  auto lock = ProfileLock::take(dir);
  if (!lock) return lock.error();
  if (!*lock) return false;
  profile_lock_ = std::move(*lock);
  return true;
}

void GtkPlatform::watch_network(std::function<void()> on_available) {
  // A change while the network is available counts too: a new route (a cable plugged in, a
  // VPN up) may be what the failed load needed.
  if (network_watchers_.empty()) {
    g_signal_connect(
        g_network_monitor_get_default(), "network-changed",
        G_CALLBACK(+[](GNetworkMonitor*, gboolean available, gpointer self) {
          if (!available) return;
          for (const auto& watcher : static_cast<GtkPlatform*>(self)->network_watchers_) watcher();
        }),
        this);
  }
  network_watchers_.push_back(std::move(on_available));
}

bool GtkPlatform::webview_runtime_available() {
  // The engine starts its web process from this file; without it no page can load.
  static const bool available = g_file_test(QUILLMAR_WEBKIT_WEB_PROCESS, G_FILE_TEST_IS_EXECUTABLE);
  return available;
}

void GtkPlatform::show_missing_runtime_dialog() {
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK,
                             "Could not find the WebKitGTK web engine.");
  gtk_window_set_title(GTK_WINDOW(dialog), "Error");
  gtk_message_dialog_format_secondary_markup(
      GTK_MESSAGE_DIALOG(dialog),
      "Make sure it is installed or download it from "
      "<a href=\"https://webkitgtk.org/\">https://webkitgtk.org/</a>\n\n"
      "You may have it installed on another user account, but it is not available for this one.");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

Result<WebKitWebContext*> GtkPlatform::web_context(const WebViewSpec& desc) {
  if (context_) return context_;
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", desc.profile_dir.empty() ? nullptr : desc.profile_dir.c_str(),
      "base-cache-directory", desc.cache_dir.empty() ? nullptr : desc.cache_dir.c_str(), nullptr);
  webkit_website_data_manager_set_tls_errors_policy(data, WEBKIT_TLS_ERRORS_POLICY_FAIL);
  if (!desc.profile_dir.empty()) {
    // The engine keeps cookies in memory unless told where to store them: a player would be
    // logged out at every start.
    const std::string cookies = desc.profile_dir + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // Before the first web process starts, which is the only time the engine reads it.
  if (const EngineSandbox sandbox = probe_engine_sandbox(); sandbox.usable) {
    webkit_web_context_set_sandbox_enabled(context_, TRUE);
  } else {
    std::fprintf(stderr, "quillmar: web content runs without the engine's sandbox: %s\n",
                 sandbox.why_not.c_str());
  }

  if (!desc.trusted_cert_pem.empty()) {
    GError* error = nullptr;
    GTlsCertificate* cert =
        g_tls_certificate_new_from_pem(desc.trusted_cert_pem.c_str(), -1, &error);
    if (!cert) {
      std::string why = error ? error->message : "unknown error";
      g_clear_error(&error);
      return make_error("failed to create webview: the trusted certificate does not parse: " + why);
    }
    webkit_web_context_allow_tls_certificate_for_host(context_, cert,
                                                      desc.trusted_cert_host.c_str());
    g_object_unref(cert);
  }

  std::vector<const char*> languages;
  for (const auto& l : desc.languages) languages.push_back(l.c_str());
  languages.push_back(nullptr);
  webkit_web_context_set_preferred_languages(context_, languages.data());

  g_signal_connect(context_, "download-started", G_CALLBACK(on_download_started), this);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  for (SchemeRoute& route : schemes_) {
    route.platform = this;
    webkit_web_context_register_uri_scheme(context_, route.scheme, on_scheme_request, &route,
                                           nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, route.scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, route.scheme);
  }
  return context_;
}

namespace {

void refuse(WebKitURISchemeRequest* request) {
  GError* error =
      g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no handler for this web view");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

}  // namespace

void GtkPlatform::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  auto& routes = static_cast<GtkPlatform*>(self)->download_routes_;
  auto route = routes.find(webkit_download_get_web_view(download));
  // Nothing is saved that no window's guard watches.
  if (route == routes.end()) {
    webkit_download_cancel(download);
    return;
  }
  route->second->started(download);
}

WebViewHandlers* GtkPlatform::handlers_of(WebKitWebView* view) const {
  auto route = routes_.find(view);
  if (route == routes_.end() || !route->second->on_scheme_request) return nullptr;
  return route->second;
}

void GtkPlatform::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* scheme = static_cast<const SchemeRoute*>(data);
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  WebViewHandlers* handlers = scheme->platform->handlers_of(view);
  if (!handlers) {
    refuse(request);
    return;
  }
  // The core decides from the head whether the body is read at all.
  BodyPlan plan = handlers->on_scheme_request(scheme->scheme, read_scheme_head(request),
                                              make_scheme_responder(request));
  if (!plan.on_body) return;
  // The web view may go while the body is being read: it is looked up again afterwards, and a
  // request of a web view that went is dropped (its responder fails it).
  auto weak_view = std::shared_ptr<GWeakRef>(new GWeakRef, [](GWeakRef* ref) {
    g_weak_ref_clear(ref);
    delete ref;
  });
  g_weak_ref_init(weak_view.get(), view);
  read_scheme_body(request, std::move(plan.budget),
                   [scheme, weak_view, on_body = std::move(plan.on_body)](SchemeRequest read) {
                     auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(weak_view.get()));
                     const bool live = view && scheme->platform->handlers_of(view);
                     if (view) g_object_unref(view);
                     if (live) on_body(std::move(read));
                   });
}

Result<std::unique_ptr<Window>> GtkPlatform::create_window(const WindowSpec& window,
                                                           const WebViewSpec& webview,
                                                           WebViewHandlers handlers) {
  auto context = web_context(webview);
  if (!context) return context.error();
  auto created = std::make_unique<NativeWindow>(*this, window, std::move(handlers));
  if (auto attached = created->attach_webview(*context, webview); !attached)
    return attached.error();
  return std::unique_ptr<Window>(std::move(created));
}

Result<std::vector<MonitorInfo>> GtkPlatform::monitors() const {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return make_error("failed to get monitor");
  std::vector<MonitorInfo> out;
  const int n = gdk_display_get_n_monitors(display);
  for (int i = 0; i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (!monitor) return make_error("failed to get monitor");
    out.push_back(monitor_info(monitor));
  }
  return out;
}

Result<std::optional<MonitorInfo>> GtkPlatform::primary_monitor() const {
  // The primary display is the one holding the desktop origin.
  auto all = monitors();
  if (!all) return all.error();
  if (auto index = monitor_at(*all, 0, 0)) return std::optional<MonitorInfo>((*all)[*index]);
  GdkMonitor* primary = gdk_display_get_primary_monitor(gdk_display_get_default());
  if (primary) return std::optional<MonitorInfo>(monitor_info(primary));
  return std::optional<MonitorInfo>();
}

Result<CursorPosition> GtkPlatform::cursor_position() const {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return make_error("failed to get cursor position");
  int x = 0, y = 0;
  GdkScreen* screen = nullptr;
  gdk_device_get_position(pointer, &screen, &x, &y);
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
  double s = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
  return CursorPosition{x * s, y * s};
}

Result<void> GtkPlatform::random_bytes(std::span<uint8_t> out) {
  return os_random_bytes(out);
}

Result<std::string> GtkPlatform::known_folder(KnownFolder folder) const {
  // Read afresh each time: GLib's own lookups are made once per process.
  return xdg_folder(folder, posix_system());
}

Result<std::string> GtkPlatform::current_dir() const {
  return posix_current_dir();
}

DesktopTheme& GtkPlatform::desktop_theme() {
  if (!theme_) theme_ = std::make_unique<DesktopTheme>();
  return *theme_;
}

std::string GtkPlatform::data_home() const {
  auto folder = known_folder(KnownFolder::Data);
  return folder ? *folder : std::string();
}
std::string GtkPlatform::cache_home() const {
  auto folder = known_folder(KnownFolder::Cache);
  return folder ? *folder : std::string();
}

std::vector<std::string> GtkPlatform::preferred_languages() const {
  // "en_US.UTF-8" becomes "en-US"; "C" and "POSIX" say nothing about the user.
  std::vector<std::string> out;
  for (const gchar* const* l = g_get_language_names(); *l; ++l) {
    std::string name = *l;
    if (name == "C" || name == "POSIX" || name.find('.') != std::string::npos ||
        name.find('@') != std::string::npos) {
      continue;
    }
    for (char& c : name) c = c == '_' ? '-' : c;
    out.push_back(name);
  }
  if (out.empty()) out.push_back("en-US");
  return out;
}

}  // namespace quillmar::platform::gtk
