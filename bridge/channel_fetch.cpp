/*
 * Answers a page's request for a parked message: a request header carries the data id, the queue
 * gives up the body, and the responder sends it as JSON or bytes, or a failure text.
 */
#include "bridge/channel_fetch.h"

#include "bridge/channel.h"
#include "bridge/page_delivery.h"
#include "bridge/wire_text.h"

namespace quillmar {
namespace {

class ChannelFetchGroup final : public CommandGroup {
 public:
  explicit ChannelFetchGroup(std::shared_ptr<ChannelDataQueue> queue) : queue_(std::move(queue)) {}

  std::string_view name() const override { return kChannelGroupName; }

  bool handle(Invocation& call) override {
    // Returning false leaves the responder unused, so the caller can still answer with it.
    if (call.command != "fetch") return false;
    const std::string* header = call.headers.find(kChannelIdHeader);
    std::optional<uint32_t> id;
    // A header that is absent, not visible ASCII or not a number leaves `id` empty, and all these
    // cases share one failure.
    if (header && is_visible_ascii(*header)) id = parse_decimal_u32(*header);
    if (!id) {
      call.responder.fail("missing channel id header");
      return true;
    }
    auto body = queue_->take(*id, call.webview_label, calling_document(call.headers));
    if (!body) {
      call.responder.fail("data not found");
    } else if (auto* json = std::get_if<JsonText>(&*body)) {
      call.responder.resolve(CallOutcome::ok_json(std::move(json->text)));
    } else {
      call.responder.ok_bytes(std::get<platform::Bytes>(std::move(*body)));
    }
    return true;
  }

 private:
  std::shared_ptr<ChannelDataQueue> queue_;
};

}  // namespace

std::unique_ptr<CommandGroup> make_channel_fetch_group(std::shared_ptr<ChannelDataQueue> queue) {
  return std::make_unique<ChannelFetchGroup>(std::move(queue));
}

}  // namespace quillmar
