#include "platform/gtk/download_guard.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/gtk/webkit_compat.h"

namespace quillmar::platform::gtk {
namespace {

// Enough to reach back from a download to the navigation that started it, which comes just
// before it.
constexpr size_t kKeptNavigations = 16;

std::string text_of(const char* chars) {
  return chars ? chars : "";
}

std::string request_uri(WebKitURIRequest* request) {
  return request ? text_of(webkit_uri_request_get_uri(request)) : std::string();
}

// A response its server marked to be saved, whatever its type.
bool is_attachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* value =
      headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  if (!value) return false;
  std::string_view v(value);
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  return v.size() >= 10 && g_ascii_strncasecmp(v.data(), "attachment", 10) == 0 &&
         (v.size() == 10 || v[10] == ';' || v[10] == ' ' || v[10] == '\t');
}

// The name the dialog proposes: a file name only, never a path.
std::string proposed_name(std::string name) {
  std::replace(name.begin(), name.end(), '/', '_');
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

}  // namespace

struct DownloadGuard::Tracked {
  WebKitDownload* download = nullptr;       // owned reference
  std::optional<DownloadDecision> decided;  // decided already, from its response
  GtkFileChooserNative* dialog = nullptr;   // owned, while the player chooses
  std::string destination;                  // the file the engine created, once it has
};

DownloadGuard::DownloadGuard(GtkWindow* window, const WebViewHandlers& handlers)
    : window_(window), handlers_(handlers) {}

DownloadGuard::~DownloadGuard() {
  for (auto& t : downloads_) {
    g_signal_handlers_disconnect_by_data(t->download, this);
    const bool waiting = t->destination.empty();
    if (t->dialog) {
      g_signal_handlers_disconnect_by_data(t->dialog, this);
      gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(t->dialog));
      g_object_unref(t->dialog);
    }
    // A download the player has not placed yet never will be; one being written where the
    // player chose goes on.
    if (waiting) webkit_download_cancel(t->download);
    g_object_unref(t->download);
  }
}

void DownloadGuard::navigation(WebKitNavigationAction* action) {
  navigations_.push_back({request_uri(webkit_navigation_action_get_request(action)),
                          webkit_navigation_action_is_user_gesture(action) != FALSE,
                          top_activation_});
  if (navigations_.size() > kKeptNavigations) navigations_.pop_front();
}

const DownloadGuard::Navigation* DownloadGuard::last_navigation_to(const std::string& uri) const {
  for (auto it = navigations_.rbegin(); it != navigations_.rend(); ++it) {
    if (it->uri == uri) return &*it;
  }
  return nullptr;
}

DownloadDecision DownloadGuard::decide(const DownloadStart& facts) const {
  return handlers_.on_download ? handlers_.on_download(facts) : DownloadDecision{};
}

bool DownloadGuard::response(WebKitResponsePolicyDecision* decision) {
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  if (webkit_response_policy_decision_is_mime_type_supported(decision) && !is_attachment(response))
    return false;
  const std::string uri = request_uri(webkit_response_policy_decision_get_request(decision));
  const Navigation* nav = last_navigation_to(uri);
  const bool gesture = nav && nav->gesture;
  // The engine tells whether this is the top document's own load; a link the player clicked in a
  // child frame may still aim at the top document, so the player must have acted in it.
  const bool top = compat::is_top_document_response(decision) && (!gesture || nav->top_activation);
  const DownloadDecision decided =
      decide({uri, text_of(webkit_uri_response_get_suggested_filename(response)), top, gesture});
  auto* policy = WEBKIT_POLICY_DECISION(decision);
  if (!decided.ask_where || !compat::kDownloadDestinationLater) {
    // Ignored, the load ends where it is: the document shown stays.
    webkit_policy_decision_ignore(policy);
    return true;
  }
  decided_[uri] = decided;
  webkit_policy_decision_download(policy);
  return true;
}

