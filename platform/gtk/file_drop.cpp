#include "platform/gtk/file_drop.h"

#include <algorithm>
#include <utility>

namespace quillmar::platform::gtk {
namespace {

GdkAtom uri_list() {
  return gdk_atom_intern_static_string("text/uri-list");
}

// The local files of a uri-list; other URIs are left out.
std::vector<std::string> local_paths(GtkSelectionData* data) {
  std::vector<std::string> paths;
  gchar** uris = gtk_selection_data_get_uris(data);
  if (!uris) return paths;
  for (gchar** uri = uris; *uri; ++uri) {
    if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  g_strfreev(uris);
  return paths;
}

}  // namespace

FileDrop::FileDrop(GtkWidget* widget, std::function<void(Drag)> report)
    : widget_(widget), report_(std::move(report)) {
  // Connected before the engine's own handlers run (they are the class handlers), so that a
  // file drag can be taken from it.
  g_signal_connect(widget_, "drag-motion", G_CALLBACK(on_motion), this);
  g_signal_connect(widget_, "drag-leave", G_CALLBACK(on_leave), this);
  g_signal_connect(widget_, "drag-drop", G_CALLBACK(on_drop), this);
  g_signal_connect(widget_, "drag-data-received", G_CALLBACK(on_data), this);
}

FileDrop::~FileDrop() {
  if (leave_idle_) g_source_remove(leave_idle_);
  g_signal_handlers_disconnect_by_data(widget_, this);
}

bool FileDrop::is_file_drag(GdkDragContext* context) const {
  // Drags from inside the page (text, images, links) stay the engine's.
  if (gtk_drag_get_source_widget(context)) return false;
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next) {
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list()) return true;
  }
  return false;
}

PhysicalPosition FileDrop::physical(gint x, gint y) const {
  const int scale = std::max(1, gtk_widget_get_scale_factor(widget_));
  return {x * scale, y * scale};
}

void FileDrop::report(DragPhase phase) {
  Drag drag;
  drag.phase = phase;
  // The window and the web view that fills it share their label: the window reports the drag,
  // so that listeners of either hear of it.
  drag.source = DragSource::Window;
  if (phase == DragPhase::Enter || phase == DragPhase::Drop) drag.paths = paths_;
  if (phase != DragPhase::Leave) drag.position = position_;
  report_(std::move(drag));
}

void FileDrop::reset() {
  if (leave_idle_) g_source_remove(std::exchange(leave_idle_, 0u));
  drag_ = nullptr;
  entered_ = false;
  dropping_ = false;
  paths_.clear();
}

gboolean FileDrop::on_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                             gpointer data) {
  auto* self = static_cast<FileDrop*>(data);
  if (context != self->drag_) {
    if (!self->is_file_drag(context)) return FALSE;
    self->reset();
    self->drag_ = context;
    // Enter is reported with the file list, which comes asynchronously.
    gtk_drag_get_data(self->widget_, context, uri_list(), time);
  }
  if (self->leave_idle_) g_source_remove(std::exchange(self->leave_idle_, 0u));
  self->position_ = self->physical(x, y);
  if (self->entered_) self->report(DragPhase::Over);
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void FileDrop::on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  auto* self = static_cast<FileDrop*>(data);
  if (context != self->drag_) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // A drop is announced by a leave first: report the leave only if no drop follows.
  if (!self->leave_idle_) self->leave_idle_ = g_idle_add(on_left, self);
}

gboolean FileDrop::on_left(gpointer data) {
  auto* self = static_cast<FileDrop*>(data);
  self->leave_idle_ = 0;
  if (self->dropping_) return G_SOURCE_REMOVE;
  if (self->entered_) self->report(DragPhase::Leave);
  self->reset();
  return G_SOURCE_REMOVE;
}

gboolean FileDrop::on_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                           gpointer data) {
  auto* self = static_cast<FileDrop*>(data);
  if (context != self->drag_) return FALSE;
  if (self->leave_idle_) g_source_remove(std::exchange(self->leave_idle_, 0u));
  self->position_ = self->physical(x, y);
  self->dropping_ = true;
  if (self->entered_) {
    self->finish_drop(time);
  } else {
    gtk_drag_get_data(self->widget_, context, uri_list(), time);  // on_data finishes
  }
  return TRUE;
}

void FileDrop::on_data(GtkWidget* widget, GdkDragContext* context, gint, gint,
                       GtkSelectionData* data, guint, guint time, gpointer user) {
  auto* self = static_cast<FileDrop*>(user);
  if (context != self->drag_) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  if (!self->entered_) {
    self->paths_ = local_paths(data);
    self->entered_ = true;
    self->report(DragPhase::Enter);
  }
  if (self->dropping_) self->finish_drop(time);
}

void FileDrop::finish_drop(guint time) {
  report(DragPhase::Drop);
  // Taken as a copy; the source keeps its files.
  gtk_drag_finish(drag_, TRUE, FALSE, time);
  reset();
}

}  // namespace quillmar::platform::gtk
