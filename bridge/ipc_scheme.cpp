#include "bridge/ipc_scheme.h"

#include "bridge/invoke.h"
#include "bridge/wire_text.h"
#include "commands/window_entry.h"
#include "support/json_reader.h"
#include "support/media_type.h"

namespace quillmar {
namespace {

using platform::SchemeRequest;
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

Result<InvokeRequest> read_ipc_request(SchemeRequest& request) {
  // A body that was cut short or is too long is no call at all, whatever its headers say.
  switch (request.body_state) {
    case platform::BodyState::Complete:
      break;
    case platform::BodyState::TooLarge:
      return make_error("request body is larger than " +
                        std::to_string(platform::kMaxRequestBodyBytes >> 20) + " MiB");
    case platform::BodyState::Failed:
      return make_error("failed to read the request body: " + request.body_error);
  }

  InvokeRequest call;

  auto uri = parse_url(request.uri);
  if (!uri) return make_error("invalid request URL");
  std::string path = uri->pathname();
  call.cmd = percent_decode_lossy(std::string_view(path).substr(path.empty() ? 0 : 1));

  // The page script sends exactly one of the two types it uses; anything else is parsed.
  MediaType media_type{"application", "octet-stream", {}};
  if (const std::string* value = request.headers.find("Content-Type");
      value && *value == "application/json") {
    media_type.subtype = "json";
  } else if (value && *value != "application/octet-stream" && is_visible_ascii(*value)) {
    auto parsed = parse_media_type(*value);
    if (!parsed) return make_error("unknown content type");
    media_type = std::move(*parsed);
  }

  auto key = text_header(request.headers, "Shell-Invoke-Key", kKeyTexts);
  if (!key) return key.error();
  call.invoke_key = std::string(*key);

  auto origin = text_header(request.headers, "Origin", kOriginTexts);
  if (!origin) return origin.error();
  auto url = parse_url(*origin);
  if (!url) return make_error("Origin header is not a valid URL");
  call.url = std::move(*url);

  auto callback = id_header(request.headers, "Shell-Callback", kCallbackTexts);
  if (!callback) return callback.error();
  call.callback = *callback;
  auto error = id_header(request.headers, "Shell-Error", kErrorTexts);
  if (!error) return error.error();
  call.error = *error;

  std::string essence = media_type.parameters.empty() ? media_type.essence() : std::string();
  if (essence == "application/octet-stream") {
    call.body = std::move(request.body);
  } else if (essence == "application/json") {
    if (request.body.empty()) {
      call.body = nlohmann::json::object();
    } else {
      auto json = read_json(request.body.view());
      if (!json) return json.error();
      call.body = std::move(*json);
    }
  } else {
    return make_error("content type " + media_type.serialize() + " is not implemented");
  }
  call.headers = std::move(request.headers);
  return call;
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

void handle_ipc_request(const Transport& transport, const std::weak_ptr<WindowEntry>& window,
                        SchemeRequest request, platform::SchemeResponder responder) {
  if (request.method == "OPTIONS") {
    SchemeResponse response;
    response.headers.add("Access-Control-Allow-Headers", "*");
    responder(with_cors(std::move(response)));
    return;
  }
  if (request.method != "POST") {
    responder(plain_text(405, "only POST and OPTIONS are allowed"));
    return;
  }
  auto entry = window.lock();
  if (!entry || !entry->native || !entry->native->has_webview()) {
    responder(plain_text(500, "failed to acquire webview reference"));
    return;
  }
  auto call = read_ipc_request(request);
  if (!call) {
    responder(plain_text(500, call.message()));
    return;
  }
  // The answer may come from any thread; the engine takes it on the main thread, and only while
  // the window lives.
  auto deliver = [loop = transport.loop, window,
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
  run_call(transport, entry, std::move(*call), std::move(deliver));
}

}  // namespace quillmar
