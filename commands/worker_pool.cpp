/*
 * Runs tasks on an asio thread pool until join() closes it; joined_, guarded by the mutex, decides
 * whether spawn() still posts.
 */
#include "commands/worker_pool.h"

#include <algorithm>
#include <thread>
#include <utility>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace quillmar {

struct WorkerPool::Threads {
  explicit Threads(size_t n) : pool(n) {}
  asio::thread_pool pool;
};

WorkerPool::WorkerPool(size_t threads)
    : threads_(std::make_unique<Threads>(std::max<size_t>(1, threads))) {}

WorkerPool::~WorkerPool() {
  join();
}

bool WorkerPool::spawn(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (joined_) return false;
  // Posted under the lock, so an accepted task is queued before join() can set the flag and start
  // waiting.
  asio::post(threads_->pool, std::move(task));
  return true;
}

void WorkerPool::join() {
  {
    std::lock_guard lock(mutex_);
    if (joined_) return;
    joined_ = true;
  }
  // Without stop(), join() lets the pool finish the work already queued.
  threads_->pool.join();
}

size_t WorkerPool::default_size() {
  // hardware_concurrency() may answer 0 when the count is unknown; the result is then 2.
  return std::max(2u, std::thread::hardware_concurrency());
}

}  // namespace quillmar
