// The comparator of the engine benchmarks: how small WebKitGTK web-view libraries answer a bound
// function. The page posts its call as JSON text to a script message handler, `echo`; the
// program answers with a script evaluation that settles the page's promise:
//   page:    window.webkit.messageHandlers.echo.postMessage('{"id":N,...,"params":P}')
//   program: window.__postedAnswer(N, P)
// A second handler, `reply`, answers the same text through the promise the engine itself hands
// the page (the engine's posted message with a reply), with the params text. Usage:
//   bare_posted <url> [<trusted cert.pem> <host>]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

#include "bare_window.h"

namespace {

// The call's id and params, read the way a small library reads them: by their keys.
bool read_call(const char* text, std::string& id, std::string& params) {
  const char* at_id = std::strstr(text, "\"id\":");
  const char* at_params = std::strstr(text, "\"params\":");
  if (!at_id || !at_params) return false;
  id.assign(at_id + 5, std::strcspn(at_id + 5, ",}"));
  params.assign(at_params + 9);
  params.pop_back();  // the call's closing brace
  return true;
}

void on_echo(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::string id, params;
  if (read_call(text, id, params)) {
    std::string script = "window.__postedAnswer(" + id + "," + params + ")";
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
  g_free(text);
}

gboolean on_reply(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                  gpointer) {
  gchar* text = jsc_value_to_string(value);
  std::string id, params;
  if (read_call(text, id, params)) {
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), params.c_str());
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
  } else {
    webkit_script_message_reply_return_error_message(reply, "not a call");
  }
  g_free(text);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  gtk_init(&argc, &argv);
  // A persistent profile, as the launcher has.
  WebKitWebContext* context = bare_context(argc, argv, "quillmar-bare-posted");
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  g_signal_connect(content, "script-message-received::echo", G_CALLBACK(on_echo), view);
  webkit_user_content_manager_register_script_message_handler(content, "echo");
  g_signal_connect(content, "script-message-with-reply-received::reply", G_CALLBACK(on_reply),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "reply", nullptr);
  return show_bare(view, argv[1]);
}
