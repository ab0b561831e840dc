/*
 * Carries messages from the core to a page's callbacks as scripts run in one document. A `Channel`
 * numbers its messages through a shared `State`, while `send_to_callback` sends a single bare
 * value; both go through `deliver`. Small bodies are written into the script itself; larger ones
 * are parked in the queue, and the script makes the page fetch them. When the last handle to a
 * `State` goes, its destructor sends the end message.
 */
#include "bridge/channel.h"

#include <charconv>

#include "bridge/page_delivery.h"
#include "bridge/script_text.h"
#include "bridge/wire_text.h"
#include "commands/command.h"
#include "commands/command_host.h"
#include "support/json_reader.h"

namespace quillmar {
namespace {

using platform::Bytes;

// What the page receives for a message: the object with its index for a channel, the bare
// value for a callback.
struct Framing {
  std::optional<uint64_t> index;

  // `value` is any JavaScript expression, not just JSON. With id 7 and index 3, the value `5`
  // gives `runCallback(7, { message: 5, index: 3 })`; without an index it gives `runCallback(7,
  // 5)`.
  std::string wrap(uint32_t id, std::string_view value) const {
    std::string script = run_callback_prefix(id, value.size() + 40);
    if (index) {
      script += "{ message: ";
      script += value;
      script += ", index: ";
      script += std::to_string(*index);
      script += " }";
    } else {
      script += value;
    }
    script += ')';
    return script;
  }
};

// The framing wraps the variable `response`, so the callback gets the same shape as for an inline
// message. The index is fixed in the text here, so it stays the message's own however late the
// fetch answers.
std::string fetch_script(uint32_t id, uint32_t data_id, const Framing& framing) {
  std::string script = "window.__SHELL_INTERNALS__.invoke('";
  script += kChannelFetchCommand;
  script += "', null, { headers: { '";
  script += kChannelIdHeader;
  script += "': '";
  script += std::to_string(data_id);
  script += "' } }).then((response) => ";
  script += framing.wrap(id, "response");
  script += ").catch(console.error)";
  return script;
}

Result<void> deliver(const ChannelTarget& target, uint32_t id, const Framing& framing,
                     MessageBody body) {
  if (target.window.expired()) return make_error("the web view is gone");
  std::optional<std::string> inline_value;
  // The text is moved out only when it fits inline; a larger body stays whole for parking below.
  if (auto* json = std::get_if<JsonText>(&body); json && json->text.size() <= kInlineJsonLimit) {
    inline_value = std::move(json->text);
  } else if (auto* bytes = std::get_if<Bytes>(&body); bytes && bytes->size() <= kInlineBytesLimit) {
    // The page gets an ArrayBuffer: bytes 1 and 255 become `new Uint8Array([1,255]).buffer`.
    inline_value = "new Uint8Array(" + bytes_as_json_array(bytes->view()) + ").buffer";
  }
  bool posted = false;
  if (inline_value) {
    posted =
        run_in_page(*target.loop, target.window, target.document, framing.wrap(id, *inline_value));
  } else {
    auto data_id = target.queue->park(target.webview_label, target.document, std::move(body));
    if (!data_id) return data_id.error();
    // A page that cannot run the fetch script will never ask for the body.
    auto unpark = [queue = target.queue, owner = target.webview_label, document = target.document,
                   data_id = *data_id](Result<void> ran) {
      if (!ran) queue->take(data_id, owner, document);
    };
    posted = run_in_page(*target.loop, target.window, target.document,
                         fetch_script(id, *data_id, framing), unpark);
    // The script was not posted, so no fetch will come and the parked body is taken out again.
    if (!posted) target.queue->take(*data_id, target.webview_label, target.document);
  }
  if (!posted) return make_error("the application is shutting down");
  return {};
}

}  // namespace

struct Channel::State {
  ChannelTarget target;
  uint32_t id = 0;
  std::atomic<uint64_t> counter{0};

  State(ChannelTarget t, uint32_t i) : target(std::move(t)), id(i) {}
  // A copy would send a second end message from its own destructor.
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  // The last handle is gone: tell the page how many messages there were.
  ~State() {
    std::string end = "{ end: true, index: " + std::to_string(counter.load()) + " }";
    run_in_page(*target.loop, target.window, target.document, run_callback_prefix(id) + end + ")");
  }

  Result<void> send(MessageBody body) {
    // The atomic step gives concurrent senders different indices. After messages 0, 1 and 2 the
    // counter is 3, which is the index the end message carries.
    uint64_t index = counter.fetch_add(1);
    return deliver(target, id, Framing{index}, std::move(body));
  }
};

std::string bytes_as_json_array(std::string_view bytes) {
  std::string out;
  // Room for three digits and a comma per byte, plus the brackets: bytes 0 and 255 reserve 10
  // characters and use 7, `[0,255]`.
  out.reserve(bytes.size() * 4 + 2);
  out += '[';
  char digits[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    // The cast keeps bytes from 128 up positive where char is signed: 0xFF is written 255, not -1.
    // Three digits fit the buffer, so `ec` needs no check.
    auto [end, ec] =
        std::to_chars(digits, digits + sizeof digits, static_cast<unsigned char>(bytes[i]));
    out.append(digits, end);
  }
  out += ']';
  return out;
}

ChannelTarget ChannelTarget::of(const Transport& transport, const Invocation& call) {
  // The document comes from the call's own headers, which ties later messages to the document that
  // made the call.
  return ChannelTarget{transport.loop, transport.channel_data, call.window, call.webview_label,
                       calling_document(call.headers)};
}

Result<uint32_t> parse_channel_reference(const nlohmann::json& value) {
  if (!value.is_string()) {
    return invalid_type(value, "a string");
  }
  const auto& text = value.get_ref<const std::string&>();
  std::optional<uint32_t> id;
  if (std::string_view(text).starts_with(kChannelReferencePrefix)) {
    // A missing prefix and a bad number both leave `id` empty and share the error below.
    id = parse_decimal_u32(std::string_view(text).substr(kChannelReferencePrefix.size()));
  }
  if (!id) {
    return make_error("invalid channel value `" + text +
                      "`, expected a string in the `__CHANNEL__:ID` format");
  }
  return *id;
}

Channel::Channel(ChannelTarget target, uint32_t id)
    : state_(std::make_shared<State>(std::move(target), id)) {}

Result<Channel> Channel::bind(ChannelTarget target, const nlohmann::json& value) {
  auto id = parse_channel_reference(value);
  if (!id) return id.error();
  return Channel(std::move(target), *id);
}

ChannelTarget ChannelTarget::of(const Invocation& call) {
  return of(call.host->transport(), call);
}

uint32_t Channel::id() const {
  // A handle without state answers 0, while its sends return an error.
  return state_ ? state_->id : 0;
}

Result<void> Channel::send(const nlohmann::json& value) {
  return send_json(write_json(value));
}

Result<void> Channel::send_json(std::string json_text) {
  if (!state_) return make_error("no channel to send to");
  return state_->send(JsonText{std::move(json_text)});
}

Result<void> Channel::send_bytes(Bytes bytes) {
  if (!state_) return make_error("no channel to send to");
  return state_->send(std::move(bytes));
}

Result<void> send_to_callback(const ChannelTarget& target, uint32_t id, MessageBody body) {
  // The empty framing sends the value bare, and with no `State` behind it no end message follows.
  return deliver(target, id, Framing{}, std::move(body));
}

}  // namespace quillmar
