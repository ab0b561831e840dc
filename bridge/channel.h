// Channels: a command streams any number of messages to the page that called it. The page
// passes a receiver as an argument, which arrives here as the reference text "__CHANNEL__:<id>",
// the id being the page callback the receiver listens on.
//
// How a command uses one: it binds like any other argument, so a value that is not a channel
// reference fails the call with the invalid-arguments message.
//   Args args(call);
//   Channel channel = args.required("onEvent", channel_argument(call));
//   if (!args.ok()) return args.fail(call);
//   channel.send(nlohmann::json{{"progress", 10}});              // any thread
//   channel.send_bytes(Bytes(std::move(chunk)));
// Copies share one stream; when the last copy goes, the page is told the stream ended.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/channel_data_queue.h"
#include "commands/transport.h"
#include "platform/platform.h"

namespace quillmar {

struct WindowEntry;
struct Invocation;

inline constexpr std::string_view kChannelReferencePrefix = "__CHANNEL__:";
inline constexpr std::string_view kChannelGroupName = "__SHELL_CHANNEL__";
inline constexpr std::string_view kChannelIdHeader = "Shell-Channel-Id";
// Larger messages are parked and fetched over the transport instead of riding in a script.
inline constexpr size_t kInlineJsonLimit = 8191;
inline constexpr size_t kInlineBytesLimit = 1023;

// The web view and document a channel delivers to, and what delivery needs.
struct ChannelTarget {
  platform::EventLoop* loop = nullptr;
  std::shared_ptr<ChannelDataQueue> queue;
  std::weak_ptr<WindowEntry> window;
  std::string webview_label;
  // The calling document (see run_in_page): messages reach only it, and only it may fetch the
  // bodies parked for it. Empty: whatever document the web view holds.
  std::string document;

  static ChannelTarget of(const Transport& transport, const Invocation& call);
  // The calling web view of `call`, through its application's transport.
  static ChannelTarget of(const Invocation& call);
};

// The id in a channel reference. The error is the binding detail the caller wraps in its
// invalid-arguments answer.
Result<uint32_t> parse_channel_reference(const nlohmann::json& value);

// The sending end of a channel. Every method may be called from any thread; messages get their
// index in the order send is entered.
class Channel {
 public:
  // No channel: every send fails. What a failed binding leaves behind.
  Channel() = default;
  Channel(ChannelTarget target, uint32_t id);
  // A sender for the reference `value`; the error is the binding detail.
  static Result<Channel> bind(ChannelTarget target, const nlohmann::json& value);

  uint32_t id() const;
  // Hands one message to the page (in order on the main thread). Fails when the web view is
  // already gone or the application is ending; a page that refuses the script later loses the
  // message without the sender being told.
  Result<void> send(const nlohmann::json& value);
  Result<void> send_json(std::string json_text);
  Result<void> send_bytes(platform::Bytes bytes);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The binding of a channel argument of `call`: a function for Args::required and Args::optional
// that turns a reference into a sender delivering to the calling web view.
inline auto channel_argument(const Invocation& call) {
  return [target = ChannelTarget::of(call)](const nlohmann::json& value) {
    return Channel::bind(target, value);
  };
}

// Delivers one answer to page callback `id` the way a channel delivers a message, but bare: no
// index and no end message. Used for large answers on the message carrier.
Result<void> send_to_callback(const ChannelTarget& target, uint32_t id, MessageBody body);

// The JSON array of numbers for `bytes`, e.g. "[1,2,255]".
std::string bytes_as_json_array(std::string_view bytes);

}  // namespace quillmar
