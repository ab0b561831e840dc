/*
 * Runs a top-level window and the child window that hosts the web view, from creation to
 * destruction. window_proc finds the object through the window's user data and passes messages to
 * handle(), which turns them into calls to the handlers. Requests for size, position, maximizing
 * and full screen go to requests_, and RequestLink holds the Win32 calls that carry them out;
 * on_position_changed reports the state that results. Many Win32 calls send messages back into
 * handle() before they return, so members are updated before such calls.
 */
#include "platform/win32/native_window.h"

#include <windows.h>

#include <dwmapi.h>
#include <shellapi.h>

#include <cmath>
#include <utility>

#include "platform/win32/dpi.h"
#include "platform/win32/dropped_files.h"
#include "platform/win32/monitors.h"
#include "platform/win32/system_theme.h"
#include "platform/win32/webview2_host.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/window_icon.h"

namespace quillmar::platform::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"QuillmarWindow";
constexpr wchar_t kHostClass[] = L"QuillmarWebViewHost";

ATOM register_classes(WNDPROC window_proc) {
  WNDCLASSEXW host{};
  host.cbSize = sizeof host;
  host.lpfnWndProc = DefWindowProcW;
  host.hInstance = GetModuleHandleW(nullptr);
  host.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour given in place of a brush must be its index plus one.
  host.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  host.lpszClassName = kHostClass;
  RegisterClassExW(&host);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kWindowClass;
  return RegisterClassExW(&wc);
}

// Rounds to the nearest pixel: at one and a half times the default dpi, 801 becomes 1201.5 and
// then 1202. Zero and negative sizes give 0.
uint32_t physical(double logical, unsigned dpi) {
  const double v = std::lround(logical * dpi / kDefaultDpi);
  return v > 0 ? static_cast<uint32_t>(v) : 0u;
}

}  // namespace

NativeWindow::NativeWindow(EventLoop& loop, WebViewHandlers handlers)
    : loop_(loop), handlers_(std::move(handlers)), deadline_(loop, requests_) {}

NativeWindow::~NativeWindow() {
  webview_.reset();  // the engine lets go of its window first
  // The member is cleared before detach(), so nothing can find or detach the target a second time.
  if (drop_target_) std::exchange(drop_target_, nullptr)->detach();
  if (hwnd_) {
    // Gone without destroy(): the core is not told again.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    // With the user data cleared, WM_DESTROY no longer reaches handle(), so the menus have to be
    // told here.
    menus_.window_gone();
    DestroyWindow(hwnd_);
  }
  // WM_SETICON does not hand over ownership, so the icon is kept until the window that shows it is
  // gone.
  if (icon_) DestroyIcon(icon_);
}

// Used both at creation and on leaving full screen, so the window gets the same frame back.
// WS_VISIBLE is not included; a caller that replaces the style of a visible window must add it.
DWORD NativeWindow::windowed_style() const {
  DWORD style = WS_CLIPCHILDREN;
  if (decorations_) {
    style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (resizable_) style |= WS_THICKFRAME;
    if (maximizable_) style |= WS_MAXIMIZEBOX;
    if (minimizable_) style |= WS_MINIMIZEBOX;
  } else {
    style |= WS_POPUP;
    if (resizable_) style |= WS_THICKFRAME;
  }
  return style;
}

