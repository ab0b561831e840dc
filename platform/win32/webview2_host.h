// One WebView2 web view in a child window of ours: the environment (profile folder, browser
// switches, language), the controller that fills the child window, the settings, the start-up
// scripts, the custom schemes and the engine's events, reported to the core's handlers.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/com_ptr.h"
#include "platform/win32/webview2_compat.h"
#include "platform/win32/webview2_downloads.h"

namespace quillmar::platform::win32 {

// How a failed navigation is reported: what the engine says went wrong.
LoadFailureKind load_failure_kind(COREWEBVIEW2_WEB_ERROR_STATUS status);

// The start-up script that passes the page's posted messages (the `ipc` global's event) to the
// engine's message channel, in the top document only.
extern const char kMessageRelayScript[];

// A start-up script as the engine runs it: in the top document only, and not in a document under
// one of `scriptless_prefixes`. The engine runs document scripts in every frame and has no
// per-address exclusions, so the script stops itself first; its own text is unchanged, its
// top-level declarations keep their global scope.
std::wstring guarded_startup_script(const std::string& script,
                                    const std::vector<std::string>& scriptless_prefixes);

class WebViewHost {
 public:
  // Creates the web view in `parent`, waiting (the message loop running) until the engine has
  // made it; fails with "failed to create webview: " and the engine's error. `handlers` belongs
  // to the window and outlives the host; `on_page_close` runs when a page asks to close the
  // window (the window removes the host).
  static Result<std::unique_ptr<WebViewHost>> create(HWND parent, EventLoop& loop,
                                                     const WebViewSpec& desc,
                                                     const WebViewHandlers& handlers,
                                                     std::function<void()> on_page_close);
  // Made only through create().
  WebViewHost(HWND parent, EventLoop& loop, const WebViewHandlers& handlers);
  ~WebViewHost();
  WebViewHost(const WebViewHost&) = delete;
  WebViewHost& operator=(const WebViewHost&) = delete;

  // Follows the parent's client area.
  void fit();
  std::string url() const;
  Result<void> execute(const std::string& script);
  void after_page_scripts(std::function<void(bool)> then);
  void page_confirms(const std::string& expression, std::function<void(bool)> then);
  void navigate(const std::string& url);
  // The engine's browser process ended: this web view can show nothing more; a new one must be
  // made (the engine's own rule).
  bool engine_gone() const { return engine_gone_; }

 private:
  Result<void> start(const WebViewSpec& desc, std::function<void()> on_page_close);
  Result<void> add_handlers(std::function<void()> on_page_close);
  Result<void> add_startup_scripts(const WebViewSpec& desc);
  void add_download_handlers();

  HWND parent_;
  EventLoop& loop_;
  const WebViewHandlers& handlers_;
  std::vector<std::string> schemes_{"shell", "ipc"};
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
  RecentNavigations navigations_;
  bool engine_gone_ = false;
  // The address last shown, still known once the engine has gone.
  mutable std::string last_url_;
  // Engine callbacks that come after the host has gone find this empty.
  std::shared_ptr<WebViewHost*> self_ = std::make_shared<WebViewHost*>(this);
};

}  // namespace quillmar::platform::win32
