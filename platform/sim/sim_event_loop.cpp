/*
 * Runs a mutex-guarded task queue and a set of timers on a clock that only advance() moves. Tasks
 * are taken out under the lock and run after it is released, so they may post, set timers or quit.
 * quit() stores a status that run() finds before its next task; run() then ends the loop and
 * post() refuses from there on. run_pending() and run_until() drain the same queue without looking
 * at that status.
 */
#include "platform/sim/sim_event_loop.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace quillmar::platform::sim {

bool SimEventLoop::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    // Set by run(), not by quit(): a task posted between the two is accepted and then dropped.
    if (ended_) return false;
    tasks_.push_back(std::move(task));
  }
  cv_.notify_all();
  return true;
}

bool SimEventLoop::can_run_now() const {
  // The main thread is the one that constructed the loop. The queue must be empty too, so that
  // work done at once does not overtake posted tasks.
  if (std::this_thread::get_id() != main_thread_) return false;
  std::lock_guard lock(mutex_);
  return !ended_ && !quit_status_ && tasks_.empty();
}

int SimEventLoop::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [&] { return quit_status_ || !tasks_.empty(); });
      // Tested before the queue, so a task that quits keeps those behind it from running.
      if (quit_status_) {
        // Tasks still queued are dropped, as a real loop's are once it has ended; outside the
        // lock, as dropping one may release objects that post.
        ended_ = true;
        std::deque<std::function<void()>> dropped;
        dropped.swap(tasks_);
        lock.unlock();
        dropped.clear();
        return *quit_status_;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void SimEventLoop::quit(int status) {
  {
    std::lock_guard lock(mutex_);
    // The first status stands: quit(1) and then quit(0) make run() return 1.
    if (!quit_status_) quit_status_ = status;
  }
  cv_.notify_all();
}

void SimEventLoop::run_pending() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

bool SimEventLoop::run_until(const std::function<bool()>& done, int timeout_ms) {
  // Real time, unlike now(), which stays still here.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      // `done` may turn true on another thread without a task being posted: look again often.
      auto until =
          std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(2));
      if (!cv_.wait_until(lock, until, [&] { return !tasks_.empty(); })) {
        // The deadline is looked at only when no task is waiting, and `done` gets one last chance.
        if (std::chrono::steady_clock::now() >= deadline) return done();
        continue;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
  return true;
}

bool SimEventLoop::ended() const {
  std::lock_guard lock(mutex_);
  return ended_ || quit_status_.has_value();
}

size_t SimEventLoop::pending_tasks() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

SimEventLoop::Clock::time_point SimEventLoop::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

SimEventLoop::TimerId SimEventLoop::run_after(std::chrono::milliseconds delay,
                                              std::function<void()> task) {
  std::lock_guard lock(mutex_);
  const TimerId id = next_timer_++;
  // A negative delay counts as zero. The multimap keeps equal times in insertion order, so timers
  // due together run in the order they were set.
  timers_.emplace(now_ + std::max(delay, std::chrono::milliseconds(0)),
                  std::make_pair(id, std::move(task)));
  return id;
}

// An id that has already run or was never given out is ignored.
void SimEventLoop::cancel_timer(TimerId id) {
  std::function<void()> cancelled;  // released outside the lock
  std::lock_guard lock(mutex_);
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.first == id) {
      cancelled = std::move(it->second.second);
      timers_.erase(it);
      return;
    }
  }
}

void SimEventLoop::advance(std::chrono::milliseconds by) {
  // Tasks already queued run at the old time, so timers they set count from it.
  run_pending();
  Clock::time_point end;
  {
    std::lock_guard lock(mutex_);
    end = now_ + by;
  }
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (timers_.empty() || timers_.begin()->first > end) {
        now_ = end;
        break;
      }
      auto first = timers_.begin();
      // The clock shows the timer's own time while it runs. A 10 ms timer that sets itself again
      // therefore runs at 10, 20 and 30 ms within advance(30 ms), the end included.
      now_ = first->first;
      task = std::move(first->second.second);
      timers_.erase(first);
    }
    task();
    run_pending();
  }
  run_pending();
}

size_t SimEventLoop::pending_timers() const {
  std::lock_guard lock(mutex_);
  return timers_.size();
}

}  // namespace quillmar::platform::sim