Result<void> NativeWindow::create(const WindowSpec& desc) {
  // The classes are registered once per process, on the first call, and later windows reuse the
  // result.
  static const ATOM registered = register_classes(&window_proc);
  if (!registered) return make_error("failed to create window");
  // Set before the window exists, because windowed_style() reads several of these and messages
  // reach handle() while CreateWindowExW is still running.
  label_ = desc.label;
  resizable_ = desc.resizable;
  maximizable_ = desc.maximizable;
  minimizable_ = desc.minimizable;
  closable_ = desc.closable;
  decorations_ = desc.decorations;
  theme_ = system_theme();

  // Sized for the primary display's scale, where the system places a new window; corrected
  // below when it lands on another.
  const DWORD style = windowed_style();
  unsigned dpi = monitor_dpi(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
  // The configured size is that of the client area; the rectangle is enlarged by the frame before
  // it is used as the window's size.
  RECT r{0, 0, static_cast<LONG>(physical(desc.width, dpi)),
         static_cast<LONG>(physical(desc.height, dpi))};
  adjust_window_rect(r, style, 0, dpi);
  hwnd_ = CreateWindowExW(0, kWindowClass, widen(desc.title).c_str(), style, CW_USEDEFAULT,
                          CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                          GetModuleHandleW(nullptr), this);
  if (!hwnd_) return make_error("failed to create window");
  // The dpi is updated too, since the size to return to from full screen is computed from it
  // further down.
  if (const unsigned actual = window_dpi(hwnd_); actual != dpi) {
    dpi = actual;
    r = {0, 0, static_cast<LONG>(physical(desc.width, dpi)),
         static_cast<LONG>(physical(desc.height, dpi))};
    adjust_window_rect(r, style, 0, dpi);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Greying the system menu's Close entry also disables the caption's close button. It does not
  // stop a WM_CLOSE posted by request_close().
  if (!desc.closable) {
    EnableMenuItem(GetSystemMenu(hwnd_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  }
  icon_ = icon_from_rgba(desc.icon_rgba, desc.icon_width, desc.icon_height);
  if (icon_) {
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  }
  RECT client{};
  GetClientRect(hwnd_, &client);
  // The host fills the client area, and on_position_changed keeps it that way. It does not exist
  // yet while the main window is being created, hence the check of host_ there.
  host_ = CreateWindowExW(0, kHostClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                          client.right, client.bottom, hwnd_, nullptr, GetModuleHandleW(nullptr),
                          nullptr);
  // Files dropped anywhere on the window: the host child takes no drops of its own, so the
  // system hands them to its parent.
  if (desc.drag_drop) {
    drop_target_ = DropTarget::attach(hwnd_, [this](Drag drag) { raise(std::move(drag)); });
    if (!drop_target_) DragAcceptFiles(hwnd_, TRUE);
  }

  // requests_ learns the actual state of the new window before any request is made of it.
  requests_.shown(shown(), loop_.now());
  if (desc.fullscreen) {
    // Out of full screen it has its configured size, where the system placed it.
    requests_.open_fullscreen({physical(desc.width, dpi), physical(desc.height, dpi)}, loop_.now());
    deadline_.watch();
  }
  if (desc.visible) {
    ShowWindow(hwnd_, desc.focus ? SW_SHOW : SW_SHOWNOACTIVATE);
    if (desc.focus) SetForegroundWindow(hwnd_);
  }
  // The baseline for later events: Resized and Moved are raised on a difference from these values.
  reported_size_ = inner_size();
  reported_position_ = outer_position();
  return {};
}

// ---- window messages -------------------------------------------------------------------

LRESULT CALLBACK NativeWindow::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // This message carries the pointer given to CreateWindowExW. hwnd_ is stored here because that
  // call has not returned yet. Messages that come before it, or after the user data is cleared,
  // get default handling.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<NativeWindow*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->handle(message, wparam, lparam);
}

LRESULT NativeWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  // A copy, since on_destroyed() clears hwnd_ and may end the object, while WM_NCDESTROY still
  // needs the handle afterwards.
  const HWND hwnd = hwnd_;
  switch (message) {
    case WM_WINDOWPOSCHANGED: {
      // Default handling goes first, as it sends the WM_SIZE and WM_MOVE that follow from this
      // message.
      const LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
      on_position_changed();
      return result;
    }
    case WM_ACTIVATE:
      raise(FocusChanged{LOWORD(wparam) != WA_INACTIVE});
      break;
    case WM_CLOSE:
      // The core decides whether the window goes.
      if (handlers_.on_close_requested) {
        handlers_.on_close_requested();
        return 0;
      }
      // With no handler set, the default handling of WM_CLOSE destroys the window.
      break;
    case WM_DPICHANGED:
      on_dpi_changed(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_SETTINGCHANGE:
      on_setting_changed(reinterpret_cast<const wchar_t*>(lparam));
      break;
    case WM_DROPFILES:
      on_drop(reinterpret_cast<HDROP>(wparam));
      return 0;
    case WM_COMMAND:
      // From the menu bar (0) or a shortcut (1); controls send their own handle.
      if (lparam == 0 && HIWORD(wparam) <= 1 && menus_.command(LOWORD(wparam))) return 0;
      break;
    case WM_DESTROY:
      // The registration and the menu bar go before the window does.
      if (drop_target_) std::exchange(drop_target_, nullptr)->detach();
      menus_.window_gone();
      break;
    case WM_NCDESTROY:
      on_destroyed();  // `this` may be gone after it
      return DefWindowProcW(hwnd, message, wparam, lparam);
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void NativeWindow::on_position_changed() {
  if (!hwnd_) return;
  if (host_) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    // The host is resized before the web view is fitted, so the view adapts to the new area.
    SetWindowPos(host_, nullptr, 0, 0, client.right, client.bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    if (webview_) webview_->fit();
  }
  // Checked before the early returns below, so minimizing is reported although no size or position
  // is.
  const ShownStateChanged shown{fullscreen_, IsIconic(hwnd_) != FALSE};
  if (shown.fullscreen != reported_shown_.fullscreen ||
      shown.minimized != reported_shown_.minimized) {
    reported_shown_ = shown;
    raise(shown);
  }
  if (fullscreen_ && !IsIconic(hwnd_)) {
    // Full screen covers its display. A window manager that answers an earlier request late
    // (X under Wine) may still move it; it goes back, and its answer to that is the one told.
    const RECT now = window_rect();
    const RECT& want = fullscreen_rect_;
    if (!EqualRect(&now, &want)) {
      SetWindowPos(hwnd_, nullptr, want.left, want.top, want.right - want.left,
                   want.bottom - want.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
      return;
    }
  }
  // Told even while minimized, and before the size and position events go out.
  window_manager_answered();
  // A minimised window sits far off screen with no client area: nothing a page should hear.
  if (IsIconic(hwnd_)) return;
  // The new value is stored before the event is raised: a handler that moves or resizes the window
  // re-enters this method, which must then compare with the current value.
  if (const PhysicalSize size = inner_size(); reported_size_ != size) {
    reported_size_ = size;
    raise(Resized{size});
  }
  if (const PhysicalPosition position = outer_position(); reported_position_ != position) {
    reported_position_ = position;
    raise(Moved{position});
  }
}

void NativeWindow::on_dpi_changed(unsigned dpi, const RECT& suggested) {
  RECT to = suggested;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (fullscreen_ &&
      GetMonitorInfoW(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST), &monitor)) {
    // Full screen covers its display whatever its scale.
    to = monitor.rcMonitor;
    // Updated before the window is moved; otherwise on_position_changed would find it away from
    // the old rectangle and send it back.
    fullscreen_rect_ = to;
  }
  // Otherwise the system's suggestion keeps the window's logical size on the new scale.
  SetWindowPos(hwnd_, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // Raised after the resize, so inner_size() is already the new one. A Resized caused by the
  // change therefore comes before ScaleChanged.
  raise(ScaleChanged{static_cast<double>(dpi) / kDefaultDpi, inner_size()});
}

void NativeWindow::on_setting_changed(const wchar_t* area) {
  // The system sends this message for many settings and names the area in the text, which may be
  // null.
  if (!area || std::wstring_view(area) != L"ImmersiveColorSet") return;
  const Theme now = system_theme();
  // The same change can be announced more than once; comparing with the stored theme reports it
  // once.
  if (now == theme_) return;
  theme_ = now;
  raise(ThemeChanged{now});
}

void NativeWindow::on_drop(HDROP drop) {
  // The paths and the point are copied out before DragFinish frees the handle's memory.
  DroppedFiles files = read_drop(drop);
  DragFinish(drop);
  // Only where OLE drag and drop is not available: the shell's drop carries no enter, over or
  // leave, only the drop itself is reported.
  Drag drag;
  drag.phase = DragPhase::Drop;
  drag.source = DragSource::Window;
  drag.paths = std::move(files.paths);
  drag.position = {static_cast<int32_t>(files.at.x), static_cast<int32_t>(files.at.y)};
  raise(std::move(drag));
}

void NativeWindow::on_destroyed() {
  webview_.reset();
  // With the user data and handles cleared, a destructor run from the callback does not destroy
  // the window again. The callback is copied to a local before the call, so it outlives this
  // object if the core deletes it.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  hwnd_ = nullptr;
  host_ = nullptr;
  // Last: the core may let go of this window now.
  if (auto destroyed = handlers_.on_destroyed) destroyed();
}

void NativeWindow::raise(WindowEvent event) {
  if (handlers_.on_window_event) handlers_.on_window_event(std::move(event));
}

// ---- requests -------------------------------------------------------------------------

RECT NativeWindow::window_rect() const {
  // Without a window the rectangle is empty, so the outer position and size read as zero.
  RECT r{};
  if (hwnd_) GetWindowRect(hwnd_, &r);
  return r;
}

WindowRequests::Shown NativeWindow::shown() const {
  return {to_rect(window_rect()), inner_size(), fullscreen_, is_maximized()};
}

void NativeWindow::window_manager_answered() {
  requests_.shown(shown(), loop_.now());
  deadline_.watch();
}

// Turns a client size into a window size with the window's current styles, which may differ from
// windowed_style(). The result is the size asked for, not one measured afterwards.
PhysicalSize NativeWindow::RequestLink::resize(PhysicalSize inner) {
  if (!w_.hwnd_) return inner;
  RECT r{0, 0, static_cast<LONG>(inner.width), static_cast<LONG>(inner.height)};
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(w_.hwnd_, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(w_.hwnd_, GWL_EXSTYLE));
  // A menu bar sits in the frame, above the client area.
  adjust_window_rect(r, style, ex_style, window_dpi(w_.hwnd_), GetMenu(w_.hwnd_) != nullptr);
  SetWindowPos(w_.hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return inner;
}

PhysicalPosition NativeWindow::RequestLink::move(PhysicalPosition frame_origin) {
  if (w_.hwnd_) {
    SetWindowPos(w_.hwnd_, nullptr, frame_origin.x, frame_origin.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return frame_origin;
}

void NativeWindow::RequestLink::set_fullscreen(bool on, const Rect& frame) {
  HWND hwnd = w_.hwnd_;
  // A repeated request must stop here: a second "on" would overwrite the saved placement with the
  // full-screen one.
  if (!hwnd || on == w_.fullscreen_) return;
  // Read first, because the style is replaced as a whole below and would lose WS_VISIBLE.
  const bool visible = IsWindowVisible(hwnd);
  if (on) {
    // Borderless over the whole display that holds the window; the display mode stays.
    w_.before_fullscreen_.length = sizeof(WINDOWPLACEMENT);
    GetWindowPlacement(hwnd, &w_.before_fullscreen_);
    RECT at{static_cast<LONG>(frame.left()), static_cast<LONG>(frame.top()),
            static_cast<LONG>(frame.right()), static_cast<LONG>(frame.bottom())};
    // An empty frame says nothing about the place, so the display that holds the window now is
    // used.
    HMONITOR monitor = frame.size.width && frame.size.height
                           ? MonitorFromRect(&at, MONITOR_DEFAULTTONEAREST)
                           : MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return;
    // Set before the window changes, since on_position_changed runs inside SetWindowPos and reads
    // both members.
    w_.fullscreen_ = true;
    w_.fullscreen_rect_ = info.rcMonitor;
    SetWindowLongPtrW(hwnd, GWL_STYLE, WS_POPUP | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0));
    const RECT& m = info.rcMonitor;
    // SWP_FRAMECHANGED makes the system recompute the frame; without it the new style would not
    // fully take effect.
    SetWindowPos(hwnd, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                 SWP_NOOWNERZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
    return;
  }
  // Cleared first, or on_position_changed would push the window back over the whole display while
  // it is being restored.
  w_.fullscreen_ = false;
  SetWindowLongPtrW(hwnd, GWL_STYLE, w_.windowed_style() | (visible ? WS_VISIBLE : 0));
  WINDOWPLACEMENT placement = w_.before_fullscreen_;
  // The saved placement may carry a show command that would reveal a window hidden in the
  // meantime.
  if (!visible) placement.showCmd = SW_HIDE;
  SetWindowPlacement(hwnd, &placement);
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED |
                   SWP_NOACTIVATE);
}

void NativeWindow::RequestLink::set_maximized(bool on) {
  if (w_.hwnd_) ShowWindow(w_.hwnd_, on ? SW_MAXIMIZE : SW_RESTORE);
}

// This and the setters below hand the wish to requests_ with the current time, then have deadline_
// look again, as the pending requests may have changed.
void NativeWindow::set_fullscreen(bool on) {
  requests_.set_fullscreen(on, loop_.now());
  deadline_.watch();
}

void NativeWindow::set_maximized(bool on) {
  requests_.set_maximized(on, loop_.now());
  deadline_.watch();
}

void NativeWindow::set_inner_size(PhysicalSize size) {
  requests_.set_inner_size(size, loop_.now());
  deadline_.watch();
}

void NativeWindow::set_outer_position(PhysicalPosition position) {
  requests_.set_outer_position(position, loop_.now());
  deadline_.watch();
}

void NativeWindow::place(Placement where) {
  requests_.place(
      [this, where = std::move(where)](const Rect& frame) -> std::optional<PhysicalPosition> {
        // The visible frame is the frame less the invisible resize borders, which stay the same
        // out of full screen: measured on the window now when it shows its frame.
        std::optional<Rect> visible;
        // An undecorated window passes no visible frame. A decorated one in full screen, or
        // without bounds from the system, passes the whole frame instead.
        if (decorations_) {
          if (auto now = visible_frame_bounds(); now && !fullscreen_) {
            // The borders are measured now and applied to the given frame. If the window is at x
            // 100 and 814 wide, and its visible part at 107 and 800 wide, a frame at 500 has its
            // visible part at 507, again 14 narrower.
            const Rect outer = to_rect(window_rect());
            visible = Rect{
                {static_cast<int32_t>(frame.position.x + (now->position.x - outer.position.x)),
                 static_cast<int32_t>(frame.position.y + (now->position.y - outer.position.y))},
                {frame.size.width - (outer.size.width - now->size.width),
                 frame.size.height - (outer.size.height - now->size.height)}};
          } else {
            visible = frame;
          }
        }
        return where(frame, visible);
      },
      loop_.now());
  deadline_.watch();
}

void NativeWindow::request_close() {
  // As the close button does: WM_CLOSE, from the message loop.
  if (hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void NativeWindow::destroy() {
  // The messages are handled inside this call, so the object may be gone when it returns; nothing
  // may follow that touches a member.
  if (hwnd_) DestroyWindow(hwnd_);  // on_destroyed follows from WM_NCDESTROY
}

void NativeWindow::present() {
  if (!hwnd_) return;
  // SW_SHOW would leave a minimized window minimized, so that case is restored instead.
  ShowWindow(hwnd_, IsIconic(hwnd_) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(hwnd_);
}

// ---- facts ----------------------------------------------------------------------------

double NativeWindow::scale_factor() const {
  return static_cast<double>(window_dpi(hwnd_)) / kDefaultDpi;
}

PhysicalPosition NativeWindow::inner_position() const {
  POINT origin{0, 0};
  if (hwnd_) ClientToScreen(hwnd_, &origin);
  return {static_cast<int32_t>(origin.x), static_cast<int32_t>(origin.y)};
}

PhysicalPosition NativeWindow::outer_position() const {
  return to_rect(window_rect()).position;
}

PhysicalSize NativeWindow::inner_size() const {
  RECT r{};
  if (hwnd_) GetClientRect(hwnd_, &r);
  return to_rect(r).size;
}

PhysicalSize NativeWindow::outer_size() const {
  return to_rect(window_rect()).size;
}

// GetWindowRect includes the invisible resize borders; the desktop window manager gives the frame
// as seen. An empty rectangle counts as no answer.
std::optional<Rect> NativeWindow::visible_frame_bounds() const {
  if (!hwnd_ || !is_decorated()) return std::nullopt;
  RECT r{};
  if (FAILED(DwmGetWindowAttribute(hwnd_, DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof r)))
    return std::nullopt;
  if (r.right <= r.left || r.bottom <= r.top) return std::nullopt;
  return to_rect(r);
}

bool NativeWindow::is_minimized() const {
  return hwnd_ && IsIconic(hwnd_);
}
// Full screen is not counted as maximized, whatever the window was before it.
bool NativeWindow::is_maximized() const {
  return hwnd_ && !fullscreen_ && IsZoomed(hwnd_);
}
bool NativeWindow::is_focused() const {
  return hwnd_ && GetForegroundWindow() == hwnd_;
}
bool NativeWindow::is_visible() const {
  return hwnd_ && IsWindowVisible(hwnd_);
}
bool NativeWindow::is_enabled() const {
  return hwnd_ && IsWindowEnabled(hwnd_);
}
bool NativeWindow::is_always_on_top() const {
  return hwnd_ && (GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

std::string NativeWindow::title() const {
  if (!hwnd_) return {};
  // One character more for the null that GetWindowTextW writes. The reported length can exceed the
  // real one, so the text is cut to the count copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()))));
  return narrow(text);
}

}  // namespace quillmar::platform::win32
