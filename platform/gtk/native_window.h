// A GTK toplevel window holding one WebKit web view. One class, its methods in three files named
// for what they do: native_window.cpp (the window, its signals and facts),
// window_geometry_requests.cpp (size, position, full screen and maximised, as requests to the
// window manager and its answers) and webview_host.cpp (the web view and its page).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gtk/call_origins.h"
#include "platform/gtk/download_guard.h"
#include "platform/gtk/file_drop.h"
#include "platform/gtk/webkit_compat.h"
#include "platform/gtk/window_menus.h"
#include "platform/platform.h"
#include "platform/window_request_timer.h"
#include "platform/window_requests.h"

namespace quillmar::platform::gtk {

class GtkPlatform;

class NativeWindow final : public Window {
 public:
  NativeWindow(GtkPlatform& platform, const WindowSpec& desc, WebViewHandlers handlers);
  ~NativeWindow() override;
  // Builds the web view inside the window and starts loading its first page.
  Result<void> attach_webview(WebKitWebContext* context, const WebViewSpec& desc);

  const std::string& label() const override { return label_; }
  double scale_factor() const override;
  PhysicalPosition inner_position() const override;
  PhysicalPosition outer_position() const override;
  PhysicalSize inner_size() const override;
  PhysicalSize outer_size() const override;
  std::optional<Rect> visible_frame_bounds() const override;
  bool is_fullscreen() const override;
  bool is_minimized() const override { return state_ & GDK_WINDOW_STATE_ICONIFIED; }
  bool is_maximized() const override;
  bool is_focused() const override;
  bool is_decorated() const override;
  bool is_resizable() const override;
  bool is_maximizable() const override { return maximizable_; }
  bool is_minimizable() const override { return minimizable_; }
  bool is_closable() const override;
  bool is_visible() const override;
  bool is_enabled() const override;
  bool is_always_on_top() const override { return state_ & GDK_WINDOW_STATE_ABOVE; }
  std::string title() const override;
  Theme theme() const override;

  void set_fullscreen(bool on) override;
  void set_maximized(bool on) override;
  void set_inner_size(PhysicalSize size) override;
  void set_outer_position(PhysicalPosition position) override;
  void place(Placement where) override;
  void request_close() override;
  void destroy() override;
  void present() override;

  bool has_webview() const override { return webview_ != nullptr; }
  Result<Rect> webview_bounds() const override;
  std::string webview_url() const override;
  Result<void> evaluate_script(std::string script) override;
  void after_page_scripts(std::function<void(bool)> then) override;
  void page_confirms(std::string expression, std::function<void(bool)> then) override;
  void load_url(const std::string& url) override;
  void terminate_web_process() override;
  WindowMenus& menus() override { return *menus_; }

  WebViewHandlers& handlers() { return handlers_; }

 private:
  // The window (native_window.cpp).
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_window_destroy(GtkWidget*, gpointer self);
  // Window events for the core: each signal in its own small handler.
  static void on_active(GObject*, GParamSpec*, gpointer self);
  static void on_scale(GObject*, GParamSpec*, gpointer self);
  void raise(WindowEvent event);
  GdkWindow* gdk_window() const;
  int scale() const;

  // Its geometry (window_geometry_requests.cpp).
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  // Resized and Moved, for what the window manager changed since the last report.
  void report_size(PhysicalSize inner);
  void queue_position_report();
  static gboolean on_position_report(gpointer self);
  // What the window system shows now, in physical pixels.
  Rect shown_frame() const;
  PhysicalSize shown_inner_size() const;
  WindowRequests::Shown shown(PhysicalSize inner) const;
  // The window manager answered (a configure or state event).
  void window_manager_answered(PhysicalSize inner);

  // The web view (webview_host.cpp).
  static void on_webview_destroy(GtkWidget*, gpointer self);
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer self);
#if QUILLMAR_WEBKIT_MESSAGE_REPLIES
  static gboolean on_script_call(WebKitUserContentManager*, JSCValue* value,
                                 WebKitScriptMessageReply* reply, gpointer self);
  static void on_call_origin(WebKitUserContentManager*, WebKitJavascriptResult* result,
                             gpointer self);
#endif
  static void on_top_activation(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer self);
  // What the engine says of the top document and of the process behind the web view.
  void connect_page_watch();
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self);
  static gboolean on_tls_failed(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                GTlsCertificateFlags errors, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self);
  static void on_responsive_changed(WebKitWebView* view, GParamSpec*, gpointer self);
  void report_load_failure(LoadFailure failure);

  // Passes the window's requests on to GTK, in logical pixels.
  class RequestLink final : public WindowRequests::Manager {
   public:
    explicit RequestLink(NativeWindow& window) : w_(window) {}
    PhysicalSize resize(PhysicalSize inner) override;
    PhysicalPosition move(PhysicalPosition frame_origin) override;
    void set_fullscreen(bool on, const Rect& frame) override;
    void set_maximized(bool on) override;

   private:
    NativeWindow& w_;
  };

  GtkPlatform& platform_;
  std::string label_;
  WebViewHandlers handlers_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* webview_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;  // owned reference
  CallOrigins call_origins_;  // the top documents' origins, by the token of their calls
  std::unique_ptr<GtkWindowMenus> menus_;
  GdkWindowState state_ = GdkWindowState(0);
  RequestLink link_{*this};
  WindowRequests requests_{link_, {}};
  WindowRequestTimer deadline_;
  bool maximizable_ = true;
  bool minimizable_ = true;
  // A TLS failure was reported for this address; the engine's load-failed that follows repeats it.
  std::string tls_failed_uri_;
  bool drag_drop_ = true;
  std::unique_ptr<FileDrop> file_drop_;
  std::unique_ptr<DownloadGuard> downloads_;
  uint64_t theme_subscription_ = 0;
  // What the core was last told of the window's size and position.
  std::optional<PhysicalSize> reported_size_;
  std::optional<PhysicalPosition> reported_position_;
  guint position_report_ = 0;
  gint64 last_position_report_ = 0;
};

}  // namespace quillmar::platform::gtk
