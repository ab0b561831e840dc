#include "platform/win32/win32_event_loop.h"

#include <algorithm>
#include <utility>

#include "platform/win32/keyboard_shortcuts.h"

namespace quillmar::platform::win32 {
namespace {

constexpr wchar_t kClassName[] = L"QuillmarEventLoop";
constexpr UINT kWake = WM_APP + 1;
// How long one wake may spend on posted tasks before input and painting get their turn.
constexpr ULONGLONG kBatchBudgetMs = 2;

ATOM register_class() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;  // replaced per window, see the constructor
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClassName;
  return RegisterClassExW(&wc);
}

}  // namespace

Win32EventLoop::Win32EventLoop() {
  static const ATOM registered = register_class();
  (void)registered;
  hwnd_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&window_proc));
  }
}

Win32EventLoop::~Win32EventLoop() {
  for (const auto& [id, task] : timers_) KillTimer(hwnd_, id);
  timers_.clear();
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  std::deque<std::function<void()>> late, tasks;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    late.swap(late_);
    tasks.swap(tasks_);
  }
}

LRESULT CALLBACK Win32EventLoop::window_proc(HWND hwnd, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
  auto* loop = reinterpret_cast<Win32EventLoop*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (loop && message == kWake) {
    loop->run_tasks();
    return 0;
  }
  if (loop && message == WM_TIMER) {
    loop->run_timer(wparam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

bool Win32EventLoop::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (ended_ || !hwnd_) {
    // Not destroyed here: a task may own objects that must be released on the main thread.
    // They go with the loop.
    late_.push_back(std::move(task));
    return false;
  }
  tasks_.push_back(std::move(task));
  // PostMessage is safe from any thread; one wake drains every task queued before it runs.
  request_wake();
  return true;
}

bool Win32EventLoop::can_run_now() const {
  if (!is_main_thread()) return false;
  std::lock_guard lock(mutex_);
  return !ended_ && tasks_.empty();
}

void Win32EventLoop::request_wake() {
  if (!wake_posted_ && hwnd_) wake_posted_ = PostMessageW(hwnd_, kWake, 0, 0) != 0;
}

// Runs the tasks that are waiting, in order, for up to kBatchBudgetMs, then lets the queue's
// other messages in and comes back for the rest.
void Win32EventLoop::run_tasks() {
  {
    std::lock_guard lock(mutex_);
    wake_posted_ = false;  // this wake has arrived
  }
  const ULONGLONG until = GetTickCount64() + kBatchBudgetMs;
  bool first = true;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      // After a quit, what still waits is dropped with the loop's end.
      if (tasks_.empty() || quit_requested_) return;
      if (!first && GetTickCount64() >= until) return request_wake();
      first = false;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      // A task may run a modal loop (a dialog, a drag): the tasks behind it still reach the
      // main thread through that loop, so a wake stays on its way while any wait.
      if (!tasks_.empty()) request_wake();
    }
    task();
  }
}

EventLoop::TimerId Win32EventLoop::run_after(std::chrono::milliseconds delay,
                                             std::function<void()> task) {
  const TimerId id = next_timer_++;
  const auto ms = static_cast<UINT>(std::clamp<int64_t>(delay.count(), 0, 0x7FFFFFFF));
  // The system runs a timer no sooner than USER_TIMER_MINIMUM (10 ms): a shorter delay waits
  // that long, which only ever makes a timer late, never early.
  if (hwnd_ && SetTimer(hwnd_, static_cast<UINT_PTR>(id), ms, nullptr)) {
    timers_.emplace(id, std::move(task));
  }
  return id;
}

void Win32EventLoop::run_timer(UINT_PTR id) {
  KillTimer(hwnd_, id);  // one-shot
  auto it = timers_.find(static_cast<TimerId>(id));
  if (it == timers_.end()) return;
  auto task = std::move(it->second);
  timers_.erase(it);
  task();
}

void Win32EventLoop::cancel_timer(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  KillTimer(hwnd_, static_cast<UINT_PTR>(id));
  timers_.erase(it);
}

void Win32EventLoop::drop_queued() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    dropped.swap(tasks_);
  }
  // Destroyed outside the lock: a dropped task may release objects whose destructors post.
}

int Win32EventLoop::run() {
  {
    std::lock_guard lock(mutex_);
    if (!quit_requested_) running_ = true;
  }
  if (running_) {
    MSG msg;
    for (;;) {
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == 0 || got == -1) break;              // WM_QUIT, or an invalid call
      if (translate_window_shortcut(msg)) continue;  // a menu shortcut of the window
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    running_ = false;
  }
  drop_queued();
  std::lock_guard lock(mutex_);
  return status_;
}

void Win32EventLoop::quit(int status) {
  {
    std::lock_guard lock(mutex_);
    if (quit_requested_) return;
    quit_requested_ = true;
    status_ = status;
  }
  // WM_QUIT for the main thread's queue; a modal loop that sees it ends and passes it on.
  if (is_main_thread()) {
    PostQuitMessage(status);
  } else {
    PostThreadMessageW(main_thread_id_, WM_QUIT, static_cast<WPARAM>(status), 0);
  }
}

}  // namespace quillmar::platform::win32
