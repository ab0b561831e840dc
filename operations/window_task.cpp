/*
 * Moves a call from the main thread to the worker pool, carrying its responder and a weak
 * reference to its target.
 */
#include "operations/window_task.h"

#include <utility>

#include "operations/worker_task.h"

namespace quillmar {

void spawn_task(Invocation& call, std::weak_ptr<WindowEntry> target, Work work) {
  // The responder is moved out of the call, so from here on answers must go through the task.
  Task task{call.host, std::move(target), std::make_shared<Responder>(std::move(call.responder))};
  run_on_worker(call.host->workers(), task.responder,
                [task, work = std::move(work)] { work(task); });
}

void spawn_for_label(Invocation& call, const std::optional<std::string>& label, FindTarget find,
                     std::string_view not_found, Work work) {
  std::weak_ptr<WindowEntry> target = call.window;
  if (label && !label->empty()) {
    auto entry = find(*call.host, *label);
    if (!entry) return call.responder.fail(not_found);
    target = entry;
  }
  spawn_task(call, std::move(target), std::move(work));
}

std::shared_ptr<WindowEntry> live_window(CommandHost& host,
                                         const std::weak_ptr<WindowEntry>& target) {
  auto entry = target.lock();
  // Comparing entries, not just labels, also rejects a different window now registered under the
  // same label.
  if (!entry || !entry->native || host.window(entry->label) != entry) return nullptr;
  return entry;
}

}  // namespace quillmar
