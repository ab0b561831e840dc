// A Win32 top-level window. It holds one child window covering its client area, where the web
// view lives (WebView2 hosts its controller in a window of ours) once create_webview() has made
// it; without one (never made, or closed by its page) scripts and web view bounds fail with a
// clear text, and the page waits answer false at once.
//
// Changes go through WindowRequests, as on every backend: the window manager's answer is the
// WM_WINDOWPOSCHANGED that follows each request (synchronously on Windows; the X window manager
// under Wine may answer again later).
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/win32/drop_target.h"
#include "platform/win32/window_menus.h"
#include "platform/window_request_timer.h"
#include "platform/window_requests.h"

namespace quillmar::platform::win32 {

class WebViewHost;

class NativeWindow final : public Window {
 public:
  NativeWindow(EventLoop& loop, WebViewHandlers handlers);
  ~NativeWindow() override;
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  // Makes the native window from `desc` and shows it as `desc` asks; fails with
  // "failed to create window".
  Result<void> create(const WindowSpec& desc);
  // Makes the web view in the host child from `desc`, waiting until the engine has made it.
  Result<void> create_webview(const WebViewSpec& desc);
  HWND handle() const { return hwnd_; }
  // The child window that the web view fills.
  HWND webview_host() const { return host_; }

  const std::string& label() const override { return label_; }
  double scale_factor() const override;
  PhysicalPosition inner_position() const override;
  PhysicalPosition outer_position() const override;
  PhysicalSize inner_size() const override;
  PhysicalSize outer_size() const override;
  std::optional<Rect> visible_frame_bounds() const override;
  bool is_fullscreen() const override { return fullscreen_; }
  bool is_minimized() const override;
  bool is_maximized() const override;
  bool is_focused() const override;
  bool is_decorated() const override { return decorations_ && !fullscreen_; }
  bool is_resizable() const override { return resizable_; }
  bool is_maximizable() const override { return maximizable_; }
  bool is_minimizable() const override { return minimizable_; }
  bool is_closable() const override { return closable_; }
  bool is_visible() const override;
  bool is_enabled() const override;
  bool is_always_on_top() const override;
  std::string title() const override;
  Theme theme() const override { return theme_; }

  void set_fullscreen(bool on) override;
  void set_maximized(bool on) override;
  void set_inner_size(PhysicalSize size) override;
  void set_outer_position(PhysicalPosition position) override;
  void place(Placement where) override;
  void request_close() override;
  void destroy() override;
  void present() override;

  bool has_webview() const override { return webview_ != nullptr; }
  std::string webview_url() const override;
  Result<Rect> webview_bounds() const override;
  Result<void> evaluate_script(std::string script) override;
  void after_page_scripts(std::function<void(bool)> then) override;
  void page_confirms(std::string expression, std::function<void(bool)> then) override;
  void load_url(const std::string& url) override;
  void terminate_web_process() override {}
  WindowMenus& menus() override { return menus_; }

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void on_position_changed();
  void on_dpi_changed(unsigned dpi, const RECT& suggested);
  void on_setting_changed(const wchar_t* area);
  void on_drop(HDROP drop);
  void on_destroyed();
  void on_page_close();
  void raise(WindowEvent event);

  DWORD windowed_style() const;
  RECT window_rect() const;
  WindowRequests::Shown shown() const;
  void window_manager_answered();

  // Passes the window's requests on to the system, in physical pixels.
  class RequestLink final : public WindowRequests::Manager {
   public:
    explicit RequestLink(NativeWindow& window) : w_(window) {}
    PhysicalSize resize(PhysicalSize inner) override;
    PhysicalPosition move(PhysicalPosition frame_origin) override;
    void set_fullscreen(bool on, const Rect& frame) override;
    void set_maximized(bool on) override;

   private:
    NativeWindow& w_;
  };

  EventLoop& loop_;
  WebViewHandlers handlers_;
  std::string label_;
  HWND hwnd_ = nullptr;
  HWND host_ = nullptr;
  std::unique_ptr<WebViewHost> webview_;
  // What the web view was made from: a web view whose engine has gone is made again from it.
  std::optional<WebViewSpec> webview_spec_;
  HICON icon_ = nullptr;
  DropTarget* drop_target_ = nullptr;  // one reference, given back when the window goes
  bool resizable_ = true;
  bool maximizable_ = true;
  bool minimizable_ = true;
  bool closable_ = true;
  bool decorations_ = true;
  bool fullscreen_ = false;
  // Where the window was, and how, before full screen; the display full screen covers.
  WINDOWPLACEMENT before_fullscreen_{};
  RECT fullscreen_rect_{};
  Theme theme_ = Theme::Light;
  Win32WindowMenus menus_{hwnd_, host_, handlers_.on_menu_item};
  RequestLink link_{*this};
  WindowRequests requests_{link_, {}};
  WindowRequestTimer deadline_;
  // What the core was last told of the window's size and position.
  std::optional<PhysicalSize> reported_size_;
  // Full screen and minimised as last told: the keep-awake decision follows them.
  ShownStateChanged reported_shown_{};
  std::optional<PhysicalPosition> reported_position_;
};

}  // namespace quillmar::platform::win32
