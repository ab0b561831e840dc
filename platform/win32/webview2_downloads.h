// Downloads of a WebView2 web view: the facts the core decides on, gathered from the navigations
// the engine reported (a download is a navigation the engine chose to save rather than show),
// and the decision carried out: the save dialog, whose choice alone says where the file lands, or
// a cancelled download. The web view stays on its document either way.
#pragma once

#include <windows.h>

#include <deque>
#include <string>

#include "platform/platform.h"
#include "platform/win32/webview2_compat.h"

namespace quillmar::platform::win32 {

class RecentNavigations {
 public:
  // A navigation the engine is starting: in the top document or a child frame, and whether the
  // player's click or key press started it.
  void started(std::string uri, bool top_document, bool user_initiated);
  // What is known of a download from `url`: its latest navigation says where it started and
  // whether the player started it. A download with no navigation behind it (a script's own, or
  // one forgotten among many later navigations) is counted as not the player's, so the core
  // refuses it.
  DownloadStart facts(std::string url, std::string suggested_name) const;

 private:
  struct Navigation {
    std::string uri;
    bool top_document = false;
    bool user_initiated = false;
  };
  std::deque<Navigation> recent_;  // newest last, a few only
};

// The file name of an engine-proposed path ("C:\Users\a\Downloads\save.dat" gives "save.dat").
std::string file_name_of(const std::wstring& path);

// Carries out `decision` on the engine's download: cancels it, or holds the engine (a deferral)
// while the save dialog, owned by `owner`, asks the player where; a cancelled dialog cancels it.
// The dialog runs from the event loop, after the engine's callback has returned.
void carry_out_download(EventLoop& loop, HWND owner, ICoreWebView2DownloadStartingEventArgs* args,
                        const DownloadDecision& decision, const std::string& suggested_name);

}  // namespace quillmar::platform::win32
