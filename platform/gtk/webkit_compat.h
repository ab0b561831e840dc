// Differences between WebKitGTK API versions, kept in one place.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quillmar::platform::gtk::compat {

// The 4.1 API hands script messages as a WebKitJavascriptResult; the 6.0 API as a JSCValue.
// Goes when the backend moves to the GTK 4 / WebKitGTK 6.0 API.
inline JSCValue* script_message_value(WebKitJavascriptResult* result) {
  return webkit_javascript_result_get_js_value(result);
}

// Whether a posted message may be answered through the promise the page's postMessage returns
// (since 2.40). Without it the bridge is given no token for its calls, and every call takes the
// `ipc` scheme. Goes when 2.40 is the oldest supported engine.
#define QUILLMAR_WEBKIT_MESSAGE_REPLIES WEBKIT_CHECK_VERSION(2, 40, 0)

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

// Whether a download's destination may be given after its decide-destination signal has
// returned, once the player has answered the save dialog: since 2.40. Older engines cancel every
// download rather than save it where the player did not choose.
// Goes when 2.40 is the oldest supported engine.
inline constexpr bool kDownloadDestinationLater = WEBKIT_CHECK_VERSION(2, 40, 0);

// Where a download is saved: the 4.1 API takes a file URI; the 6.0 API takes the path itself.
// Goes when the backend moves to the GTK 4 / WebKitGTK 6.0 API.
// False when the path cannot be named so.
inline bool set_download_destination(WebKitDownload* download, const char* path) {
  gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
  if (!uri) return false;
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return true;
}

// The path of a destination as the download reports it (a URI in the 4.1 API).
inline std::string download_destination_path(const char* destination) {
  std::string out;
  if (!destination) return out;
  if (gchar* path = g_filename_from_uri(destination, nullptr, nullptr)) {
    out = path;
    g_free(path);
  }
  return out;
}

}  // namespace quillmar::platform::gtk::compat
