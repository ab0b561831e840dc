/*
 * Ties the Windows parts together behind the platform interface. Construction probes the web view
 * runtime and starts OLE; after that, most methods pass their call to a helper or to a member such
 * as runtime_, instance_ or network_. Windows are built on the shared loop_, and the members keep
 * what must outlast a single call, such as the profile lock.
 */
#include "platform/win32/win32_platform.h"

#include <windows.h>

#include <ole2.h>

#include "platform/os_random.h"
#include "platform/win32/dpi.h"
#include "platform/win32/known_folders.h"
#include "platform/win32/missing_runtime_dialog.h"
#include "platform/win32/monitors.h"
#include "platform/win32/native_window.h"
#include "platform/win32/webview2_options.h"
#include "platform/win32/wide_text.h"

namespace quillmar::platform::win32 {

// OleInitialize also reports success when OLE was already running on this thread, and that call
// needs its OleUninitialize too. ole_ therefore records any success, and the destructor undoes
// only that.
Win32Platform::Win32Platform()
    : runtime_(WebViewRuntime::probe()), ole_(SUCCEEDED(OleInitialize(nullptr))) {
  declare_dpi_awareness();
}

Win32Platform::~Win32Platform() {
  if (ole_) OleUninitialize();
}

// Answers from the probe made at construction, so a runtime installed later is not noticed by this
// object.
bool Win32Platform::webview_runtime_available() {
  return runtime_.available();
}

void Win32Platform::show_missing_runtime_dialog() {
  show_missing_runtime();
}

Result<std::unique_ptr<Window>> Win32Platform::create_window(const WindowSpec& window,
                                                             const WebViewSpec& webview,
                                                             WebViewHandlers handlers) {
  auto created = std::make_unique<NativeWindow>(loop_, std::move(handlers));
  // The window must exist before its web view host is made. If either step fails, `created`
  // destroys the partly built window on return.
  if (auto made = created->create(window); !made) return made.error();
  if (auto made = created->create_webview(webview); !made) return made.error();
  return std::unique_ptr<Window>(std::move(created));
}

Result<std::vector<MonitorInfo>> Win32Platform::monitors() const {
  return all_monitors();
}

Result<std::optional<MonitorInfo>> Win32Platform::primary_monitor() const {
  // The primary display is the one holding the desktop origin.
  HMONITOR primary = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTONULL);
  // No display at the origin is an empty answer, not an error; an error means a display was found
  // but could not be described.
  if (!primary) return std::optional<MonitorInfo>();
  auto info = monitor_info(primary);
  if (!info) return info.error();
  return std::optional<MonitorInfo>(std::move(*info));
}

Result<CursorPosition> Win32Platform::cursor_position() const {
  // Physical pixels: the process is DPI aware.
  POINT p{};
  // Coordinates can be negative when a display lies left of or above the primary one.
  if (!GetCursorPos(&p)) return make_error("failed to get cursor position");
  return CursorPosition{static_cast<double>(p.x), static_cast<double>(p.y)};
}

Result<void> Win32Platform::random_bytes(std::span<uint8_t> out) {
  return os_random_bytes(out);
}

Result<std::string> Win32Platform::known_folder(KnownFolder folder) const {
  return known_folder_path(folder);
}

Result<std::string> Win32Platform::current_dir() const {
  // Without a buffer the call returns the size including the closing zero; the second call returns
  // the length without it. For "C:\Games" that is 9, then 8.
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return make_error(system_message(GetLastError()));
  std::wstring path(n, L'\0');
  const DWORD written = GetCurrentDirectoryW(n, path.data());
  // A result of n or more means the current folder changed to a longer path between the two calls,
  // and the buffer was not filled.
  if (written == 0 || written >= n) return make_error(system_message(GetLastError()));
  path.resize(written);
  return narrow(path);
}

// The web view's profile lives under LocalAppData, its cache inside it.
std::string Win32Platform::data_home() const {
  // A failed lookup becomes an empty string, so callers of data_home and cache_home see no error.
  auto folder = known_folder(KnownFolder::LocalData);
  return folder ? *folder : std::string();
}
std::string Win32Platform::cache_home() const {
  return data_home();
}

std::vector<std::string> Win32Platform::preferred_languages() const {
  return {narrow(user_ui_language())};
}

Result<bool> Win32Platform::become_primary_instance(const std::string& app_id,
                                                    std::function<void()> on_activate) {
  return instance_.claim(app_id, std::move(on_activate));
}

Result<bool> Win32Platform::lock_profile(const std::string& dir) {
  auto lock = ProfileLock::take(dir);
  if (!lock) return lock.error();
  // Three outcomes: an error when the attempt itself fails, false when it yields no lock, and true
  // once the lock is held. It moves into profile_lock_ because a local one would end with this
  // call.
  if (!*lock) return false;
  profile_lock_ = std::move(*lock);
  return true;
}

void Win32Platform::watch_network(std::function<void()> on_available) {
  network_.add(std::move(on_available));
}

}  // namespace quillmar::platform::win32
