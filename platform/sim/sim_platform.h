// An in-memory platform: monitors, windows and web views that tests set up and inspect. The
// event loop runs posted tasks in order, either blocking in run() or drained by run_pending().
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim_desktop.h"

namespace quillmar::platform::sim {

class SimEventLoop final : public EventLoop {
 public:
  bool post(std::function<void()> task) override;
  bool can_run_now() const override;
  int run() override;
  void quit(int status) override;
  // Runs every task queued so far and those they queue, on the calling thread.
  void run_pending();
  // Runs tasks until `done` holds, waiting for tasks posted from other threads (tests with
  // worker pools); gives up after `timeout_ms`.
  bool run_until(const std::function<bool()>& done, int timeout_ms = 5000);
  bool ended() const;
  // Tasks queued and not yet run.
  size_t pending_tasks() const;

 private:
  const std::thread::id main_thread_ = std::this_thread::get_id();
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  std::optional<int> quit_status_;
  bool ended_ = false;
};

// Frame thickness of decorated sim windows, in physical pixels.
struct FrameExtents {
  int32_t left = 8, right = 8, top = 31, bottom = 8;
  // Part of the frame that is an invisible resize border (not in the visible frame bounds).
  int32_t invisible = 7;
};

class SimPlatform;
class SimWindow;

// A window's menus as a toolkit would show them: what is on screen, and what the standard
// items asked of the window. Tests click items and press shortcuts.
class SimWindowMenus final : public WindowMenus {
 public:
  // Height of a menu bar in physical pixels.
  static constexpr uint32_t kBarHeight = 24;

  SimWindowMenus(SimWindow& window, const WebViewHandlers& handlers)
      : window_(window), handlers_(handlers) {}

  void set_menu_bar(const std::optional<MenuSpec>& menu) override { bar = menu; }
  void update_item(const MenuItemSpec& item) override;
  void popup(const MenuSpec& menu, std::optional<PhysicalPosition> at) override {
    popups.push_back({menu, at});
  }
  uint32_t menu_bar_height() const override { return bar ? kBarHeight : 0; }
  void run_editing_command(EditingCommand command) override { editing_commands.push_back(command); }
  void minimize() override;
  void show_about_dialog(const AboutDialog& about) override { about_dialogs.push_back(about); }

  // What is shown and what happened.
  struct Popup {
    MenuSpec menu;
    std::optional<PhysicalPosition> at;
  };
  std::optional<MenuSpec> bar;
  std::vector<Popup> popups;
  std::vector<EditingCommand> editing_commands;
  std::vector<AboutDialog> about_dialogs;

  // The first item labelled `text` (depth first) in the menu bar, then in the last context
  // menu; null when none shows it.
  const MenuItemSpec* find(std::string_view text) const;
  // The user clicks the item labelled `text`; false when no enabled item of that label can be
  // reached (a disabled submenu hides its items).
  bool click(std::string_view text);
  // The user presses a shortcut: the first enabled item of the menu bar that has it answers,
  // as a toolkit's shortcuts do. False when none does.
  bool press(const Accelerator& accelerator);

 private:
  SimWindow& window_;
  const WebViewHandlers& handlers_;
};

class SimWindow final : public Window {
 public:
  SimWindow(SimPlatform& platform, WindowSpec desc, WebViewSpec webview, WebViewHandlers handlers);
  ~SimWindow() override;

  const std::string& label() const override { return spec_.label; }
  double scale_factor() const override;
  PhysicalPosition inner_position() const override;
  PhysicalPosition outer_position() const override { return outer_.position; }
  PhysicalSize inner_size() const override;
  PhysicalSize outer_size() const override { return outer_.size; }
  std::optional<Rect> visible_frame_bounds() const override;
  bool is_fullscreen() const override { return fullscreen_; }
  bool is_minimized() const override { return minimized; }
  bool is_maximized() const override { return maximized_; }
  bool is_focused() const override { return focused; }
  bool is_decorated() const override { return decorated_ && !fullscreen_; }
  bool is_resizable() const override { return spec_.resizable; }
  bool is_maximizable() const override { return spec_.maximizable; }
  bool is_minimizable() const override { return spec_.minimizable; }
  bool is_closable() const override { return spec_.closable; }
  bool is_visible() const override { return spec_.visible; }
  bool is_enabled() const override { return true; }
  bool is_always_on_top() const override { return false; }
  std::string title() const override { return spec_.title; }
  Theme theme() const override { return theme_value; }

