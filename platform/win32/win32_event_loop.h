// The Win32 message loop as the core's event loop. Posted tasks wait in one queue; a message
// to a hidden message-only window wakes the loop, which drains them in order. A window message
// (not a thread message) is used because modal loops (a dialog, a window being dragged) dispatch
// window messages but drop thread messages. Timers are SetTimer timers on the same window, so
// they too run on the main thread, in modal loops as well. When the loop ends, the tasks still
// queued are dropped (destroyed unrun), so that whoever waits for one learns it will never run.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/platform.h"

namespace quillmar::platform::win32 {

class Win32EventLoop final : public EventLoop {
 public:
  // On the main thread: the thread whose messages the loop pumps.
  Win32EventLoop();
  ~Win32EventLoop() override;
  Win32EventLoop(const Win32EventLoop&) = delete;
  Win32EventLoop& operator=(const Win32EventLoop&) = delete;

  bool post(std::function<void()> task) override;
  bool can_run_now() const override;
  int run() override;
  void quit(int status) override;
  Clock::time_point now() const override { return Clock::now(); }
  TimerId run_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void cancel_timer(TimerId id) override;

  bool is_main_thread() const { return std::this_thread::get_id() == main_thread_; }

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void run_tasks();
  // Posts a wake message unless one is on its way; with mutex_ held.
  void request_wake();
  void run_timer(UINT_PTR id);
  void drop_queued();

  const std::thread::id main_thread_ = std::this_thread::get_id();
  const DWORD main_thread_id_ = GetCurrentThreadId();
  HWND hwnd_ = nullptr;       // the message-only window that wakes the loop
  mutable std::mutex mutex_;  // the queue, and post() against the end of the loop
  std::deque<std::function<void()>> tasks_;
  std::deque<std::function<void()>> late_;  // posted after the end; released on the main thread
  bool wake_posted_ = false;                // a wake message is on its way, not yet received
  bool ended_ = false;
  bool quit_requested_ = false;
  bool running_ = false;
  int status_ = 0;
  // Timers not yet run (main thread only); the id is SetTimer's.
  std::map<TimerId, std::function<void()>> timers_;
  TimerId next_timer_ = 1;
};

}  // namespace quillmar::platform::win32
