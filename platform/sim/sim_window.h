// An in-memory window holding one web view, with a scripted window manager. Its window side is in
// sim_window.cpp, its web view side in sim_webview.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim_window_menus.h"
#include "platform/window_request_timer.h"
#include "platform/window_requests.h"

namespace quillmar::platform::sim {

// Frame thickness of decorated sim windows, in physical pixels.
struct FrameExtents {
  int32_t left = 8, right = 8, top = 31, bottom = 8;
  // Part of the frame that is an invisible resize border (not in the visible frame bounds).
  int32_t invisible = 7;
};

class SimPlatform;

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
  // What the page would do. The core sees the request's head first; its body (whole, or with
  // the body_state it comes with) is handed over only if the core asks for it.
  void send_scheme_request(std::string_view scheme, SchemeRequest request,
                           SchemeResponder responder);
  // A request whose body the engine streams in `pieces`, one per turn of the loop, as the gtk
  // backend reads it: the core sees the head at once and, if it asks for the body, the request
  // again once the body is read, has gone over request_body_limit or the core's budget, or has
  // failed with `read_error` after the last piece.
  void stream_scheme_request(std::string_view scheme, SchemeRequest head,
                             std::vector<std::string> pieces, std::optional<std::string> read_error,
                             SchemeResponder responder);
  // Request body bytes the core had read, over every request of this web view.
  size_t body_bytes_read = 0;
  void post_message(std::string message, std::string document_url);
  // A call a page of `origin` posts with a reply; `reply` gets the core's answer.
  void post_call(std::string message, std::string origin, MessageReply reply);
  void page_closes_webview();
  SimWindowMenus& sim_menus() { return menus_; }
  // A new document commits in the web view.
  void navigate(const std::string& url);
  void user_clicks_close();
  // The engine reports a failed load, a process that has gone, or one that stops answering.
  void load_fails(platform::LoadFailure failure);
  void web_process_gone(WebProcessEnd why);
  // A document starts a download; answers what the core decided the web view does with it.
  DownloadDecision start_download(const DownloadStart& download);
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
  void change_minimized(bool minimized);
  // The page starts or stops playing sound.
  void play_media(bool playing) { raise(MediaPlayingChanged{playing}); }
  // A key press the page left unhandled.
  void leave_key(UnhandledKey key) { raise(std::move(key)); }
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

}  // namespace quillmar::platform::sim
