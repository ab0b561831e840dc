// Differences between WebKitGTK API versions, kept in one place.
#pragma once

#include <webkit2/webkit2.h>

namespace quillmar::platform::gtk::compat {

// The 4.1 API hands script messages as a WebKitJavascriptResult; the 6.0 API as a JSCValue.
// Goes when the backend moves to the GTK 4 / WebKitGTK 6.0 API.
inline JSCValue* script_message_value(WebKitJavascriptResult* result) {
  return webkit_javascript_result_get_js_value(result);
}

// Whether a response is the top document's own (not a subresource's or a child frame's). The
// engine tells since 2.40; older engines show a server's error page as the server sent it.
// Goes when 2.40 is the oldest supported engine.
inline bool is_top_document_response(WebKitResponsePolicyDecision* decision) {
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  return webkit_response_policy_decision_is_main_frame_main_resource(decision);
#else
  (void)decision;
  return false;
#endif
}

}  // namespace quillmar::platform::gtk::compat