  void set_fullscreen(bool on) override;
  void set_maximized(bool on) override;
  void set_inner_size(PhysicalSize size) override;
  void set_outer_position(PhysicalPosition position) override;
  void request_close() override { user_clicks_close(); }
  void destroy() override;

  bool has_webview() const override { return has_webview_; }
  Result<Rect> webview_bounds() const override;
  std::string webview_url() const override { return url_; }
  Result<void> evaluate_script(std::string script) override;
  void after_page_scripts(std::function<void(bool)> then) override;
  void load_url(const std::string& url) override { url_ = url; }
  WindowMenus& menus() override { return menus_; }

  // Test controls.
  const WindowSpec& desc() const { return spec_; }
  const WebViewSpec& webview_spec() const { return webview_; }
  const std::vector<std::string>& scripts() const { return scripts_; }
  void clear_scripts() { scripts_.clear(); }
  void set_resizable(bool on) { spec_.resizable = on; }
  // Moves and resizes the window as the window manager would (events follow).
  void set_outer_rect(Rect rect);
  Rect outer_rect() const { return outer_; }
  // What the page would do.
  void send_scheme_request(std::string_view scheme, SchemeRequest request,
                           SchemeResponder responder);
  void post_message(std::string message, std::string document_url);
  void page_closes_webview();
  SimWindowMenus& sim_menus() { return menus_; }
  // A new document commits in the web view.
  void navigate(const std::string& url);
  void user_clicks_close();
  // What the desktop and the user do; each raises its window event.
  void change_focus(bool focused);
  void change_theme(Theme theme);
  // The display's scale factor changed (set it in the monitor list first).
  void report_scale_change();
  void drag(DragPhase phase, std::vector<std::string> paths = {}, PhysicalPosition position = {},
            DragSource source = DragSource::Webview);
  // The web view's content process ends: the document is gone and nothing runs any more.
  void crash_content_process();
  bool destroyed() const { return destroyed_; }
  // Whether the page runs what it is handed (after_page_scripts answers with it).
  bool page_answers = true;
  std::optional<std::string> script_failure;  // evaluate_script fails with this when set
  bool minimized = false;
  bool focused = true;
  Theme theme_value = Theme::Light;

 private:
  SimPlatform& platform_;
  WindowSpec spec_;
  WebViewSpec webview_;
  WebViewHandlers handlers_;
  SimWindowMenus menus_{*this, handlers_};
  // The monitor holding the largest part of the window, if any.
  const MonitorInfo* current_monitor() const;
  void raise(WindowEvent event);
  // Raises Resized and Moved for what changed since `before`.
  void report_geometry(const Rect& before, PhysicalSize inner_before);

  Rect outer_;
  Rect fullscreen_restore_;  // placement kept while full screen
  Rect maximize_restore_;    // placement kept while maximised
  bool fullscreen_ = false;
  bool maximized_ = false;
  bool decorated_ = true;
  bool has_webview_ = true;
  bool destroyed_ = false;
  std::string url_;
  std::vector<std::string> scripts_;
};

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
  // The scripts each destroyed window's page had run, by label (the last window of a label).
  std::map<std::string, std::vector<std::string>, std::less<>> scripts_of_destroyed;

 private:
  friend class SimWindow;
  SimEventLoop loop_;
  SimDesktop desktop_;
  std::map<std::string, SimWindow*, std::less<>> windows_;
};

}  // namespace quillmar::platform::sim
