// The baseline for the engine benchmarks: the least a WebKitGTK program can do to show a page
// and answer custom-scheme requests. Same engine, same schemes (secure, CORS-enabled), answers
// at once: `ipc` echoes the request body as JSON; `bulk` sends N bytes (N = the path). Usage:
//   bare_webview <url> [<trusted cert.pem> <host>]
// With QUILLMAR_BARE_READ_REQUEST=1 in the environment, `ipc` also asks the engine for what any
// handler of the launcher's protocol must read: the method, the URI and every header.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bare_window.h"

namespace {

void answer(WebKitURISchemeRequest* request, GBytes* body, const char* type) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Shell-Response");
  soup_message_headers_append(headers, "Shell-Response", "ok");
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

bool read_request = false;

void on_ipc(WebKitURISchemeRequest* request, gpointer) {
  if (read_request) {
    size_t seen = std::strlen(webkit_uri_scheme_request_get_http_method(request)) +
                  std::strlen(webkit_uri_scheme_request_get_uri(request));
    soup_message_headers_foreach(
        webkit_uri_scheme_request_get_http_headers(request),
        [](const char* name, const char* value, gpointer total) {
          *static_cast<size_t*>(total) += std::strlen(name) + std::strlen(value);
        },
        &seen);
    if (seen == 0) g_warning("empty request");
  }
  GInputStream* in = webkit_uri_scheme_request_get_http_body(request);
  GByteArray* data = g_byte_array_new();
  if (in) {
    guint8 chunk[65536];
    gssize n;
    while ((n = g_input_stream_read(in, chunk, sizeof chunk, nullptr, nullptr)) > 0) {
      g_byte_array_append(data, chunk, static_cast<guint>(n));
    }
    g_object_unref(in);
  }
  GBytes* body = g_byte_array_free_to_bytes(data);
  answer(request, body, "application/json");
  g_bytes_unref(body);
}

void on_bulk(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  size_t size = std::strtoull(path[0] == '/' ? path + 1 : path, nullptr, 10);
  GBytes* body = g_bytes_new_take(g_malloc0(size), size);
  answer(request, body, "application/octet-stream");
  g_bytes_unref(body);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  gtk_init(&argc, &argv);
  const char* read = std::getenv("QUILLMAR_BARE_READ_REQUEST");
  read_request = read && std::strcmp(read, "1") == 0;
  // A persistent profile, as the launcher has.
  WebKitWebContext* context = bare_context(argc, argv, "quillmar-bare-baseline");
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_web_context_register_uri_scheme(context, "ipc", on_ipc, nullptr, nullptr);
  webkit_web_context_register_uri_scheme(context, "bulk", on_bulk, nullptr, nullptr);
  for (const char* scheme : {"ipc", "bulk"}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  return show_bare(webkit_web_view_new_with_context(context), argv[1]);
}
