// The Windows platform: Win32 windows, the message loop, the shell and the system's facts.
// The WebView2 Runtime is looked for once, when the platform is made, through Microsoft's loader
// beside the executable; the web view itself is not built into the window yet (create_window
// makes the window and its web view host, the place where it goes).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/profile_lock.h"
#include "platform/win32/network_watch.h"
#include "platform/win32/single_instance.h"
#include "platform/win32/webview_runtime.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_event_loop.h"

namespace quillmar::platform::win32 {

class Win32Platform final : public Platform {
 public:
  // On the main thread, before any window: declares the process DPI aware and looks for the
  // WebView2 Runtime.
  Win32Platform();
  ~Win32Platform() override;

  EventLoop& loop() override { return loop_; }
  bool webview_runtime_available() override;
  void show_missing_runtime_dialog() override;
  Result<std::unique_ptr<Window>> create_window(const WindowSpec& window,
                                                const WebViewSpec& webview,
                                                WebViewHandlers handlers) override;
  Result<std::vector<MonitorInfo>> monitors() const override;
  Result<std::optional<MonitorInfo>> primary_monitor() const override;
  Result<CursorPosition> cursor_position() const override;
  Result<void> random_bytes(std::span<uint8_t> out) override;
  Result<std::string> known_folder(KnownFolder folder) const override;
  Result<std::string> current_dir() const override;
  std::string data_home() const override;
  std::string cache_home() const override;
  std::vector<std::string> preferred_languages() const override;
  Result<bool> become_primary_instance(const std::string& app_id,
                                       std::function<void()> on_activate) override;
  Result<bool> lock_profile(const std::string& dir) override;
  void watch_network(std::function<void()> on_available) override;
  Desktop& desktop() override { return desktop_; }
  Win32Desktop& win32_desktop() { return desktop_; }
  // The loader and the runtime it found, for creating the web view's environment.
  const WebViewRuntime& webview_runtime() const { return runtime_; }

 private:
  Win32EventLoop loop_;
  WebViewRuntime runtime_;
  Win32Desktop desktop_;
  SingleInstance instance_;
  std::optional<ProfileLock> profile_lock_;
  NetworkWatch network_{loop_};  // after loop_: its notifications post there until it goes
  bool ole_ = false;             // OLE initialised on the main thread (drag and drop, the shell)
};

}  // namespace quillmar::platform::win32
