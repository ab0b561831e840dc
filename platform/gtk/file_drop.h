// Files dragged from other programs onto a web view. They are reported as drag events and never
// reach the engine, which would otherwise load a dropped file in place of the page. Drags that
// carry no file list, and drags that start inside the web view, are left to the engine.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/window_events.h"

namespace quillmar::platform::gtk {

class FileDrop {
 public:
  // Reports on the main thread, positions in physical pixels from the widget's top-left corner.
  FileDrop(GtkWidget* widget, std::function<void(Drag)> report);
  ~FileDrop();
  FileDrop(const FileDrop&) = delete;
  FileDrop& operator=(const FileDrop&) = delete;

 private:
  static gboolean on_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                            gpointer self);
  static void on_leave(GtkWidget*, GdkDragContext* context, guint time, gpointer self);
  static gboolean on_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                          gpointer self);
  static void on_data(GtkWidget*, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                      guint info, guint time, gpointer self);
  static gboolean on_left(gpointer self);

  bool is_file_drag(GdkDragContext* context) const;
  PhysicalPosition physical(gint x, gint y) const;
  void report(DragPhase phase);
  void finish_drop(guint time);
  void reset();

  GtkWidget* widget_;
  std::function<void(Drag)> report_;
  GdkDragContext* drag_ = nullptr;  // the file drag being followed (not owned)
  bool entered_ = false;            // Enter was reported
  bool dropping_ = false;           // dropped; waiting for the file list
  guint leave_idle_ = 0;            // a leave that a drop may still cancel
  std::vector<std::string> paths_;
  PhysicalPosition position_;
};

}  // namespace quillmar::platform::gtk
