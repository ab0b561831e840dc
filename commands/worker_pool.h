// Worker threads for the operations that must not run on the main thread. They reach window
// state only by posting to the main thread's event loop.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace quillmar {

class WorkerPool {
 public:
  explicit WorkerPool(size_t threads);
  // Joins: waits for every task already spawned.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs `task` on a worker, independently of the others. Answers false, and drops the task,
  // once the pool has been joined.
  bool spawn(std::function<void()> task);
  // Waits for every task spawned so far; later spawns are refused. Never from a worker.
  void join();

  // The pool size for this machine: one worker per core, at least two, so that a task waiting
  // for the main thread does not hold up every other.
  static size_t default_size();

 private:
  struct Threads;
  std::mutex mutex_;  // orders spawn() against join()
  bool joined_ = false;
  std::unique_ptr<Threads> threads_;
};

}  // namespace quillmar
