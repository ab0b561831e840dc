// Differences between WebKitGTK API versions, kept in one place.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quillmar::platform::gtk::compat {

// The 4.1 API hands script messages as a WebKitJavascriptResult; the 6.0 API as a JSCValue.
// Goes when the backend moves to the GTK 4 / WebKitGTK 6.0 API.
inline std::string script_message_text(WebKitJavascriptResult* result) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return {};
  gchar* text = jsc_value_to_string(value);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

}  // namespace quillmar::platform::gtk::compat
