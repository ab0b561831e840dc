// Downloads of one web view: what the engine reports of them, gathered into the facts the core
// decides on (where the download came from, whether the player started it), and the decision
// carried out: the save dialog, or a cancelled download. Nothing is written before the player has
// chosen where.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace quillmar::platform::gtk {

class DownloadGuard {
 public:
  // `window` is the save dialog's parent; both outlive the guard.
  DownloadGuard(GtkWindow* window, const WebViewHandlers& handlers);
  // Downloads still waiting for the player are cancelled, their dialogs closed.
  ~DownloadGuard();
  DownloadGuard(const DownloadGuard&) = delete;
  DownloadGuard& operator=(const DownloadGuard&) = delete;

  // Where the player last acted: in the top document (true) or not (false).
  void top_activation(bool in_top) { top_activation_ = in_top; }
  // A navigation the web view was asked to make, in any frame.
  void navigation(WebKitNavigationAction* action);
  // A response in any frame; answers true when it was one the engine would save rather than show
  // and the guard has decided it.
  bool response(WebKitResponsePolicyDecision* decision);
  // A download of this web view began.
  void started(WebKitDownload* download);

 private:
  struct Navigation {
    std::string uri;
    bool gesture = false;
    bool top_activation = false;
  };
  struct Tracked;

  const Navigation* last_navigation_to(const std::string& uri) const;
  DownloadDecision decide(const DownloadStart& facts) const;
  Tracked* find(WebKitDownload* download);
  void forget(WebKitDownload* download);
  void ask_where(Tracked& tracked, const std::string& suggested_name);
  static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_name,
                                        gpointer self);
  static void on_created_destination(WebKitDownload* download, gchar* destination, gpointer self);
  static void on_failed(WebKitDownload* download, GError* error, gpointer self);
  static void on_finished(WebKitDownload* download, gpointer self);
  static void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer self);

  GtkWindow* window_;
  const WebViewHandlers& handlers_;
  bool top_activation_ = true;  // a page starts with the top document in front
  // The latest navigations, newest last: a download the engine starts from a navigation carries
  // no gesture or frame of its own.
  std::deque<Navigation> navigations_;
  // Responses already decided, by address, until the next download begins.
  std::map<std::string, DownloadDecision> decided_;
  std::vector<std::unique_ptr<Tracked>> downloads_;
};

}  // namespace quillmar::platform::gtk
