// `bench_stream {size, onData}`: sends one message of `size` zero bytes through the channel
// `onData`, then answers null. It measures how fast a large message reaches the page.
#include "app/bench_commands.h"

#include <string>

#include "app/binding.h"
#include "bridge/channel.h"

namespace quillmar {
namespace {

constexpr uint64_t kMaxStreamBytes = uint64_t{1} << 30;

}  // namespace

bool handle_bench_command(Invocation& call) {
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
