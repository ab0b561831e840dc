// The GTK main loop as the core's event loop. Posted tasks wait in one queue that a
// default-priority idle drains in order, one task per dispatch so that input and drawing go on
// between them. When the loop ends, the tasks still queued are dropped (destroyed unrun), so
// that whoever waits for one learns it will never run.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <glib.h>

#include "platform/platform.h"

namespace quillmar::platform::gtk {

class GtkEventLoop final : public EventLoop {
 public:
  GtkEventLoop() = default;
  ~GtkEventLoop() override;
  GtkEventLoop(const GtkEventLoop&) = delete;
  GtkEventLoop& operator=(const GtkEventLoop&) = delete;

  bool post(std::function<void()> task) override;
  bool can_run_now() const override;
  int run() override;
  void quit(int status) override;
  Clock::time_point now() const override { return Clock::now(); }
  TimerId run_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void cancel_timer(TimerId id) override;

 private:
  static gboolean run_next(gpointer self);
  static gboolean run_timer(gpointer data);
  void drop_queued();

  const std::thread::id main_thread_ = std::this_thread::get_id();  // made on the main thread
  mutable std::mutex mutex_;  // the queue, and post() against the end of the loop
  std::deque<std::function<void()>> tasks_;
  std::deque<std::function<void()>> late_;  // posted after the end; released on the main thread
  guint idle_ = 0;                          // the draining idle while one is attached
  bool ended_ = false;
  bool quit_requested_ = false;
  int status_ = 0;
  // Timers not yet run, by their GLib source (main thread only).
  struct Timer {
    GtkEventLoop* loop;
    guint source;
    std::function<void()> task;
  };
  std::map<guint, Timer*> timers_;
};

}  // namespace quillmar::platform::gtk