void DownloadGuard::started(WebKitDownload* download) {
  auto t = std::make_unique<Tracked>();
  t->download = WEBKIT_DOWNLOAD(g_object_ref(download));
  const std::string uri = request_uri(webkit_download_get_request(download));
  if (auto it = decided_.find(uri); it != decided_.end()) t->decided = it->second;
  // A decided response's download begins right after it; one left over (its download came under
  // another address) must not let a later download of that address through undecided. Such a
  // download is decided from its navigation instead.
  decided_.clear();
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), this);
  g_signal_connect(download, "created-destination", G_CALLBACK(on_created_destination), this);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), this);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), this);
  downloads_.push_back(std::move(t));
}

DownloadGuard::Tracked* DownloadGuard::find(WebKitDownload* download) {
  for (auto& t : downloads_) {
    if (t->download == download) return t.get();
  }
  return nullptr;
}

void DownloadGuard::forget(WebKitDownload* download) {
  auto it = std::find_if(downloads_.begin(), downloads_.end(),
                         [download](const auto& t) { return t->download == download; });
  if (it == downloads_.end()) return;
  std::unique_ptr<Tracked> t = std::move(*it);
  downloads_.erase(it);
  g_signal_handlers_disconnect_by_data(t->download, this);
  if (t->dialog) {
    g_signal_handlers_disconnect_by_data(t->dialog, this);
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(t->dialog));
    g_object_unref(t->dialog);
  }
  g_object_unref(t->download);
}

gboolean DownloadGuard::on_decide_destination(WebKitDownload* download, gchar* suggested_name,
                                              gpointer self) {
  auto* g = static_cast<DownloadGuard*>(self);
  Tracked* t = g->find(download);
  DownloadDecision decision;
  if (t && t->decided) {
    decision = *t->decided;
  } else if (t) {
    // A download the engine made of a navigation (a link with a `download` attribute): the
    // navigation carried the gesture, and the player's last place of action the frame.
    const std::string uri = request_uri(webkit_download_get_request(download));
    const Navigation* nav = g->last_navigation_to(uri);
    decision =
        g->decide({uri, text_of(suggested_name), nav && nav->top_activation, nav && nav->gesture});
  }
  if (!t || !decision.ask_where || !compat::kDownloadDestinationLater) {
    webkit_download_cancel(download);  // may forget it at once
    return TRUE;
  }
  // Answered later: the download waits, writing nothing, until the player has chosen.
  auto* dialog = gtk_file_chooser_native_new("Save File", g->window_, GTK_FILE_CHOOSER_ACTION_SAVE,
                                             "_Save", "_Cancel");
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!decision.start_folder.empty())
    gtk_file_chooser_set_current_folder(chooser, decision.start_folder.c_str());
  gtk_file_chooser_set_current_name(chooser, proposed_name(text_of(suggested_name)).c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), self);
  t->dialog = dialog;
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return TRUE;
}

void DownloadGuard::on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer self) {
  auto* g = static_cast<DownloadGuard*>(self);
  auto it = std::find_if(g->downloads_.begin(), g->downloads_.end(), [dialog](const auto& t) {
    return t->dialog == GTK_FILE_CHOOSER_NATIVE(dialog);
  });
  if (it == g->downloads_.end()) return;
  Tracked& t = **it;
  bool placed = false;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      // The dialog has asked the player before replacing a file.
      webkit_download_set_allow_overwrite(t.download, TRUE);
      placed = compat::set_download_destination(t.download, path);
      g_free(path);
    }
  }
  g_signal_handlers_disconnect_by_data(dialog, self);
  t.dialog = nullptr;
  g_object_unref(dialog);
  if (!placed) webkit_download_cancel(t.download);  // nothing was written; may forget it
}

void DownloadGuard::on_created_destination(WebKitDownload* download, gchar* destination,
                                           gpointer self) {
  if (Tracked* t = static_cast<DownloadGuard*>(self)->find(download))
    t->destination = compat::download_destination_path(destination);
}

void DownloadGuard::on_failed(WebKitDownload* download, GError*, gpointer self) {
  // No partial file is left where the player asked for a whole one.
  Tracked* t = static_cast<DownloadGuard*>(self)->find(download);
  if (t && !t->destination.empty()) g_unlink(t->destination.c_str());
}

void DownloadGuard::on_finished(WebKitDownload* download, gpointer self) {
  static_cast<DownloadGuard*>(self)->forget(download);
}

}  // namespace quillmar::platform::gtk
