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
#include "platform/profile_lock.h"
#include "platform/sim/sim_desktop.h"
#include "platform/window_request_timer.h"
#include "platform/window_requests.h"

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

  // The loop's clock stands still until a test moves it on.
  Clock::time_point now() const override;
  TimerId run_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void cancel_timer(TimerId id) override;
  // Moves the clock on by `by`, running each timer that falls due (in time order, at its time)
  // and the tasks queued so far.
  void advance(std::chrono::milliseconds by);
  // Timers waiting to run.
  size_t pending_timers() const;

 private:
  const std::thread::id main_thread_ = std::this_thread::get_id();
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  std::optional<int> quit_status_;
  bool ended_ = false;
  Clock::time_point now_ = Clock::time_point(std::chrono::hours(1));
  TimerId next_timer_ = 1;
  std::multimap<Clock::time_point, std::pair<TimerId, std::function<void()>>> timers_;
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

  void set_menu_bar(const std::optional<MenuLook>& menu) override { bar = menu; }
  void update_item(const MenuItemLook& item) override;
  void popup(const MenuLook& menu, std::optional<PhysicalPosition> at) override {
    popups.push_back({menu, at});
  }
  uint32_t menu_bar_height() const override { return bar ? kBarHeight : 0; }
  void run_editing_command(EditingCommand command) override { editing_commands.push_back(command); }
  void minimize() override;
  void show_about_dialog(const AboutDialog& about) override { about_dialogs.push_back(about); }

  // What is shown and what happened.
  struct Popup {
    MenuLook menu;
    std::optional<PhysicalPosition> at;
  };
  std::optional<MenuLook> bar;
  std::vector<Popup> popups;
  std::vector<EditingCommand> editing_commands;
  std::vector<AboutDialog> about_dialogs;

  // The first item labelled `text` (depth first) in the menu bar, then in the last context
  // menu; null when none shows it.
  const MenuItemLook* find(std::string_view text) const;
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
  void place(Placement where) override;
  void request_close() override { user_clicks_close(); }
  void destroy() override;
  void present() override;

  bool has_webview() const override { return has_webview_; }
  Result<Rect> webview_bounds() const override;
  std::string webview_url() const override { return url_; }
  Result<void> evaluate_script(std::string script) override;
  void load_url(const std::string& url) override;
  // Ends the web process; the web view reports it from the event loop.
  void terminate_web_process() override;
  void after_page_scripts(std::function<void(bool)> then) override;
  void page_confirms(std::string expression, std::function<void(bool)> then) override;
  WindowMenus& menus() override { return menus_; }

  // Test controls.
  const WindowSpec& desc() const { return spec_; }
  const WebViewSpec& webview_spec() const { return webview_; }
  const std::vector<std::string>& scripts() const { return scripts_; }
  void clear_scripts() { scripts_.clear(); }
  void set_resizable(bool on) { spec_.resizable = on; }
  // Moves and resizes the window as the window manager would (events follow).
  void set_outer_rect(Rect rect);
  // While set, the window manager holds each request it gets (nothing changes, nothing is
  // answered) until window_manager_acts(); a request it never acts on times out on the loop's
  // clock.
  bool window_manager_waits = false;
  // The window manager carries out the requests it holds now, in order, answering each.
  void window_manager_acts();
  size_t window_manager_held() const { return held_.size(); }
  Rect outer_rect() const { return outer_; }
  // What the page would do.
  void send_scheme_request(std::string_view scheme, SchemeRequest request,
                           SchemeResponder responder);
  // A request whose body the engine streams in `pieces`, one per turn of the loop, as the gtk
  // backend reads it: the core sees the request once the body is read, has gone over
  // kMaxRequestBodyBytes, or has failed with `read_error` after the last piece.
  void stream_scheme_request(std::string_view scheme, SchemeRequest head,
                             std::vector<std::string> pieces, std::optional<std::string> read_error,
                             SchemeResponder responder);
  void post_message(std::string message, std::string document_url);
  void page_closes_webview();
  SimWindowMenus& sim_menus() { return menus_; }
  // A new document commits in the web view.
  void navigate(const std::string& url);
  void user_clicks_close();
  // The engine reports a failed load, a process that has gone, or one that stops answering.
  void load_fails(platform::LoadFailure failure);
  void web_process_gone(WebProcessEnd why);
  void responsiveness_changes(bool responsive);
  bool destroyed() const { return destroyed_; }
  // Every address load_url was given, in order.
  std::vector<std::string> loads;
  int presented = 0;
  int web_process_terminations = 0;
  // What the desktop and the user do; each raises its window event.
  void change_focus(bool focused);
  void change_theme(Theme theme);
  // The display's scale factor changed (set it in the monitor list first).
  void report_scale_change();
  void drag(DragPhase phase, std::vector<std::string> paths = {}, PhysicalPosition position = {},
            DragSource source = DragSource::Webview);
  // The web view's content process ends: the document is gone and nothing runs any more.
  void crash_content_process();
  // Whether the page runs what it is handed (after_page_scripts answers with it).
  bool page_answers = true;
  // What an expression handed to page_confirms comes out as (true when unset), for tests that
  // stand in for the page's state.
  std::function<bool(const std::string& expression)> page_evaluates;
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
  // The outer size of a client area with this window's frame.
  PhysicalSize framed(PhysicalSize inner) const;
  // The visible part of a frame at `r` (without invisible resize borders).
  std::optional<Rect> visible_part(Rect r) const;
  void raise(WindowEvent event);
  // Raises Resized and Moved for what changed since `before`.
  void report_geometry(const Rect& before, PhysicalSize inner_before);

  // The window manager: carries out a request now, or holds it while window_manager_waits.
  void window_manager_does(std::function<void()> change);
  // What the window shows now, answered to the request queue.
  void answer_requests();
  void apply_fullscreen(bool on);
  void apply_maximized(bool on);

  class SimManager final : public WindowRequests::Manager {
   public:
    explicit SimManager(SimWindow& window) : w_(window) {}
    PhysicalSize resize(PhysicalSize inner) override;
    PhysicalPosition move(PhysicalPosition frame_origin) override;
    void set_fullscreen(bool on, const Rect& frame) override;
    void set_maximized(bool on) override;

   private:
    SimWindow& w_;
  };

  Rect outer_;
  Rect fullscreen_restore_;  // placement kept while full screen
  Rect maximize_restore_;    // placement kept while maximised
  bool fullscreen_ = false;
  bool maximized_ = false;
  bool decorated_ = true;
  bool has_webview_ = true;
  bool destroyed_ = false;
  SimManager manager_{*this};
  WindowRequests requests_{manager_, {}};
  std::deque<std::function<void()>> held_;
  WindowRequestTimer deadline_;
  std::string url_;
  std::vector<std::string> scripts_;
  struct BodyStream;
  void read_next_piece(std::shared_ptr<BodyStream> stream);
  // Tells work posted by the window whether it is still there.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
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
  SimEventLoop loop_;
  SimDesktop desktop_;
  std::map<std::string, SimWindow*, std::less<>> windows_;
  std::function<void()> on_activate_;
  std::vector<std::function<void()>> network_watchers_;
  std::vector<ProfileLock> profile_locks_;
};

}  // namespace quillmar::platform::sim
