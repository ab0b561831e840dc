// How an operation runs off the main thread: as one task on the application's worker pool,
// which answers the call whatever happens to the work.
#pragma once

#include <functional>
#include <memory>

#include "commands/call.h"
#include "commands/worker_pool.h"

namespace quillmar {

// Runs `work` on a worker. An exception it lets escape answers the call with "runtime error: "
// and its text (if the work had not answered yet); a pool that has stopped answers with the
// send failure of the main-thread queue.
void run_on_worker(WorkerPool& workers, const std::shared_ptr<Responder>& responder,
                   std::function<void()> work);

}  // namespace quillmar
