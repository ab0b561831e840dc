// The web view the window holds: building it, what the engine reports of its loads and its web
// process, the page's messages, and what the core asks of the page.
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/backend_scripts.h"
#include "platform/gtk/gtk_platform.h"
#include "platform/gtk/logical_pixels.h"
#include "platform/gtk/memory_return.h"
#include "platform/gtk/native_window.h"
#include "platform/gtk/page_answer.h"
#include "platform/gtk/unhandled_keys.h"
#include "platform/gtk/webkit_compat.h"

namespace quillmar::platform::gtk {
namespace {

// The script world of the message relay (scripts/message_relay.js).
constexpr const char* kBridgeWorld = "quillmar-bridge";

}  // namespace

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
#if QUILLMAR_WEBKIT_MESSAGE_REPLIES
  // Calls with JSON arguments, posted by the bridge in the page's own world and answered
  // through the promise of its postMessage; each names the document that posted it by the
  // token under which the relay registered that document's origin.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content_, "invoke",
                                                                              nullptr) ||
      !webkit_user_content_manager_register_script_message_handler_in_world(
          content_, "invokeOrigin", kBridgeWorld)) {
    return make_error("failed to create webview: cannot register the message handler");
  }
  g_signal_connect(content_, "script-message-with-reply-received::invoke",
                   G_CALLBACK(on_script_call), this);
  g_signal_connect(content_, "script-message-received::invokeOrigin", G_CALLBACK(on_call_origin),
                   this);
#endif
  // Where the player last acted, for the downloads guard: from the same world, top document only.
  WebKitUserScript* activation = webkit_user_script_new_for_world(
      std::string(script::top_activation).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, block_list.data());
  webkit_user_content_manager_add_script(content_, activation);
  webkit_user_script_unref(activation);
  if (!webkit_user_content_manager_register_script_message_handler_in_world(
          content_, "topActivation", kBridgeWorld)) {
    return make_error("failed to create webview: cannot register the message handler");
  }
  g_signal_connect(content_, "script-message-received::topActivation",
                   G_CALLBACK(on_top_activation), this);

  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", desc.devtools_key ? TRUE : FALSE, "enable-javascript", TRUE,
      "javascript-can-open-windows-automatically", FALSE, "enable-back-forward-navigation-gestures",
      FALSE, nullptr);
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
  if (desc.devtools_key) {
    // Only the development launcher: F12 anywhere in the window shows the developer tools. The
    // window sees the key before the web view, so a page cannot keep it to itself.
    g_signal_connect(window_, "key-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer self) -> gboolean {
                       auto* w = static_cast<NativeWindow*>(self);
                       if (event->keyval != GDK_KEY_F12 || !w->webview_) return FALSE;
                       webkit_web_inspector_show(webkit_web_view_get_inspector(w->webview_));
                       return TRUE;
                     }),
                     this);
  }
  g_signal_connect(webview_, "notify::is-playing-audio",
                   G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer self) {
                     static_cast<NativeWindow*>(self)->raise(
                         MediaPlayingChanged{webkit_web_view_is_playing_audio(view) != FALSE});
                   }),
                   this);
  // After the engine's own handler: that one keeps a key while the page has it (the emission
  // stops there); a key the page left unhandled the engine dispatches again, and then it passes
  // on to here.
  g_signal_connect_after(webview_, "key-press-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer self) -> gboolean {
                           static_cast<NativeWindow*>(self)->raise(unhandled_key_of(*event));
                           return FALSE;
                         }),
                         this);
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
  downloads_ = std::make_unique<DownloadGuard>(GTK_WINDOW(window_), handlers_);
  platform_.download_routes_[webview_] = downloads_.get();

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
  auto* w = static_cast<NativeWindow*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && w->downloads_) {
    w->downloads_->navigation(webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    return FALSE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
  const guint status = webkit_uri_response_get_status_code(response);
  const bool server_error = status >= 500 && status <= 599;
  if (!server_error || !compat::is_top_document_response(response_decision)) {
    // What the engine would save rather than show is the launcher's decision, in every frame.
    return w->downloads_ && w->downloads_->response(response_decision) ? TRUE : FALSE;
  }
  // A server error page is not the game: the core shows its own page instead.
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

void NativeWindow::on_webview_destroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  w->file_drop_.reset();
  w->platform_.routes_.erase(w->webview_);
  w->platform_.download_routes_.erase(w->webview_);
  w->downloads_.reset();
  g_signal_handlers_disconnect_by_data(w->webview_, w);
  w->webview_ = nullptr;
  w->menus_->webview_gone();
  if (w->handlers_.on_webview_destroyed) w->handlers_.on_webview_destroyed();
}

namespace {

// A JS string's UTF-8 text, whatever characters it holds.
std::string string_of(JSCValue* value) {
  std::string out;
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  if (data) out.assign(data, size);
  g_bytes_unref(bytes);
  return out;
}

// A text member of what the relay posts; empty when absent or not a text.
std::string text_member(JSCValue* value, const char* name) {
  std::string out;
  if (!jsc_value_is_object(value)) return out;
  JSCValue* member = jsc_value_object_get_property(value, name);
  if (jsc_value_is_string(member)) out = string_of(member);
  g_object_unref(member);
  return out;
}

#if QUILLMAR_WEBKIT_MESSAGE_REPLIES
// The engine's reply to one posted call, kept until the core answers. Released unanswered (the
// core dropped the call), it rejects the page's message, so the engine keeps nothing waiting.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    if (reply_) webkit_script_message_reply_return_error_message(reply_, "no answer");
    release();
  }

  void answer(const std::string& text) {
    if (!reply_) return;
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    JSCValue* value = jsc_value_new_string_from_bytes(context_, bytes);
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
    release();
  }

 private:
  void release() {
    if (reply_) webkit_script_message_reply_unref(std::exchange(reply_, nullptr));
    if (context_) g_object_unref(std::exchange(context_, nullptr));
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};
#endif

}  // namespace

