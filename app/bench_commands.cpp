// Benchmark-only commands:
// - `bench_stream {size, onData}`: sends one message of `size` zero bytes through the channel
//   `onData`, then answers null. It measures how fast a large message reaches the page.
// - `bench_messages {count, onData}`: sends `count` messages of mixed kinds and sizes through
//   `onData` (see send_message), then answers null. Every message carries its index, so that
//   the page can tell a lost, repeated or reordered one.
// - `bench_emit {event, count, payload}`: emits the event `count` times to everyone, each through
//   the core's delivery; `bench_evaluate` with the same arguments runs the same delivery script
//   (naming the calling page's listeners of the event) `count` times as bare evaluations.
//   Together they measure what the core adds to delivering an event. With `guarded: true`,
//   `bench_evaluate` runs the script behind the calling document's test, as the core sends it.
#include "app/bench_commands.h"

#include <string>

#include "app/application.h"
#include "bridge/channel.h"
#include "bridge/event_scripts.h"
#include "bridge/page_delivery.h"
#include "commands/binding.h"
#include "support/json_reader.h"

namespace quillmar {
namespace {

constexpr uint64_t kMaxStreamBytes = uint64_t{1} << 30;
constexpr uint32_t kMaxMessages = 10'000'000;
constexpr uint32_t kMaxEvents = 1'000'000;

// Message `i`: every 10,000th 16 MiB of bytes, every 100th a 64 KiB JSON object or 4 KiB of
// bytes (both parked), otherwise a small JSON object or 16 bytes (both inline). Byte messages
// start with the index, 4 bytes little-endian.
Result<void> send_message(Channel& channel, uint32_t i) {
  auto bytes = [i](size_t size) {
    std::string data(size, '\x5a');
    for (size_t b = 0; b < 4; ++b) data[b] = static_cast<char>((i >> (8 * b)) & 0xff);
    return platform::Bytes(std::move(data));
  };
  if (i % 10000 == 9999) return channel.send_bytes(bytes(16u << 20));
  if (i % 100 == 50) {
    return channel.send_json("{\"i\":" + std::to_string(i) + ",\"pad\":\"" +
                             std::string(64 * 1024, 'p') + "\"}");
  }
  if (i % 100 == 51) return channel.send_bytes(bytes(4096));
  if (i % 2 == 0) return channel.send_json("{\"i\":" + std::to_string(i) + "}");
  return channel.send_bytes(bytes(16));
}

bool bench_stream(Invocation& call) {
  Args args(call);
  auto size = args.required<uint64_t>("size");
  Channel channel = args.required("onData", channel_argument(call));
  if (!args.ok()) return args.fail(call);
  if (size > kMaxStreamBytes) {
    call.responder.fail("size is larger than 1 GiB");
    return true;
  }
  if (auto sent = channel.send_bytes(platform::Bytes(std::string(size, '\0'))); !sent) {
    call.responder.fail(sent.message());
    return true;
  }
  call.responder.ok(nullptr);
  return true;
}

bool bench_messages(Invocation& call) {
  Args args(call);
  auto count = args.required<uint32_t>("count");
  Channel channel = args.required("onData", channel_argument(call));
  if (!args.ok()) return args.fail(call);
  if (count > kMaxMessages) {
    call.responder.fail("count is larger than 10,000,000");
    return true;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (auto sent = send_message(channel, i); !sent) {
      call.responder.fail(sent.message());
      return true;
    }
  }
  call.responder.ok(nullptr);
  return true;
}

bool bench_events(Invocation& call) {
  Args args(call);
  auto event = args.required<std::string>("event");
  auto count = args.required<uint32_t>("count");
  auto payload = args.optional<nlohmann::json>("payload").value_or(nullptr);
  const bool guarded = args.optional<bool>("guarded").value_or(false);
  if (!args.ok()) return args.fail(call);
  if (count > kMaxEvents) {
    call.responder.fail("count is larger than 1,000,000");
    return true;
  }
  // The benchmark commands belong to the program itself, whose host is its Application.
  auto* app = dynamic_cast<Application*>(call.host);
  if (!app) return false;
  if (call.command == "bench_emit") {
    for (uint32_t i = 0; i < count; ++i) {
      app->events().emit(event, payload, EventDelivery::everyone());
    }
  } else {
    auto page = call.window.lock();
    if (!page || !page->native) {
      call.responder.fail("the web view is gone");
      return true;
    }
    const auto ids = app->events().ids(call.webview_label, event);
    std::string script = delivery_script(event, write_json(payload), ids);
    if (guarded) script = for_document(calling_document(call.headers), script);
    for (uint32_t i = 0; i < count; ++i) (void)page->native->evaluate_script(script);
  }
  call.responder.ok(nullptr);
  return true;
}

}  // namespace

bool handle_bench_command(Invocation& call) {
  if (call.command == "bench_emit" || call.command == "bench_evaluate") return bench_events(call);
  if (call.command == "bench_stream") return bench_stream(call);
  if (call.command == "bench_messages") return bench_messages(call);
  return false;
}

}  // namespace quillmar
