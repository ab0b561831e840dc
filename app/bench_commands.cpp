// `bench_stream {size, onData}`: sends one message of `size` zero bytes through the channel
// `onData`, then answers null. It measures how fast a large message reaches the page.
// `bench_emit {event, count, payload}`: emits the event `count` times to everyone, each through
// the core's delivery; `bench_evaluate` with the same arguments runs the same delivery script
// (naming the calling page's listeners of the event) `count` times as bare evaluations. Together
// they measure what the core adds to delivering an event.
#include "app/bench_commands.h"

#include <string>

#include "app/application.h"
#include "app/binding.h"
#include "bridge/channel.h"
#include "bridge/event_scripts.h"
#include "support/json_reader.h"

namespace quillmar {
namespace {

constexpr uint64_t kMaxStreamBytes = uint64_t{1} << 30;

constexpr uint32_t kMaxEvents = 1'000'000;

bool bench_events(Invocation& call) {
  Args args(call);
  auto event = args.required<std::string>("event");
  auto count = args.required<uint32_t>("count");
  auto payload = args.optional<nlohmann::json>("payload").value_or(nullptr);
  if (!args.ok()) return args.fail(call);
  if (count > kMaxEvents) {
    call.responder.fail("count is larger than 1,000,000");
    return true;
  }
  if (call.command == "bench_emit") {
    for (uint32_t i = 0; i < count; ++i) {
      call.app->events().emit(event, payload, EventDelivery::everyone());
    }
  } else {
    auto page = call.window.lock();
    if (!page || !page->native) {
      call.responder.fail("the web view is gone");
      return true;
    }
    const auto ids = call.app->events().ids(call.webview_label, event);
    const std::string script = delivery_script(event, write_json(payload), ids);
    for (uint32_t i = 0; i < count; ++i) (void)page->native->evaluate_script(script);
  }
  call.responder.ok(nullptr);
  return true;
}

}  // namespace

bool handle_bench_command(Invocation& call) {
  if (call.command == "bench_emit" || call.command == "bench_evaluate") return bench_events(call);
  if (call.command != "bench_stream") return false;
  Args args(call);
  auto size = args.required<uint64_t>("size");
  auto target = args.required<nlohmann::json>("onData");
  if (!args.ok()) return args.fail(call);
  if (size > kMaxStreamBytes) {
    call.responder.fail("size is larger than 1 GiB");
    return true;
  }
  auto channel = Channel::bind(call, target);
  if (!channel) {
    call.responder.fail(channel.message());
    return true;
  }
  if (auto sent = channel->send_bytes(platform::Bytes(std::string(size, '\0'))); !sent) {
    call.responder.fail(sent.message());
    return true;
  }
  call.responder.ok(nullptr);
  return true;
}

}  // namespace quillmar
