#include "platform/gtk/gtk_event_loop.h"

#include <gtk/gtk.h>

#include <memory>

namespace quillmar::platform::gtk {
namespace {

gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

// GLib owned the task until here.
void free_task(gpointer data) { std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(data)); }

}  // namespace

bool GtkEventLoop::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (ended_) return false;
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, owned.release(), free_task);
  return true;
}

int GtkEventLoop::run() {
  {
    std::lock_guard lock(mutex_);
    if (quit_requested_) {
      ended_ = true;
      return status_;
    }
  }
  gtk_main();
  std::lock_guard lock(mutex_);
  ended_ = true;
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
