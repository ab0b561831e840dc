// GTK 3 + WebKitGTK 4.1 platform: one shared web context, windows each holding one web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/desktop_theme.h"
#include "platform/gtk/download_guard.h"
#include "platform/gtk/gtk_desktop.h"
#include "platform/gtk/gtk_event_loop.h"
#include "platform/platform.h"
#include "platform/profile_lock.h"

namespace quillmar::platform::gtk {

class GtkPlatform final : public Platform {
 public:
  // Fails when no display can be opened.
  static Result<std::unique_ptr<GtkPlatform>> create();
  ~GtkPlatform() override;

  EventLoop& loop() override { return loop_; }
  bool webview_runtime_available() override;
  void show_missing_runtime_dialog() override;
  Result<std::unique_ptr<Window>> create_window(const WindowSpec& window,
                                                const WebViewSpec& webview,
                                                WebViewHandlers handlers) override;
  Result<std::vector<MonitorInfo>> monitors() const override;
  Result<std::optional<MonitorInfo>> primary_monitor() const override;
  Result<CursorPosition> cursor_position() const override;
  Result<void> random_bytes(std::span<uint8_t> out) override;
  Result<std::string> known_folder(KnownFolder folder) const override;
  Result<std::string> current_dir() const override;
  std::string data_home() const override;
  std::string cache_home() const override;
  std::vector<std::string> preferred_languages() const override;
  Result<bool> become_primary_instance(const std::string& app_id,
                                       std::function<void()> on_activate) override;
  Result<bool> lock_profile(const std::string& dir) override;
  void watch_network(std::function<void()> on_available) override;
  Desktop& desktop() override { return desktop_; }
  // The desktop's light or dark preference, watched from the first window on.
  DesktopTheme& desktop_theme();

 private:
  struct Token {};

 public:
  explicit GtkPlatform(Token) {}

 private:
  Result<WebKitWebContext*> web_context(const WebViewSpec& desc);
  // Each scheme's handler is told its scheme by its own user data: asking the request would
  // convert the scheme text on every call.
  struct SchemeRoute {
    const char* scheme;
    GtkPlatform* platform = nullptr;
  };
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data);
  // The core's handlers of a web view that is still shown, or null.
  WebViewHandlers* handlers_of(WebKitWebView* view) const;

  GtkEventLoop loop_;
  GtkDesktop desktop_;
  WebKitWebContext* context_ = nullptr;  // one per process, made with the first web view
  std::array<SchemeRoute, 2> schemes_{{{"shell"}, {"ipc"}}};
  // Scheme requests find their window by web view; entries are removed when a web view goes.
  std::map<WebKitWebView*, WebViewHandlers*> routes_;
  // Downloads find their window's guard by web view the same way.
  std::map<WebKitWebView*, DownloadGuard*> download_routes_;
  static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  // The session-wide instance registration, for the life of the process.
  GApplication* application_ = nullptr;
  std::function<void()> on_activate_;
  std::optional<ProfileLock> profile_lock_;
  std::vector<std::function<void()>> network_watchers_;
  std::unique_ptr<DesktopTheme> theme_;
  friend class NativeWindow;
};

}  // namespace quillmar::platform::gtk
