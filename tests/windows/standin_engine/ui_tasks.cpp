#include "tests/windows/standin_engine/ui_tasks.h"

#include <utility>

namespace standin {
namespace {

constexpr UINT kRunTask = WM_APP + 7;
constexpr wchar_t kClass[] = L"QuillmarStandinEngineTasks";

}  // namespace

UiTasks::UiTasks() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &UiTasks::procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);  // fails harmlessly when an earlier environment registered it
  window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

UiTasks::~UiTasks() {
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

void UiTasks::post(std::function<void()> task) {
  queue_.push_back(std::move(task));
  PostMessageW(window_, kRunTask, 0, 0);
}

void UiTasks::every(UINT ms, std::function<bool()> task) {
  const UINT_PTR id = next_timer_++;
  timers_[id] = std::move(task);
  SetTimer(window_, id, ms, nullptr);
}

LRESULT CALLBACK UiTasks::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* self = reinterpret_cast<UiTasks*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && message == kRunTask && !self->queue_.empty()) {
    auto task = std::move(self->queue_.front());
    self->queue_.pop_front();
    task();  // may destroy `self` (the last reference to the engine went): nothing after this
    return 0;
  }
  if (self && message == WM_TIMER) {
    auto it = self->timers_.find(w);
    if (it == self->timers_.end()) return 0;
    auto task = it->second;  // a copy: the task may add timers
    const bool again = task();
    // The task may have let the engine, and these tasks with it, go.
    self = reinterpret_cast<UiTasks*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && !again) {
      KillTimer(window, w);
      self->timers_.erase(w);
    }
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

}  // namespace standin
