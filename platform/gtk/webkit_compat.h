// Differences between WebKitGTK API versions, kept in one place.
#pragma once

#include <webkit2/webkit2.h>

namespace quillmar::platform::gtk::compat {

// The 4.1 API hands script messages as a WebKitJavascriptResult; the 6.0 API as a JSCValue.
// Goes when the backend moves to the GTK 4 / WebKitGTK 6.0 API.
inline JSCValue* script_message_value(WebKitJavascriptResult* result) {
  return webkit_javascript_result_get_js_value(result);
}

}  // namespace quillmar::platform::gtk::compat
