/*
 * Carries a WebKit custom-scheme request to the core and the core's response back. The head is
 * copied out at once; the body, when asked for, goes through a BodyRead, whose ownership passes
 * into a main-loop callback whenever it has to wait and is taken back when that callback runs,
 * until finish() delivers the result. The response goes through a PendingRequest, shared by the
 * copies of the responder, which finishes the engine's request once: with the answer, or with an
 * error when the last copy is dropped.
 */
#include "platform/gtk/scheme_bridge.h"

#include <functional>
#include <memory>

#include "platform/gtk/memory_return.h"

namespace quillmar::platform::gtk {
namespace {

// Reads a request body without ever waiting on the main thread: pieces that are ready are read
// at once (at most kBurst per turn of the main loop, so that a long body shares the thread with
// everything else), and reading resumes when the stream has more. Streams that cannot say
// whether they are ready are read in the background. At most kMaxRequestBodyBytes are kept;
// a read error ends the body as failed instead of passing what came before it as complete.
class BodyRead {
 public:
  using Done = std::function<void(SchemeRequest)>;

  // Takes over the caller's reference to `stream`; the destructor drops it. A pollable body whose
  // bytes are all ready is finished inside this call, so `done` may run before start() returns.
  static void start(GInputStream* stream, BodyCharge charge, Done done) {
    auto read = std::unique_ptr<BodyRead>(new BodyRead(stream, std::move(charge), std::move(done)));
    if (read->pollable_) {
      resume(std::move(read));
    } else {
      read_in_background(std::move(read));
    }
  }

  ~BodyRead() { g_object_unref(stream_); }

 private:
  static constexpr gsize kPiece = 64 * 1024;
  static constexpr size_t kBurst = 1024 * 1024;

  BodyRead(GInputStream* stream, BodyCharge charge, Done done)
      : stream_(stream), body_(kMaxRequestBodyBytes, std::move(charge)), done_(std::move(done)) {
    // Implementing the interface is not enough: such a stream may still say that it cannot poll,
    // and then the nonblocking read must not be used on it.
    pollable_ = G_IS_POLLABLE_INPUT_STREAM(stream) &&
                g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(stream));
  }

  // The last step of a read. The size is noted before the move hands request_ on, and the reader
  // is deleted when the caller's unique_ptr goes out of scope.
  void finish() {
    body_.finish(request_);
    note_traffic(request_.body.size());
    done_(std::move(request_));
  }

  enum class Step { Ended, WouldBlock, Yield };
  // Ended covers the end of the stream, a read error and a piece that body_ refused: all three
  // lead to finish(). The other two results mean that reading goes on later.
  Step read_ready() {
    char piece[kPiece];
    // Tested before each read: sixteen full pieces of 64 KiB make exactly 1 MiB and end the turn,
    // while shorter reads may pass the limit by less than one piece.
    for (size_t burst = 0; burst < kBurst;) {
      GError* error = nullptr;
      gssize n = g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(stream_), piece,
                                                          sizeof piece, nullptr, &error);
      if (n < 0) {
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
          g_error_free(error);
          return Step::WouldBlock;
        }
        body_.fail(error ? error->message : "unknown error");
        g_clear_error(&error);
        return Step::Ended;
      }
      if (n == 0 || !body_.append({piece, static_cast<size_t>(n)})) return Step::Ended;
      burst += static_cast<size_t>(n);
    }
    return Step::Yield;
  }

  static void resume(std::unique_ptr<BodyRead> read) {
    switch (read->read_ready()) {
      case Step::Ended:
        read->finish();
        return;
      case Step::WouldBlock: {
        GSource* source =
            g_pollable_input_stream_create_source(G_POLLABLE_INPUT_STREAM(read->stream_), nullptr);
        // The callback takes the reader back and removes its source; if the stream blocks again,
        // resume() makes a new one.
        g_source_set_callback(source, G_SOURCE_FUNC(+[](GObject*, gpointer data) -> gboolean {
                                resume(std::unique_ptr<BodyRead>(static_cast<BodyRead*>(data)));
                                return G_SOURCE_REMOVE;
                              }),
                              read.release(), nullptr);
        g_source_attach(source, nullptr);
        // Attaching gave the main context its own reference, so this drops only the local one.
        g_source_unref(source);
        return;
      }
      case Step::Yield:
        // An idle source has a lower priority than default ones, so input events that are waiting
        // go before the next burst.
        g_idle_add(
            +[](gpointer data) -> gboolean {
              resume(std::unique_ptr<BodyRead>(static_cast<BodyRead*>(data)));
              return G_SOURCE_REMOVE;
            },
            read.release());
        return;
    }
  }

  static void read_in_background(std::unique_ptr<BodyRead> read) {
    // Fetched beforehand because the call below also releases `read`, and arguments are evaluated
    // in no fixed order.
    GInputStream* stream = read->stream_;
    g_input_stream_read_bytes_async(
        stream, kPiece, G_PRIORITY_DEFAULT, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
          GError* error = nullptr;
          GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
          if (!bytes) {
            read->body_.fail(error ? error->message : "unknown error");
            g_clear_error(&error);
            read->finish();
            return;
          }
          gsize size = 0;
          const auto* data_ptr = static_cast<const char*>(g_bytes_get_data(bytes, &size));
          // An empty piece is the end of the stream. A refused piece stops the reading as well,
          // and finish() then delivers the outcome.
          const bool more = size > 0 && read->body_.append({data_ptr, size});
          g_bytes_unref(bytes);
          if (more) {
            read_in_background(std::move(read));
          } else {
            read->finish();
          }
        },
        read.release());
  }

  GInputStream* stream_;
  bool pollable_ = false;
  SchemeRequest request_;
  BodyCollector body_;
  Done done_;
};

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
  // A copy would drop the same reference and could finish the same request a second time.
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  // Only the first answer counts; later ones are ignored. The flag also keeps the destructor from
  // failing a request that has been answered.
  void answer(SchemeResponse response) {
    if (answered_) return;
    answered_ = true;
    note_traffic(response.body.size());
    GBytes* bytes = nullptr;
    if (response.body.borrowed() || !response.body.owner()) {
      // GBytes neither copies nor frees static data, so a borrowed body must stay valid for as
      // long as the engine reads it.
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
    // The stream holds its own reference to the bytes, and the response one to the stream, so both
    // local references can go.
    g_bytes_unref(bytes);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(out, static_cast<guint>(response.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Appending, unlike replacing, keeps a name that occurs twice as two headers.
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

SchemeRequest read_scheme_head(WebKitURISchemeRequest* request) {
  SchemeRequest out;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  out.method = method ? method : "GET";
  out.uri = webkit_uri_scheme_request_get_uri(request);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    // Runs the callback for each header before returning, so pointing it at the local `out` is
    // fine.
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
          static_cast<Headers*>(data)->add(name, value);
        },
        &out.headers);
  }
  return out;
}

void read_scheme_body(WebKitURISchemeRequest* request, std::shared_ptr<BodyBudget> budget,
                      std::function<void(SchemeRequest)> done) {
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (!body) {
    done(SchemeRequest{});
    return;
  }
  BodyRead::start(body, BodyCharge(std::move(budget)), std::move(done));
}

// The shared_ptr lets the responder be copied, as std::function requires, while its copies share
// one answered state.
SchemeResponder make_scheme_responder(WebKitURISchemeRequest* request) {
  auto pending = std::make_shared<PendingRequest>(request);
  return [pending](SchemeResponse response) { pending->answer(std::move(response)); };
}

}  // namespace quillmar::platform::gtk
