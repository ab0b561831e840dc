/*
 * Turns a call posted as JSON text into an InvokeRequest, runs it through run_call and brings the
 * outcome back to one of the two page callbacks the message names. handle_posted_message locks the
 * window, parses the text field by field, and gives run_call a closure that picks the return path:
 * a script run in the page, or a callback channel for larger answers. The parse helpers stop at
 * the first error they meet, and its text ends up in the page's console. The closure holds its own
 * target and callback ids, so it needs nothing from the parsed message once built.
 */
#include "bridge/posted_message.h"

#include "bridge/callback_script.h"
#include "bridge/channel.h"
#include "bridge/invoke.h"
#include "bridge/page_delivery.h"
#include "commands/window_entry.h"
#include "support/json_reader.h"

namespace quillmar {
namespace {

using nlohmann::json;

// The result points into `object`, so the parsed document must outlive its use.
Result<const json*> member(const json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end()) return make_error(std::string("missing field `") + name + "`");
  return &*it;
}

Result<std::string> string_member(const json& object, const char* name) {
  auto value = member(object, name);
  if (!value) return value.error();
  if (!(*value)->is_string()) return invalid_type(**value, "a string");
  return (*value)->get<std::string>();
}

// Tells a number out of range from a value of another type: -1 and 4294967296 are integers and
// give invalid_value, while 1.5 or "7" gives invalid_type.
Result<uint32_t> id_member(const json& object, const char* name) {
  auto value = member(object, name);
  if (!value) return value.error();
  const json& v = **value;
  if (v.is_number_unsigned() && v.get<uint64_t>() <= UINT32_MAX) return v.get<uint32_t>();
  if (v.is_number_integer()) return invalid_value(v, "u32");
  return invalid_type(v, "u32");
}

// An absent or null `options`, or either field within it, leaves the defaults in `out`. A single
// header value that is not a string fails the whole message; `out` may be partly filled by then,
// but the caller discards it.
Result<void> read_options(const json& message, FallbackMessage& out) {
  auto it = message.find("options");
  if (it == message.end() || it->is_null()) return {};
  if (!it->is_object()) return invalid_type(*it, "an options object");
  if (auto headers = it->find("headers"); headers != it->end() && !headers->is_null()) {
    if (!headers->is_object()) return invalid_type(*headers, "a map of header names to texts");
    for (const auto& [name, value] : headers->items()) {
      if (!value.is_string()) return invalid_type(value, "a string");
      out.headers.add(name, value.get<std::string>());
    }
  }
  if (auto blocked = it->find("customProtocolIpcBlocked");
      blocked != it->end() && !blocked->is_null()) {
    if (!blocked->is_boolean()) return invalid_type(*blocked, "a boolean");
    out.custom_protocol_ipc_blocked = blocked->get<bool>();
  }
  return {};
}

std::string console_error_script(std::string_view message) {
  // Written as a JSON string, the message becomes a quoted and escaped script literal, so a quote
  // or backslash in it cannot end the literal early.
  return "console.error(" + write_json(json(message)) + ")";
}

}  // namespace

Result<FallbackMessage> parse_fallback_message(std::string_view text) {
  auto parsed = read_json(text);
  if (!parsed) return parsed.error();
  const json& message = *parsed;
  if (!message.is_object()) return invalid_type(message, "a message object");

  FallbackMessage out;
  auto cmd = string_member(message, "cmd");
  if (!cmd) return cmd.error();
  out.cmd = std::move(*cmd);
  auto callback = id_member(message, "callback");
  if (!callback) return callback.error();
  out.callback = *callback;
  auto error = id_member(message, "error");
  if (!error) return error.error();
  out.error = *error;
  // A missing payload is no error: `out.payload` keeps the null of a default json value.
  if (auto payload = message.find("payload"); payload != message.end()) out.payload = *payload;
  if (auto options = read_options(message, out); !options) return options.error();
  auto key = string_member(message, "__SHELL_INVOKE_KEY__");
  if (!key) return key.error();
  out.invoke_key = std::move(*key);
  return out;
}

void handle_posted_message(const Transport& transport, const std::weak_ptr<WindowEntry>& window,
                           std::string_view text, std::string_view document_url) {
  auto entry = window.lock();
  if (!entry || !entry->native || !entry->native->has_webview()) return;

  auto message = parse_fallback_message(text);
  if (!message) {
    // No document can be told from a text that does not parse.
    run_in_page(*transport.loop, window, {}, console_error_script(message.message()));
    return;
  }
  auto url = parse_url(document_url);
  if (!url) return;

  // Must come before the headers are moved into the call below.
  std::string document = calling_document(message->headers);
  InvokeRequest call;
  // Copied rather than moved, because `may_use_channel` still compares message->cmd further down.
  call.cmd = message->cmd;
  call.callback = message->callback;
  call.error = message->error;
  call.url = std::move(*url);
  call.body = std::move(message->payload);
  call.headers = std::move(message->headers);
  call.invoke_key = std::move(message->invoke_key);

  // Large objects, arrays and byte answers may go through a callback channel, fetched over the
  // `ipc` scheme, unless that scheme is what failed or this is itself a fetch.
  bool may_use_channel =
      message->cmd != kChannelFetchCommand && !message->custom_protocol_ipc_blocked;
  ChannelTarget target{transport.loop, transport.channel_data, window, entry->webview_label,
                       std::move(document)};
  auto deliver = [target = std::move(target), may_use_channel, ok_id = message->callback,
                  error_id = message->error](CallOutcome outcome) mutable {
    switch (outcome.kind) {
      // A failure goes to the error callback by script whatever its size or shape; only successful
      // answers may take the channel.
      case CallOutcome::Kind::Failure:
        run_in_page(*target.loop, target.window, target.document,
                    callback_script(error_id, outcome.json));
        return;
      case CallOutcome::Kind::Bytes:
        if (may_use_channel) {
          (void)send_to_callback(target, ok_id, std::move(outcome.bytes));
        } else {
          run_in_page(*target.loop, target.window, target.document,
                      callback_script(ok_id, bytes_as_json_array(outcome.bytes.view())));
        }
        return;
      case CallOutcome::Kind::Json: {
        // Judged by the first character alone: `[1,2]` may take the channel, while `12` or `"ab"`
        // is written into a script. The empty test has to come first, as front() on an empty
        // string is undefined.
        bool structured =
            !outcome.json.empty() && (outcome.json.front() == '{' || outcome.json.front() == '[');
        if (may_use_channel && structured) {
          (void)send_to_callback(target, ok_id, JsonText{std::move(outcome.json)});
        } else {
          run_in_page(*target.loop, target.window, target.document,
                      callback_script(ok_id, outcome.json));
        }
        return;
      }
    }
  };
  run_call(transport, entry, std::move(call), std::move(deliver));
}

}  // namespace quillmar
