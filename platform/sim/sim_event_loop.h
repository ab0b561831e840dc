// An in-memory event loop: posted tasks run in order, either blocking in run() or drained by
// run_pending(); its clock and timers move only when a test advances them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/platform.h"

namespace quillmar::platform::sim {

class SimEventLoop final : public EventLoop {
 public:
  bool post(std::function<void()> task) override;
  bool can_run_now() const override;
  int run() override;
  void quit(int status) override;
  // Runs every task queued so far and those they queue, on the calling thread.
  void run_pending();
  // Runs tasks until `done` holds, waiting for tasks posted from other threads (tests with
  // worker pools); gives up after `timeout_ms`.
  bool run_until(const std::function<bool()>& done, int timeout_ms = 5000);
  bool ended() const;
  // Tasks queued and not yet run.
  size_t pending_tasks() const;

  // The loop's clock stands still until a test moves it on.
  Clock::time_point now() const override;
  TimerId run_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void cancel_timer(TimerId id) override;
  // Moves the clock on by `by`, running each timer that falls due (in time order, at its time)
  // and the tasks queued so far.
  void advance(std::chrono::milliseconds by);
  // Timers waiting to run.
  size_t pending_timers() const;

 private:
  const std::thread::id main_thread_ = std::this_thread::get_id();
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  std::optional<int> quit_status_;
  bool ended_ = false;
  Clock::time_point now_ = Clock::time_point(std::chrono::hours(1));
  TimerId next_timer_ = 1;
  std::multimap<Clock::time_point, std::pair<TimerId, std::function<void()>>> timers_;
};

}  // namespace quillmar::platform::sim
