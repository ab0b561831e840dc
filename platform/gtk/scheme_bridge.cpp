#include "platform/gtk/scheme_bridge.h"

#include <memory>

namespace quillmar::platform::gtk {
namespace {

std::string read_body(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  std::string body;
  if (!stream) return body;
  char chunk[64 * 1024];
  for (;;) {
    gssize n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
    if (n <= 0) break;
    body.append(chunk, static_cast<size_t>(n));
  }
  g_object_unref(stream);
  return body;
}

// Owns a reference to the request until it is answered; fails it if nobody answers.
class PendingRequest {
 public:
  explicit PendingRequest(WebKitURISchemeRequest* request)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  ~PendingRequest() {
    if (!answered_) {
      GError* error =
          g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "the request was not answered");
      webkit_uri_scheme_request_finish_error(request_, error);
      g_error_free(error);
    }
    g_object_unref(request_);
  }
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  void answer(SchemeResponse response) {
    if (answered_) return;
    answered_ = true;
    GBytes* bytes = nullptr;
    if (response.body.borrowed() || !response.body.owner()) {
      bytes = g_bytes_new_static(response.body.data(), response.body.size());
    } else {
      // The engine reads the core's buffer in place and releases it when done.
      auto keep = std::make_unique<std::shared_ptr<const std::string>>(response.body.owner());
      bytes = g_bytes_new_with_free_func(
          response.body.data(), response.body.size(),
          [](gpointer p) {
            std::unique_ptr<std::shared_ptr<const std::string>>(
                static_cast<std::shared_ptr<const std::string>*>(p));
          },
          keep.release());
    }
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* out =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    g_bytes_unref(bytes);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(out, static_cast<guint>(response.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers.items()) {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    if (const std::string* type = response.headers.find("Content-Type")) {
      webkit_uri_scheme_response_set_content_type(out, type->c_str());
    }
    webkit_uri_scheme_response_set_http_headers(out, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request_, out);
    g_object_unref(out);
  }

 private:
  WebKitURISchemeRequest* request_;
  bool answered_ = false;
};

}  // namespace

SchemeRequest read_scheme_request(WebKitURISchemeRequest* request) {
  SchemeRequest out;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  out.method = method ? method : "GET";
  out.uri = webkit_uri_scheme_request_get_uri(request);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
          static_cast<Headers*>(data)->add(name, value);
        },
        &out.headers);
  }
  out.body = Bytes(read_body(request));
  return out;
}

SchemeResponder make_scheme_responder(WebKitURISchemeRequest* request) {
  auto pending = std::make_shared<PendingRequest>(request);
  return [pending](SchemeResponse response) { pending->answer(std::move(response)); };
}

}  // namespace quillmar::platform::gtk
