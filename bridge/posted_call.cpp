/*
 * Handles calls that arrive as a single text message and answers them with a text.
 * read_posted_call cuts the head into its fields and leaves the rest as arguments;
 * handle_posted_call checks origin and key, parses the arguments and dispatches. The answer comes
 * back through a deliver function that picks the success or error id and replies only while the
 * window lives.
 */
#include "bridge/posted_call.h"

#include "bridge/channel.h"
#include "bridge/invoke.h"
#include "bridge/ipc_scheme.h"
#include "bridge/page_delivery.h"
#include "bridge/wire_text.h"
#include "commands/window_entry.h"
#include "support/json_reader.h"
#include "support/url.h"

namespace quillmar {
namespace {

// The text up to `separator`, which `text` then starts after; nullopt when there is none.
std::optional<std::string_view> take_until(std::string_view& text, char separator) {
  // The separator is consumed too: "7 8 x" cut at a space gives "7" and leaves "8 x". Without a
  // separator the text stays untouched.
  const size_t at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view part = text.substr(0, at);
  text.remove_prefix(at + 1);
  return part;
}

Result<void> read_headers(std::string_view text, Headers& out) {
  // No header text means no headers, which is not an error.
  if (text.empty()) return {};
  auto parsed = read_json(text);
  if (!parsed) return parsed.error();
  if (!parsed->is_object()) return make_error("the headers are not an object");
  for (const auto& [name, value] : parsed->items()) {
    if (!value.is_string()) return make_error("a header value is not a text");
    out.add(name, value.get<std::string>());
  }
  return {};
}

// The reply's text for an answer; bytes go to the page as a callback message instead.
std::string reply_text(const ChannelTarget& target, uint32_t ok_id, uint32_t error_id,
                       CallOutcome outcome) {
  switch (outcome.kind) {
    case CallOutcome::Kind::Json:
      return posted_call_reply(ok_id, 'j', outcome.json);
    case CallOutcome::Kind::Failure:
      return posted_call_reply(error_id, 'j', outcome.json);
    // The bytes leave through the callback with the success id, so the reply itself carries no
    // text.
    case CallOutcome::Kind::Bytes:
      (void)send_to_callback(target, ok_id, std::move(outcome.bytes));
      return {};
  }
  return {};
}

}  // namespace

// For example, "7 8 a%20b K", then the lines "d1", "{}" and "[1]", gives callback 7, error 8,
// command "a b", key K, document d1, no headers and arguments "[1]". A space inside the command
// must be percent-encoded, since a raw one ends the field.
Result<PostedCall> read_posted_call(std::string_view text) {
  auto callback = take_until(text, ' ');
  auto error = take_until(text, ' ');
  auto command = take_until(text, ' ');
  auto key = take_until(text, '\n');
  auto document = take_until(text, '\n');
  auto headers = take_until(text, '\n');
  // An empty field passes here as long as its separator is present; only a missing separator
  // fails.
  if (!callback || !error || !command || !key || !document || !headers) {
    return make_error("not a call");
  }
  PostedCall out;
  InvokeRequest& call = out.call;
  auto callback_id = parse_decimal_u32(*callback);
  auto error_id = parse_decimal_u32(*error);
  if (!callback_id || !error_id) return make_error("the ids are not numbers");
  call.callback = *callback_id;
  call.error = *error_id;
  call.cmd = percent_decode_lossy(*command);
  call.invoke_key = std::string(*key);
  if (auto read = read_headers(*headers, call.headers); !read) return read.error();
  // The bridge's own header wins over one of the caller's, as on the scheme.
  if (!document->empty()) call.headers.set(kDocumentHeader, std::string(*document));
  // Whatever follows the third line break is arguments, further line breaks included.
  out.arguments = text;
  return out;
}

// Id 12 with kind 'j' and body "null" becomes "12:jnull".
std::string posted_call_reply(uint32_t id, char kind, std::string_view body) {
  std::string text = std::to_string(id);
  text.reserve(text.size() + 2 + body.size());
  text += ':';
  text += kind;
  text += body;
  return text;
}

void handle_posted_call(const Transport& transport, const std::weak_ptr<WindowEntry>& window,
                        std::string_view text, std::string_view origin,
                        platform::MessageReply reply) {
  auto entry = window.lock();
  if (!entry || !entry->native || !entry->native->has_webview()) return;
  auto posted = read_posted_call(text);
  // Without a parsed call there is no error id to reply to, so the message is dropped.
  if (!posted) return;
  InvokeRequest& call = posted->call;
  // In the scheme's order: the origin, the key, then the arguments.
  auto url = parse_url(origin);
  if (!url) {
    // Refusals made here are plain text, marked 't'; a command's own failure is JSON, marked 'j'.
    reply(posted_call_reply(call.error, 't', kNoOriginRefusal));
    return;
  }
  if (!accept_invoke_key(transport, call.invoke_key)) return;
  // A call without arguments gets an empty object, as an empty JSON body does on the scheme.
  auto arguments = posted->arguments.empty() ? Result<nlohmann::json>(nlohmann::json::object())
                                             : read_json(posted->arguments);
  if (!arguments) {
    reply(posted_call_reply(call.error, 't', arguments.message()));
    return;
  }
  call.url = std::move(*url);
  call.body = std::move(*arguments);

  // The target and both ids must be taken from the call before dispatch moves it away.
  ChannelTarget target{transport.loop, transport.channel_data, window, entry->webview_label,
                       calling_document(call.headers)};
  auto deliver = [target = std::move(target), reply = std::move(reply), ok_id = call.callback,
                  error_id = call.error](CallOutcome outcome) mutable {
    // Read out first, because the post below moves the target into its function.
    platform::EventLoop* loop = target.loop;
    // An answer made at once on the main thread, with nothing queued before it, goes back
    // without another trip through the loop.
    if (loop->can_run_now()) {
      if (!target.window.expired()) reply(reply_text(target, ok_id, error_id, std::move(outcome)));
      return;
    }
    loop->post([target = std::move(target), reply = std::move(reply), ok_id, error_id,
                outcome = std::move(outcome)]() mutable {
      // The window may have gone while the answer was queued, so it is tested when the function
      // runs.
      if (target.window.expired()) return;
      reply(reply_text(target, ok_id, error_id, std::move(outcome)));
    });
  };
  transport.dispatch(entry, std::move(call), Responder(std::move(deliver)));
}

}  // namespace quillmar
