/*
 * Answers platform queries from fields that a test sets, read afresh at each call, and turns
 * outside events into tasks on the simulated loop. The caller owns the windows made here; each
 * enters itself in windows_ when constructed and leaves when destroyed, so the platform must
 * outlive them. Profile locks are the exception to the simulation: they are real locks on real
 * folders.
 */
#include "platform/sim/sim_platform.h"

#include <stdexcept>
#include <utility>

namespace quillmar::platform::sim {

// The primary display, whatever the failure seams say: windows always have one to start on.
std::optional<MonitorInfo> SimPlatform::primary_of(const std::vector<MonitorInfo>& monitors) {
  // Primary means the display that monitor_at finds at (0, 0), not the first in the list.
  if (auto i = monitor_at(monitors, 0, 0)) return monitors[*i];
  return std::nullopt;
}

SimPlatform::SimPlatform() {
  // The work area is 40 pixels shorter than the display, so a maximised window (1040 high) can be
  // told from a full-screen one (1080).
  monitor_list.push_back(
      MonitorInfo{"SIM-1", Rect{{0, 0}, {1920, 1080}}, Rect{{0, 0}, {1920, 1040}}, 1.0});
}

Result<std::vector<MonitorInfo>> SimPlatform::monitors() const {
  if (monitors_unavailable) return make_error("failed to get monitor");
  return monitor_list;
}

Result<std::optional<MonitorInfo>> SimPlatform::primary_monitor() const {
  if (monitors_unavailable) return make_error("failed to get monitor");
  return primary_of(monitor_list);
}

Result<CursorPosition> SimPlatform::cursor_position() const {
  if (!cursor) return make_error("failed to get cursor position");
  return *cursor;
}

Result<void> SimPlatform::random_bytes(std::span<uint8_t> out) {
  if (random_failure) return make_error(*random_failure);
  // From the initial seed, a 4-byte call gives 1, 2, 3, 4 and the next starts at 5; after 255 the
  // counter wraps to 0.
  for (auto& b : out) b = random_seed++;
  return {};
}

Result<std::unique_ptr<Window>> SimPlatform::create_window(const WindowSpec& window,
                                                           const WebViewSpec& webview,
                                                           WebViewHandlers handlers) {
  if (window_creation_failure) return make_error(*window_creation_failure);
  if (window_creation_exception) throw std::runtime_error(*window_creation_exception);
  return std::unique_ptr<Window>(
      std::make_unique<SimWindow>(*this, window, webview, std::move(handlers)));
}

Result<std::string> SimPlatform::known_folder(KnownFolder folder) const {
  auto found = known_folders.find(folder);
  if (found == known_folders.end()) return make_error("the system names no such folder");
  return found->second;
}

Result<std::string> SimPlatform::current_dir() const {
  return current_directory;
}

Result<bool> SimPlatform::become_primary_instance(const std::string& app_id,
                                                  std::function<void()> on_activate) {
  if (other_instance_running) {
    // The other instance keeps its role: neither the id nor the callback is stored here.
    ++activations_sent;
    return false;
  }
  instance_id = app_id;
  on_activate_ = std::move(on_activate);
  return true;
}

Result<bool> SimPlatform::lock_profile(const std::string& dir) {
  auto lock = ProfileLock::take(dir);
  if (!lock) return lock.error();
  if (!*lock) return false;
  // Kept until the platform is destroyed, so a second call for the same folder answers false even
  // from this platform.
  profile_locks_.push_back(std::move(**lock));
  return true;
}

void SimPlatform::watch_network(std::function<void()> on_available) {
  network_watchers_.push_back(std::move(on_available));
}

void SimPlatform::second_start() {
  // Posted rather than called, so the callback runs from the loop. Without a callback from
  // become_primary_instance() nothing happens.
  if (on_activate_) loop_.post(on_activate_);
}

void SimPlatform::network_comes_back() {
  // Each watcher is copied into a task of its own and stays registered for the next time.
  for (const auto& watcher : network_watchers_) loop_.post(watcher);
}

SimWindow* SimPlatform::window(std::string_view label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

}  // namespace quillmar::platform::sim
