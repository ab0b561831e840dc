/*
 * Reaches the resource table kept inside the calling window's entry and stores new objects there.
 */
#include "operations/resource_lookup.h"

#include "commands/command_host.h"
#include "commands/window_entry.h"

namespace quillmar {

std::shared_ptr<ResourceTable> caller_resources(const Invocation& call) {
  auto window = call.window.lock();
  if (!window) return nullptr;
  // The pointer aims at the member table but shares ownership of the whole window entry.
  return std::shared_ptr<ResourceTable>(window, &window->webview_resources);
}

Result<uint32_t> add_resource(const Invocation& call, std::shared_ptr<Resource> object) {
  auto table = caller_resources(call);
  if (!table) return make_error("runtime error: the web view is gone");
  return table->add(std::move(object), call.host->platform());
}

}  // namespace quillmar
