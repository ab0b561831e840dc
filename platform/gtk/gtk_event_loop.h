// The GTK main loop as the core's event loop. Posted tasks run as default-priority idles, which
// GLib dispatches in the order they were added.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/platform.h"

namespace quillmar::platform::gtk {

class GtkEventLoop final : public EventLoop {
 public:
  bool post(std::function<void()> task) override;
  int run() override;
  void quit(int status) override;

 private:
  std::mutex mutex_;  // orders post() against the end of the loop
  bool ended_ = false;
  bool quit_requested_ = false;
  int status_ = 0;
};

}  // namespace quillmar::platform::gtk
