// The window side of SimWindow: its geometry, full screen and maximised, and the scripted window
// manager that carries out the request queue's requests. The web view side is in sim_webview.cpp.
#include "platform/sim/sim_window.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/sim/sim_platform.h"

namespace quillmar::platform::sim {

namespace {
// Rounds to the nearest pixel and keeps the result within uint32_t, since converting a double
// outside that range is undefined. 801 at scale 1.25 is 1001.25 and gives 1001.
uint32_t scaled(double logical, double scale) {
  double v = std::round(logical * scale);
  return v <= 0 ? 0u : static_cast<uint32_t>(std::min(v, 4294967295.0));
}
}  // namespace

SimWindow::SimWindow(SimPlatform& platform, WindowSpec desc, WebViewSpec webview,
                     WebViewHandlers handlers)
    : platform_(platform),
      spec_(std::move(desc)),
      webview_(std::move(webview)),
      handlers_(std::move(handlers)),
      decorated_(spec_.decorations),
      deadline_(platform.loop(), requests_),
      url_(webview_.url) {
  auto primary = SimPlatform::primary_of(platform_.monitor_list);
  // With no primary display the window starts from scale 1.0 and the origin (0, 0).
  double scale = primary ? primary->scale_factor : 1.0;
  PhysicalPosition origin = primary ? primary->work_area.position : PhysicalPosition{};
  const FrameExtents& f = platform_.frame;
  // The configured size is the content's, so the frame is added after scaling, in physical pixels.
  // A width of 800 at scale 2 with 4-pixel sides gives an outer width of 1608.
  uint32_t extra_w = decorated_ ? uint32_t(f.left + f.right) : 0;
  uint32_t extra_h = decorated_ ? uint32_t(f.top + f.bottom) : 0;
  outer_ = Rect{{origin.x + 26, origin.y + 23},
                {scaled(spec_.width, scale) + extra_w, scaled(spec_.height, scale) + extra_h}};
  // The queue is told the starting geometry before full screen is requested.
  requests_.shown({outer_, inner_size(), false, false}, platform_.loop().now());
  // Out of full screen it has its configured size.
  if (spec_.fullscreen) requests_.open_fullscreen(inner_size(), platform_.loop().now());
  deadline_.watch();
  // A later window with the same label takes over the entry.
  platform_.windows_[spec_.label] = this;
}

SimWindow::~SimWindow() {
  *alive_ = false;
  // The entry may belong to a newer window with this label by now, and that one must stay
  // findable.
  auto it = platform_.windows_.find(spec_.label);
  if (it != platform_.windows_.end() && it->second == this) platform_.windows_.erase(it);
}

const MonitorInfo* SimWindow::current_monitor() const {
  auto i = nearest_monitor(platform_.monitor_list, outer_);
  // Points into monitor_list, so it is valid only until a test changes that list.
  return i ? &platform_.monitor_list[*i] : nullptr;
}

double SimWindow::scale_factor() const {
  const MonitorInfo* monitor = current_monitor();
  return monitor ? monitor->scale_factor : 1.0;
}

PhysicalPosition SimWindow::inner_position() const {
  if (!is_decorated()) return outer_.position;
  return {outer_.position.x + platform_.frame.left, outer_.position.y + platform_.frame.top};
}

PhysicalSize SimWindow::inner_size() const {
  if (!is_decorated()) return outer_.size;
  const FrameExtents& f = platform_.frame;
  // Stops at zero, as an unsigned subtraction would wrap to a huge size when the frame is larger
  // than the window.
  auto shrink = [](uint32_t v, int32_t by) { return v > uint32_t(by) ? v - uint32_t(by) : 0u; };
  return {shrink(outer_.size.width, f.left + f.right),
          shrink(outer_.size.height, f.top + f.bottom)};
}

std::optional<Rect> SimWindow::visible_frame_bounds() const {
  if (!is_decorated()) return std::nullopt;
  return visible_part(outer_);
}

std::optional<Rect> SimWindow::visible_part(Rect r) const {
  if (!decorated_) return std::nullopt;
  // The invisible border is trimmed at the left, right and bottom, not at the top. With 7 pixels,
  // a frame at (100, 100) sized 814 by 607 becomes (107, 100) sized 800 by 600.
  int32_t inv = platform_.frame.invisible;
  r.position.x += inv;
  r.size.width = r.size.width > uint32_t(2 * inv) ? r.size.width - uint32_t(2 * inv) : 0;
  r.size.height = r.size.height > uint32_t(inv) ? r.size.height - uint32_t(inv) : 0;
  return r;
}

void SimWindow::raise(WindowEvent event) {
  if (handlers_.on_window_event) handlers_.on_window_event(std::move(event));
}

void SimWindow::report_geometry(const Rect& before, PhysicalSize inner_before) {
  // The caller must read both old values before changing outer_, because inner_size() is computed
  // from it. An unchanged size or position raises nothing, and Resized comes before Moved.
  if (inner_size() != inner_before) raise(Resized{inner_size()});
  if (outer_.position != before.position) raise(Moved{outer_.position});
}

void SimWindow::set_outer_rect(Rect rect) {
  const Rect before = outer_;
  const PhysicalSize inner = inner_size();
  // Takes effect at once, even while window_manager_waits holds other changes back; the queue
  // hears of it afterwards.
  outer_ = rect;
  report_geometry(before, inner);
  answer_requests();
}

void SimWindow::window_manager_does(std::function<void()> change) {
  if (window_manager_waits) {
    // Held in order until window_manager_acts() runs it.
    held_.push_back(std::move(change));
    return;
  }
  change();
  answer_requests();
}

void SimWindow::window_manager_acts() {
  // Requests that arrive meanwhile wait for the next call.
  for (size_t n = held_.size(); n > 0 && !held_.empty(); --n) {
    // Taken out of the deque before it runs, as the change or the queue's response to it may add
    // to held_.
    auto change = std::move(held_.front());
    held_.pop_front();
    change();
    answer_requests();
  }
}

void SimWindow::answer_requests() {
  // Tells the queue what the window looks like now, so that it can compare this with what was
  // asked. The deadline is watched again after each change to the queue.
  requests_.shown({outer_, inner_size(), fullscreen_, maximized_}, platform_.loop().now());
  deadline_.watch();
}

// The window manager keeps the placement from before full screen or maximised and gives it
// back afterwards.
void SimWindow::apply_fullscreen(bool on) {
  // Asking for the present state raises no events.
  if (on == fullscreen_) return;
  const Rect before = outer_;
  const PhysicalSize inner = inner_size();
  if (on) {
    // Borderless on the display that holds the window.
    fullscreen_restore_ = outer_;
    // Looked up while outer_ still holds the old placement, which decides the display. With no
    // display the state changes but the rectangle stays.
    const MonitorInfo* target = current_monitor();
    fullscreen_ = true;
    if (target) outer_ = target->bounds;
  } else {
    fullscreen_ = false;
    // A window that was maximised returns to its maximised rectangle, as maximized_ is untouched:
    // on the default display its height goes 1040, 1080, 1040.
    outer_ = fullscreen_restore_;
  }
  report_geometry(before, inner);
  raise(ShownStateChanged{fullscreen_, minimized});
}

void SimWindow::change_minimized(bool on) {
  if (on == minimized) return;
  minimized = on;
  raise(ShownStateChanged{fullscreen_, minimized});
}

void SimWindow::apply_maximized(bool on) {
  // Ignored in full screen, where outer_ is the display's rectangle; saving that would lose the
  // placement to return to.
  if (on == maximized_ || fullscreen_) return;
  const Rect before = outer_;
  const PhysicalSize inner = inner_size();
  if (on) {
    maximize_restore_ = outer_;
    maximized_ = true;
    if (const MonitorInfo* target = current_monitor()) outer_ = target->work_area;
  } else {
    maximized_ = false;
    outer_ = maximize_restore_;
  }
  report_geometry(before, inner);
}

PhysicalSize SimWindow::framed(PhysicalSize inner) const {
  // The reverse of inner_size(): adds the frame that it takes away.
  if (!decorated_) return inner;
  const FrameExtents& f = platform_.frame;
  return {inner.width + uint32_t(f.left + f.right), inner.height + uint32_t(f.top + f.bottom)};
}

PhysicalSize SimWindow::SimManager::resize(PhysicalSize inner) {
  // The change may run much later, so it captures the size by value and reads the old geometry
  // only when it runs.
  w_.window_manager_does([&w = w_, inner] {
    const Rect before = w.outer_;
    const PhysicalSize inner_before = w.inner_size();
    w.outer_.size = w.framed(inner);
    w.report_geometry(before, inner_before);
  });
  // The size asked for, returned even while the change is still held; the real one reaches the
  // queue through answer_requests().
  return inner;
}

PhysicalPosition SimWindow::SimManager::move(PhysicalPosition frame_origin) {
  w_.window_manager_does([&w = w_, frame_origin] {
    const Rect before = w.outer_;
    w.outer_.position = frame_origin;
    w.report_geometry(before, w.inner_size());
  });
  return frame_origin;
}

// The rectangle is ignored because apply_fullscreen() keeps its own placement to restore.
void SimWindow::SimManager::set_fullscreen(bool on, const Rect&) {
  w_.window_manager_does([&w = w_, on] { w.apply_fullscreen(on); });
}

void SimWindow::SimManager::set_maximized(bool on) {
  w_.window_manager_does([&w = w_, on] { w.apply_maximized(on); });
}

void SimWindow::set_fullscreen(bool on) {
  // Goes through the queue like the other setters, so fullscreen_ may still be unchanged on
  // return; apply_fullscreen() changes it when the window manager acts.
  requests_.set_fullscreen(on, platform_.loop().now());
  deadline_.watch();
}

void SimWindow::set_maximized(bool on) {
  requests_.set_maximized(on, platform_.loop().now());
  deadline_.watch();
}

void SimWindow::set_inner_size(PhysicalSize size) {
  requests_.set_inner_size(size, platform_.loop().now());
  deadline_.watch();
}

void SimWindow::set_outer_position(PhysicalPosition position) {
  requests_.set_outer_position(position, platform_.loop().now());
  deadline_.watch();
}

void SimWindow::place(Placement where) {
  // `where` is called with the frame the queue supplies, not one read here, so earlier requests
  // can count. An undecorated window has no visible part and passes nullopt.
  requests_.place([this, where = std::move(where)](
                      const Rect& frame) { return where(frame, visible_part(frame)); },
                  platform_.loop().now());
  deadline_.watch();
}

void SimWindow::present() {
  ++presented;
  change_minimized(false);
  // Set without a FocusChanged event, unlike change_focus(); only leaving the minimised state is
  // reported.
  focused = true;
}

void SimWindow::destroy() {
  if (destroyed_) return;
  // Set before the handler runs, so calling destroy() from it does nothing. The label stays in
  // windows_ until the destructor.
  destroyed_ = true;
  has_webview_ = false;
  // Copied to the platform so a test can read the scripts after the window object has gone.
  platform_.scripts_of_destroyed[spec_.label] = scripts_;
  if (handlers_.on_destroyed) handlers_.on_destroyed();
}

void SimWindow::change_focus(bool on) {
  if (on == focused) return;
  focused = on;
  raise(FocusChanged{on});
}

void SimWindow::change_theme(Theme theme) {
  if (theme == theme_value) return;
  theme_value = theme;
  raise(ThemeChanged{theme});
}

void SimWindow::report_scale_change() {
  // Reads the scale of the display now nearest the window, so the display or the placement must be
  // changed first.
  raise(ScaleChanged{scale_factor(), inner_size()});
}

void SimWindow::drag(DragPhase phase, std::vector<std::string> paths, PhysicalPosition position,
                     DragSource source) {
  raise(Drag{phase, source, std::move(paths), position});
}

void SimWindow::user_clicks_close() {
  // Only passes the wish on: the window stays until destroy() is called.
  if (handlers_.on_close_requested) handlers_.on_close_requested();
}

}  // namespace quillmar::platform::sim
