#include "operations/resources.h"

#include "commands/binding.h"
#include "commands/command_host.h"
#include "commands/window_entry.h"

namespace quillmar {
namespace {

class ResourcesGroup final : public CommandGroup {
 public:
  std::string_view name() const override { return "resources"; }

  bool handle(Invocation& call) override {
    if (call.command != "close") return false;
    Args args(call);
    auto rid = args.required<uint32_t>("rid");
    if (!args.ok()) return args.fail(call);

    // The first table that holds the id wins: the web view's, the window's, the application's.
    // The object goes when the last holder lets go of it, here or in a menu that holds it.
    std::shared_ptr<Resource> closed;
    if (auto window = call.window.lock()) {
      closed = window->webview_resources.take(rid);
      if (!closed) closed = window->window_resources.take(rid);
    }
    if (!closed) closed = call.host->resources().take(rid);
    if (!closed) {
      call.responder.fail(invalid_resource(rid));
    } else {
      call.responder.ok(nullptr);
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<CommandGroup> make_resources_group() {
  return std::make_unique<ResourcesGroup>();
}

}  // namespace quillmar
