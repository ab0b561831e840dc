/*
 * Cancels and rearms a single event-loop timer so that the request queue's tick() runs when its
 * deadline passes.
 */
#include "platform/window_request_timer.h"

#include <algorithm>

namespace quillmar::platform {

WindowRequestTimer::~WindowRequestTimer() {
  if (timer_) loop_.cancel_timer(timer_);
}

void WindowRequestTimer::watch() {
  if (timer_) loop_.cancel_timer(timer_);
  timer_ = 0;
  const auto deadline = requests_.deadline();
  if (!deadline) return;
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - loop_.now());
  timer_ = loop_.run_after(std::max(wait, std::chrono::milliseconds(0)), [this] {
    // This timer has fired, so watch() must not cancel its id.
    timer_ = 0;
    requests_.tick(loop_.now());
    watch();
  });
}

}  // namespace quillmar::platform
