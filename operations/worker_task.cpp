#include "operations/worker_task.h"

#include <exception>
#include <utility>

namespace quillmar {

void spawn_task(Invocation& call, std::weak_ptr<WindowEntry> target, Work work) {
  Task task{call.app, std::move(target), std::make_shared<Responder>(std::move(call.responder))};
  const bool spawned = call.app->workers().spawn([task, work = std::move(work)] {
    try {
      work(task);
    } catch (const std::exception& e) {
      if (task.responder->pending())
        task.responder->fail(std::string("runtime error: ") + e.what());
    }
  });
  if (!spawned) task.responder->fail(kSendFailed);
}

void spawn_for_label(Invocation& call, const std::optional<std::string>& label, FindTarget find,
                     std::string_view not_found, Work work) {
  std::weak_ptr<WindowEntry> target = call.window;
  if (label && !label->empty()) {
    auto entry = find(*call.app, *label);
    if (!entry) return call.responder.fail(not_found);
    target = entry;
  }
  spawn_task(call, std::move(target), std::move(work));
}

std::shared_ptr<WindowEntry> live_window(Application& app,
                                         const std::weak_ptr<WindowEntry>& target) {
  auto entry = target.lock();
  if (!entry || !entry->native || app.window(entry->label) != entry) return nullptr;
  return entry;
}

}  // namespace quillmar
