/*
 * Shares the responder between the queued work and the caller's side, so the call can be answered
 * either from the worker or here when the pool refuses it.
 */
#include "operations/worker_task.h"

#include <exception>
#include <string>
#include <utility>

#include "operations/main_thread.h"

namespace quillmar {

void run_on_worker(WorkerPool& workers, const std::shared_ptr<Responder>& responder,
                   std::function<void()> work) {
  const bool spawned = workers.spawn([responder, work = std::move(work)] {
    try {
      work();
    } catch (const std::exception& e) {
      if (responder->pending()) responder->fail(std::string("runtime error: ") + e.what());
    }
  });
  if (!spawned) responder->fail(kSendFailed);
}

}  // namespace quillmar
