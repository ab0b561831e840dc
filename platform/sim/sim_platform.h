// An in-memory platform: monitors, windows and web views that tests set up and inspect. The
// event loop, the windows and their menus have headers of their own (sim_event_loop.h,
// sim_window.h, sim_window_menus.h); this one includes them all, so tests need only it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/profile_lock.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_event_loop.h"
#include "platform/sim/sim_window.h"
#include "platform/sim/sim_window_menus.h"

namespace quillmar::platform::sim {

class SimPlatform final : public Platform {
 public:
  SimPlatform();
  EventLoop& loop() override { return loop_; }
  SimEventLoop& sim_loop() { return loop_; }

  bool webview_runtime_available() override { return runtime_available; }
  void show_missing_runtime_dialog() override { ++missing_runtime_dialogs; }
  Result<std::unique_ptr<Window>> create_window(const WindowSpec& window,
                                                const WebViewSpec& webview,
                                                WebViewHandlers handlers) override;
  Result<std::vector<MonitorInfo>> monitors() const override;
  Result<std::optional<MonitorInfo>> primary_monitor() const override;
  Result<CursorPosition> cursor_position() const override;
  Result<void> random_bytes(std::span<uint8_t> out) override;
  std::string data_home() const override { return data_dir; }
  std::string cache_home() const override { return cache_dir; }
  std::vector<std::string> preferred_languages() const override { return languages; }
  Result<std::string> known_folder(KnownFolder folder) const override;
  Result<std::string> current_dir() const override;
  Result<bool> become_primary_instance(const std::string& app_id,
                                       std::function<void()> on_activate) override;
  Result<bool> lock_profile(const std::string& dir) override;
  void watch_network(std::function<void()> on_available) override;
  Desktop& desktop() override { return desktop_; }
  SimDesktop& sim_desktop() { return desktop_; }

  // The window last created with `label`, while it lives.
  SimWindow* window(std::string_view label) const;

  // Test controls and seams.
  std::vector<MonitorInfo> monitor_list;
  bool monitors_unavailable = false;     // the monitor queries fail
  std::optional<CursorPosition> cursor;  // absent: the cursor query fails
  bool runtime_available = true;
  int missing_runtime_dialogs = 0;
  std::optional<std::string> window_creation_failure;
  std::optional<std::string> window_creation_exception;  // creating a window throws this
  std::optional<std::string> random_failure;
  uint8_t random_seed = 1;  // bytes come from a counter: deterministic, different per call
  FrameExtents frame;
  std::string data_dir = "/sim/data";
  std::string cache_dir = "/sim/cache";
  std::vector<std::string> languages{"en-US"};
  // The folders the system names; a folder missing here is one the system has none for.
  std::map<KnownFolder, std::string> known_folders;
  // The current directory, or the system's description of why it cannot be read.
  Result<std::string> current_directory = std::string("/sim/cwd");
  size_t request_body_limit = kMaxRequestBodyBytes;  // for streamed request bodies
  // Another launcher already runs in this session: becoming the instance fails, and that one is
  // asked to show itself (counted here).
  bool other_instance_running = false;
  int activations_sent = 0;
  std::string instance_id;  // the id this process became the instance of
  // A later start asks this instance to show itself; the network comes back.
  void second_start();
  void network_comes_back();
  // The scripts each destroyed window's page had run, by label (the last window of a label).
  std::map<std::string, std::vector<std::string>, std::less<>> scripts_of_destroyed;

 private:
  friend class SimWindow;
  // The primary display, whatever the failure seams say: windows always have one to start on.
  static std::optional<MonitorInfo> primary_of(const std::vector<MonitorInfo>& monitors);
  SimEventLoop loop_;
  SimDesktop desktop_;
  std::map<std::string, SimWindow*, std::less<>> windows_;
  std::function<void()> on_activate_;
  std::vector<std::function<void()>> network_watchers_;
  std::vector<ProfileLock> profile_locks_;
};

}  // namespace quillmar::platform::sim
