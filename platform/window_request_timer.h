// Keeps one timer on the event loop at the deadline of the window request that waits for the
// window manager's answer, so that a request it never answers does not hold up the next one.
#pragma once

#include "platform/platform.h"
#include "platform/window_requests.h"

namespace quillmar::platform {

class WindowRequestTimer {
 public:
  WindowRequestTimer(EventLoop& loop, WindowRequests& requests)
      : loop_(loop), requests_(requests) {}
  ~WindowRequestTimer();
  WindowRequestTimer(const WindowRequestTimer&) = delete;
  WindowRequestTimer& operator=(const WindowRequestTimer&) = delete;

  // Call after every change to the requests: a request posted or an answer received.
  void watch();

 private:
  EventLoop& loop_;
  WindowRequests& requests_;
  EventLoop::TimerId timer_ = 0;
};

}  // namespace quillmar::platform
