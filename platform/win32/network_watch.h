// The system's word that the network may be back: IP interface notifications, handed to the
// main thread through the event loop.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/platform.h"

namespace quillmar::platform::win32 {

class NetworkWatch {
 public:
  explicit NetworkWatch(EventLoop& loop) : loop_(loop) {}
  ~NetworkWatch();
  NetworkWatch(const NetworkWatch&) = delete;
  NetworkWatch& operator=(const NetworkWatch&) = delete;

  // Runs `on_available` on the main thread each time an interface comes up or changes while it
  // is connected (a cable plugged in, a new address, a VPN up): what a failed load may have
  // waited for. The first call starts the system's notifications.
  void add(std::function<void()> on_available);

  // Runs the watchers on the main thread, as a notification does.
  void notify();

 private:
  using Watchers = std::vector<std::function<void()>>;

  EventLoop& loop_;
  // Shared with tasks already posted, which skip the watchers once this object is gone.
  std::shared_ptr<Watchers> watchers_ = std::make_shared<Watchers>();
  HANDLE notification_ = nullptr;
};

}  // namespace quillmar::platform::win32
