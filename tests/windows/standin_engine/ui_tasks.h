// Work the stand-in does later on the launcher's UI thread, as the engine calls back: posted
// messages to a message-only window of its own, run by the launcher's message loop, and timers
// on that window.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>

namespace standin {

class UiTasks {
 public:
  UiTasks();
  ~UiTasks();
  UiTasks(const UiTasks&) = delete;
  UiTasks& operator=(const UiTasks&) = delete;

  // Runs `task` on a later turn of the message loop, after what was posted before it.
  void post(std::function<void()> task);
  // Runs `task` every `ms` until it answers false.
  void every(UINT ms, std::function<bool()> task);

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);

  HWND window_ = nullptr;
  std::deque<std::function<void()>> queue_;
  std::map<UINT_PTR, std::function<bool()>> timers_;
  UINT_PTR next_timer_ = 1;
};

}  // namespace standin
