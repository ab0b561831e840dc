#include "bridge/ipc_scheme.h"

#include "bridge/invoke.h"
#include "bridge/wire_text.h"
#include "commands/window_entry.h"
#include "commands/worker_pool.h"
#include "support/json_reader.h"
#include "support/media_type.h"

namespace quillmar {
namespace {

using platform::SchemeRequest;
using platform::SchemeResponder;
using platform::SchemeResponse;

SchemeResponse with_cors(SchemeResponse response) {
  response.headers.add("Access-Control-Allow-Origin", "*");
  response.headers.add("Access-Control-Expose-Headers", "Shell-Response");
  return response;
}

SchemeResponse plain_text(int status, std::string text) {
  SchemeResponse response;
  response.status = status;
  response.headers.add("Content-Type", "text/plain");
  response.body = Bytes(std::move(text));
  return with_cors(std::move(response));
}

struct HeaderTexts {
  std::string_view missing, not_text, not_number;
};

// A header that must be present and visible ASCII.
Result<std::string_view> text_header(const Headers& headers, std::string_view name,
                                     const HeaderTexts& texts) {
  const std::string* value = headers.find(name);
  if (!value) return make_error(std::string(texts.missing));
  if (!is_visible_ascii(*value)) return make_error(std::string(texts.not_text));
  return std::string_view(*value);
}

Result<uint32_t> id_header(const Headers& headers, std::string_view name,
                           const HeaderTexts& texts) {
  auto text = text_header(headers, name, texts);
  if (!text) return text.error();
  auto id = parse_decimal_u32(*text);
  if (!id) return make_error(std::string(texts.not_number));
  return *id;
}

constexpr HeaderTexts kKeyTexts{"missing Shell-Invoke-Key header",
                                "Shell invoke key header value must be a string", ""};
constexpr HeaderTexts kOriginTexts{"missing Origin header", "Origin header value must be a string",
                                   ""};
constexpr HeaderTexts kCallbackTexts{"missing Shell-Callback header",
                                     "Shell callback header value must be a string",
                                     "Shell callback header value must be a numeric string"};
constexpr HeaderTexts kErrorTexts{"missing Shell-Error header",
                                  "Shell error header value must be a string",
                                  "Shell error header value must be a numeric string"};

}  // namespace

Result<IpcHead> read_ipc_head(SchemeRequest head) {
  IpcHead out;
  InvokeRequest& call = out.call;

  auto uri = parse_url(head.uri);
  if (!uri) return make_error("invalid request URL");
  std::string path = uri->pathname();
  call.cmd = percent_decode_lossy(std::string_view(path).substr(path.empty() ? 0 : 1));

  // The page script sends exactly one of the two types it uses; anything else is parsed.
  MediaType media_type{"application", "octet-stream", {}};
  if (const std::string* value = head.headers.find("Content-Type");
      value && *value == "application/json") {
    media_type.subtype = "json";
  } else if (value && *value != "application/octet-stream" && is_visible_ascii(*value)) {
    auto parsed = parse_media_type(*value);
    if (!parsed) return make_error("unknown content type");
    media_type = std::move(*parsed);
  }

  auto key = text_header(head.headers, "Shell-Invoke-Key", kKeyTexts);
  if (!key) return key.error();
  call.invoke_key = std::string(*key);

  auto origin = text_header(head.headers, "Origin", kOriginTexts);
  if (!origin) return origin.error();
  auto url = parse_url(*origin);
  if (!url) return make_error(std::string(kNoOriginRefusal));
  call.url = std::move(*url);

  auto callback = id_header(head.headers, "Shell-Callback", kCallbackTexts);
  if (!callback) return callback.error();
  call.callback = *callback;
  auto error = id_header(head.headers, "Shell-Error", kErrorTexts);
  if (!error) return error.error();
  call.error = *error;

  std::string essence = media_type.parameters.empty() ? media_type.essence() : std::string();
  if (essence == "application/octet-stream") {
    out.json = false;
  } else if (essence == "application/json") {
    out.json = true;
  } else {
    return make_error("content type " + media_type.serialize() + " is not implemented");
  }
  call.headers = std::move(head.headers);
  return out;
}

Result<void> check_ipc_body(const SchemeRequest& request) {
  // A body that was cut short or is too long is no call at all, whatever its headers say.
  switch (request.body_state) {
    case platform::BodyState::Complete:
      return {};
    case platform::BodyState::TooLarge:
      return make_error("request body is larger than " +
                        std::to_string(platform::kMaxRequestBodyBytes >> 20) + " MiB");
    case platform::BodyState::OverBudget:
      return make_error("request bodies in flight are larger than " +
                        std::to_string(platform::kMaxRequestBodiesInFlightBytes >> 20) +
                        " MiB together");
    case platform::BodyState::Failed:
      return make_error("failed to read the request body: " + request.body_error);
  }
  return {};
}

Result<nlohmann::json> read_json_body(std::string_view body) {
  if (body.empty()) return nlohmann::json::object();
  return read_json(body);
}

SchemeResponse ipc_response(CallOutcome outcome) {
  SchemeResponse response;
  switch (outcome.kind) {
    case CallOutcome::Kind::Json:
      response.headers.add("Content-Type", "application/json");
      response.headers.add("Shell-Response", "ok");
      response.body = Bytes(std::move(outcome.json));
      break;
    case CallOutcome::Kind::Bytes:
      response.headers.add("Content-Type", "application/octet-stream");
      response.headers.add("Shell-Response", "ok");
      response.body = std::move(outcome.bytes);
      break;
    case CallOutcome::Kind::Failure:
      response.headers.add("Content-Type", "application/json");
      response.headers.add("Shell-Response", "error");
      response.body = Bytes(std::move(outcome.json));
      break;
  }
  return with_cors(std::move(response));
}

namespace {

bool has_webview(const std::shared_ptr<WindowEntry>& entry) {
  return entry && entry->native && entry->native->has_webview();
}

// Hands a call whose key was accepted to dispatch, on the main thread.
void dispatch_call(const Transport& transport, const std::shared_ptr<WindowEntry>& entry,
                   InvokeRequest call, SchemeResponder responder) {
  // The answer may come from any thread; the engine takes it on the main thread, and only while
  // the window lives.
  auto deliver = [loop = transport.loop, window = std::weak_ptr<WindowEntry>(entry),
                  responder = std::move(responder)](CallOutcome outcome) mutable {
    // A command that answered at once on the main thread, with nothing queued before its
    // answer, is answered without another trip through the loop.
    if (loop->can_run_now()) {
      if (!window.expired()) responder(ipc_response(std::move(outcome)));
      return;
    }
    loop->post([window, responder = std::move(responder),
                response = ipc_response(std::move(outcome))]() mutable {
      if (window.expired()) return;
      responder(std::move(response));
    });
  };
  transport.dispatch(entry, std::move(call), Responder(std::move(deliver)));
}

// A JSON body parsed on a worker, and the call it completes, back on the main thread.
struct WorkerParse {
  const Transport* transport;
  std::weak_ptr<WindowEntry> window;
  InvokeRequest call;
  SchemeRequest request;  // its body, then (on the main thread) its charge until dispatch
  SchemeResponder responder;
  Result<nlohmann::json> body = nlohmann::json();
};

void finish_worker_parse(WorkerParse& job) {
  auto entry = job.window.lock();
  if (!has_webview(entry)) return;  // the window went meanwhile: nothing to answer
  if (!job.body) {
    job.responder(plain_text(500, job.body.message()));
    return;
  }
  job.call.body = std::move(*job.body);
  dispatch_call(*job.transport, entry, std::move(job.call), std::move(job.responder));
}

// Parses `job`'s body on a worker and continues on the main thread. A pool that takes no more
// work (the program is ending) lets the request go unanswered.
void parse_on_worker(std::unique_ptr<WorkerParse> job) {
  WorkerPool& workers = *job->transport->parse_workers;
  auto shared = std::make_shared<std::unique_ptr<WorkerParse>>(std::move(job));
  workers.spawn([shared] {
    // Moved out here, so that the job (with the engine's responder) is let go on the main thread.
    std::unique_ptr<WorkerParse> job = std::move(*shared);
    if (!job) return;
    job->body = read_json_body(job->request.body.view());
    job->request.body = {};
    platform::EventLoop* loop = job->transport->loop;
    loop->post([job = std::shared_ptr<WorkerParse>(std::move(job))] { finish_worker_parse(*job); });
  });
}

// The rest of a call once its body has been read: the body's state, then its reading.
void take_ipc_body(const Transport& transport, const std::weak_ptr<WindowEntry>& window,
                   IpcHead head, SchemeRequest request, SchemeResponder responder) {
  auto entry = window.lock();
  if (!has_webview(entry)) {
    responder(plain_text(500, "failed to acquire webview reference"));
    return;
  }
  if (auto complete = check_ipc_body(request); !complete) {
    responder(plain_text(500, complete.message()));
    return;
  }
  InvokeRequest call = std::move(head.call);
  if (!head.json) {
    call.body = std::move(request.body);
    dispatch_call(transport, entry, std::move(call), std::move(responder));
    return;
  }
  // A large JSON body would hold the main thread for as long as it takes to parse; it is parsed
  // on a worker and the call continues on the main thread afterwards. Calls with large bodies
  // were never answered in the order they were sent (their bodies are read in bursts), so this
  // changes no order a page may rely on.
  if (request.body.size() > kJsonParsedOnWorkersAbove && transport.parse_workers) {
    auto job = std::make_unique<WorkerParse>();
    job->transport = &transport;
    job->window = window;
    job->call = std::move(call);
    job->request = std::move(request);
    job->responder = std::move(responder);
    parse_on_worker(std::move(job));
    return;
  }
  auto body = read_json_body(request.body.view());
  if (!body) {
    responder(plain_text(500, body.message()));
    return;
  }
  call.body = std::move(*body);
  dispatch_call(transport, entry, std::move(call), std::move(responder));
}

}  // namespace

platform::BodyPlan handle_ipc_request(const Transport& transport,
                                      const std::weak_ptr<WindowEntry>& window, SchemeRequest head,
                                      SchemeResponder responder) {
  if (head.method == "OPTIONS") {
    SchemeResponse response;
    response.headers.add("Access-Control-Allow-Headers", "*");
    responder(with_cors(std::move(response)));
    return {};
  }
  if (head.method != "POST") {
    responder(plain_text(405, "only POST and OPTIONS are allowed"));
    return {};
  }
  if (!has_webview(window.lock())) {
    responder(plain_text(500, "failed to acquire webview reference"));
    return {};
  }
  auto call = read_ipc_head(std::move(head));
  if (!call) {
    responder(plain_text(500, call.message()));
    return {};
  }
  // Not one byte of the body is read, nor any memory set aside for it, before the key is right.
  if (!accept_invoke_key(transport, call->call.invoke_key)) return {};
  platform::BodyPlan plan;
  plan.budget = transport.body_budget;
  plan.on_body = [&transport, window, head = std::move(*call),
                  responder = std::move(responder)](SchemeRequest request) mutable {
    take_ipc_body(transport, window, std::move(head), std::move(request), std::move(responder));
  };
  return plan;
}

}  // namespace quillmar
