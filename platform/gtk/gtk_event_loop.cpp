#include "platform/gtk/gtk_event_loop.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace quillmar::platform::gtk {

namespace {
// How long one main-loop iteration may spend on posted tasks.
constexpr gint64 kBatchBudgetUs = 2000;
}  // namespace

GtkEventLoop::~GtkEventLoop() {
  for (auto [source, timer] : timers_) {
    g_source_remove(source);
    delete timer;
  }
  std::deque<std::function<void()>> late;
  {
    std::lock_guard lock(mutex_);
    if (idle_) g_source_remove(idle_);
    late.swap(late_);
  }
}

bool GtkEventLoop::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (ended_) {
    // Not destroyed here: a task may own engine objects (an unanswered request) that must be
    // released on the main thread. They go with the loop.
    late_.push_back(std::move(task));
    return false;
  }
  tasks_.push_back(std::move(task));
  // g_idle_add is safe from any thread and wakes the main context.
  if (!idle_) idle_ = g_idle_add_full(G_PRIORITY_DEFAULT, run_next, this, nullptr);
  return true;
}

bool GtkEventLoop::can_run_now() const {
  if (std::this_thread::get_id() != main_thread_) return false;
  std::lock_guard lock(mutex_);
  return !ended_ && tasks_.empty();
}

// Runs the tasks that are waiting, in order, for up to kBatchBudgetUs: a main-loop iteration per
// task would cost more than most tasks (an event's delivery, an answer) do themselves, while a
// bounded batch still lets input and drawing in between.
gboolean GtkEventLoop::run_next(gpointer self) {
  auto* loop = static_cast<GtkEventLoop*>(self);
  const gint64 until = g_get_monotonic_time() + kBatchBudgetUs;
  bool first = true;
  do {
    std::function<void()> task;
    {
      std::lock_guard lock(loop->mutex_);
      if (loop->tasks_.empty()) {
        loop->idle_ = 0;
        return G_SOURCE_REMOVE;
      }
      // After a quit, what still waits is the shutdown's to cancel, as before the batch.
      if (loop->quit_requested_ && !first) return G_SOURCE_CONTINUE;
      first = false;
      task = std::move(loop->tasks_.front());
      loop->tasks_.pop_front();
    }
    task();
  } while (g_get_monotonic_time() < until);
  return G_SOURCE_CONTINUE;
}

GtkEventLoop::TimerId GtkEventLoop::run_after(std::chrono::milliseconds delay,
                                              std::function<void()> task) {
  auto* timer = new Timer{this, 0, std::move(task)};
  const auto ms = static_cast<guint>(std::clamp<int64_t>(delay.count(), 0, G_MAXUINT));
  timer->source = g_timeout_add_full(G_PRIORITY_DEFAULT, ms, run_timer, timer, nullptr);
  timers_[timer->source] = timer;
  return timer->source;
}

gboolean GtkEventLoop::run_timer(gpointer data) {
  std::unique_ptr<Timer> timer(static_cast<Timer*>(data));
  timer->loop->timers_.erase(timer->source);
  timer->task();
  return G_SOURCE_REMOVE;
}

void GtkEventLoop::cancel_timer(TimerId id) {
  auto it = timers_.find(static_cast<guint>(id));
  if (it == timers_.end()) return;
  std::unique_ptr<Timer> timer(it->second);
  timers_.erase(it);
  g_source_remove(timer->source);
}

void GtkEventLoop::drop_queued() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    dropped.swap(tasks_);
  }
  // Outside the lock: a dropped task may release objects whose destructors post.
}

int GtkEventLoop::run() {
  bool run_loop = false;
  {
    std::lock_guard lock(mutex_);
    run_loop = !quit_requested_;
  }
  if (run_loop) gtk_main();
  drop_queued();
  std::lock_guard lock(mutex_);
  return status_;
}

void GtkEventLoop::quit(int status) {
  std::lock_guard lock(mutex_);
  if (quit_requested_) return;
  quit_requested_ = true;
  status_ = status;
  if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace quillmar::platform::gtk