void NativeWindow::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                     gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  if (!w->webview_ || !w->handlers_.on_message) return;
  // The relay sends {url, message}: the URL of the document that posted, which may already be
  // gone (the web view's own address moves on as soon as a new load starts).
  JSCValue* value = compat::script_message_value(result);
  w->handlers_.on_message(text_member(value, "message"), text_member(value, "url"));
}

#if QUILLMAR_WEBKIT_MESSAGE_REPLIES
gboolean NativeWindow::on_script_call(WebKitUserContentManager*, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  // Taken whatever comes: a message that goes nowhere is rejected as the reply is let go.
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  if (!w->webview_ || !w->handlers_.on_call || !jsc_value_is_string(value)) return TRUE;
  // The bridge sends its document's token, a line break and the call: one text is cheaper to
  // carry than an object. A token the relay never registered names no document: dropped.
  std::string text = string_of(value);
  const size_t at = text.find('\n');
  if (at == std::string::npos) return TRUE;
  auto origin = w->call_origins_.find(std::string_view(text).substr(0, at));
  if (!origin) return TRUE;
  std::string origin_text(*origin);
  text.erase(0, at + 1);
  w->handlers_.on_call(std::move(text), std::move(origin_text),
                       [pending](std::string answer) { pending->answer(answer); });
  return TRUE;
}

void NativeWindow::on_call_origin(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                  gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  JSCValue* value = compat::script_message_value(result);
  if (jsc_value_is_string(value)) w->call_origins_.remember(string_of(value));
}
#endif

void NativeWindow::on_top_activation(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                     gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  JSCValue* value = compat::script_message_value(result);
  if (w->downloads_ && jsc_value_is_boolean(value))
    w->downloads_->top_activation(jsc_value_to_boolean(value));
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
