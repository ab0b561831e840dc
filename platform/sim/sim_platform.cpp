#include "platform/sim/sim_platform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace quillmar::platform::sim {

// ---- event loop ----

bool SimEventLoop::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    tasks_.push_back(std::move(task));
  }
  cv_.notify_all();
  return true;
}

bool SimEventLoop::can_run_now() const {
  if (std::this_thread::get_id() != main_thread_) return false;
  std::lock_guard lock(mutex_);
  return !ended_ && !quit_status_ && tasks_.empty();
}

int SimEventLoop::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [&] { return quit_status_ || !tasks_.empty(); });
      if (quit_status_) {
        // Tasks still queued are dropped, as a real loop's are once it has ended; outside the
        // lock, as dropping one may release objects that post.
        ended_ = true;
        std::deque<std::function<void()>> dropped;
        dropped.swap(tasks_);
        lock.unlock();
        dropped.clear();
        return *quit_status_;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void SimEventLoop::quit(int status) {
  {
    std::lock_guard lock(mutex_);
    if (!quit_status_) quit_status_ = status;
  }
  cv_.notify_all();
}

void SimEventLoop::run_pending() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

bool SimEventLoop::run_until(const std::function<bool()>& done, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      // `done` may turn true on another thread without a task being posted: look again often.
      auto until =
          std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(2));
      if (!cv_.wait_until(lock, until, [&] { return !tasks_.empty(); })) {
        if (std::chrono::steady_clock::now() >= deadline) return done();
        continue;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
  return true;
}

bool SimEventLoop::ended() const {
  std::lock_guard lock(mutex_);
  return ended_ || quit_status_.has_value();
}

size_t SimEventLoop::pending_tasks() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

SimEventLoop::Clock::time_point SimEventLoop::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

SimEventLoop::TimerId SimEventLoop::run_after(std::chrono::milliseconds delay,
                                              std::function<void()> task) {
  std::lock_guard lock(mutex_);
  const TimerId id = next_timer_++;
  timers_.emplace(now_ + std::max(delay, std::chrono::milliseconds(0)),
                  std::make_pair(id, std::move(task)));
  return id;
}

void SimEventLoop::cancel_timer(TimerId id) {
  std::function<void()> cancelled;  // released outside the lock
  std::lock_guard lock(mutex_);
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->second.first == id) {
      cancelled = std::move(it->second.second);
      timers_.erase(it);
      return;
    }
  }
}

void SimEventLoop::advance(std::chrono::milliseconds by) {
  run_pending();
  Clock::time_point end;
  {
    std::lock_guard lock(mutex_);
    end = now_ + by;
  }
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (timers_.empty() || timers_.begin()->first > end) {
        now_ = end;
        break;
      }
      auto first = timers_.begin();
      now_ = first->first;
      task = std::move(first->second.second);
      timers_.erase(first);
    }
    task();
    run_pending();
  }
  run_pending();
}

size_t SimEventLoop::pending_timers() const {
  std::lock_guard lock(mutex_);
  return timers_.size();
}

// ---- windows ----

namespace {
uint32_t scaled(double logical, double scale) {
  double v = std::round(logical * scale);
  return v <= 0 ? 0u : static_cast<uint32_t>(std::min(v, 4294967295.0));
}
// The primary display, whatever the failure seams say: windows always have one to start on.
std::optional<MonitorInfo> primary_of(const std::vector<MonitorInfo>& monitors) {
  if (auto i = monitor_at(monitors, 0, 0)) return monitors[*i];
  return std::nullopt;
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
  auto primary = primary_of(platform_.monitor_list);
  double scale = primary ? primary->scale_factor : 1.0;
  PhysicalPosition origin = primary ? primary->work_area.position : PhysicalPosition{};
  const FrameExtents& f = platform_.frame;
  uint32_t extra_w = decorated_ ? uint32_t(f.left + f.right) : 0;
  uint32_t extra_h = decorated_ ? uint32_t(f.top + f.bottom) : 0;
  outer_ = Rect{{origin.x + 26, origin.y + 23},
                {scaled(spec_.width, scale) + extra_w, scaled(spec_.height, scale) + extra_h}};
  requests_.shown({outer_, inner_size(), false, false}, platform_.loop().now());
  // Out of full screen it has its configured size.
  if (spec_.fullscreen) requests_.open_fullscreen(inner_size(), platform_.loop().now());
  deadline_.watch();
  platform_.windows_[spec_.label] = this;
}

SimWindow::~SimWindow() {
  *alive_ = false;
  auto it = platform_.windows_.find(spec_.label);
  if (it != platform_.windows_.end() && it->second == this) platform_.windows_.erase(it);
}

const MonitorInfo* SimWindow::current_monitor() const {
  auto i = nearest_monitor(platform_.monitor_list, outer_);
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
  if (inner_size() != inner_before) raise(Resized{inner_size()});
  if (outer_.position != before.position) raise(Moved{outer_.position});
}

void SimWindow::set_outer_rect(Rect rect) {
  const Rect before = outer_;
  const PhysicalSize inner = inner_size();
  outer_ = rect;
  report_geometry(before, inner);
  answer_requests();
}

void SimWindow::window_manager_does(std::function<void()> change) {
  if (window_manager_waits) {
    held_.push_back(std::move(change));
    return;
  }
  change();
  answer_requests();
}

void SimWindow::window_manager_acts() {
  // Requests that arrive meanwhile wait for the next call.
  for (size_t n = held_.size(); n > 0 && !held_.empty(); --n) {
    auto change = std::move(held_.front());
    held_.pop_front();
    change();
    answer_requests();
  }
}

void SimWindow::answer_requests() {
  requests_.shown({outer_, inner_size(), fullscreen_, maximized_}, platform_.loop().now());
  deadline_.watch();
}

// The window manager keeps the placement from before full screen or maximised and gives it
// back afterwards.
void SimWindow::apply_fullscreen(bool on) {
  if (on == fullscreen_) return;
  const Rect before = outer_;
  const PhysicalSize inner = inner_size();
  if (on) {
    // Borderless on the display that holds the window.
    fullscreen_restore_ = outer_;
    const MonitorInfo* target = current_monitor();
    fullscreen_ = true;
    if (target) outer_ = target->bounds;
  } else {
    fullscreen_ = false;
    outer_ = fullscreen_restore_;
  }
  report_geometry(before, inner);
}

void SimWindow::apply_maximized(bool on) {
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
  if (!decorated_) return inner;
  const FrameExtents& f = platform_.frame;
  return {inner.width + uint32_t(f.left + f.right), inner.height + uint32_t(f.top + f.bottom)};
}

PhysicalSize SimWindow::SimManager::resize(PhysicalSize inner) {
  w_.window_manager_does([&w = w_, inner] {
    const Rect before = w.outer_;
    const PhysicalSize inner_before = w.inner_size();
    w.outer_.size = w.framed(inner);
    w.report_geometry(before, inner_before);
  });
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

void SimWindow::SimManager::set_fullscreen(bool on, const Rect&) {
  w_.window_manager_does([&w = w_, on] { w.apply_fullscreen(on); });
}

void SimWindow::SimManager::set_maximized(bool on) {
  w_.window_manager_does([&w = w_, on] { w.apply_maximized(on); });
}

void SimWindow::set_fullscreen(bool on) {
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
  requests_.place([this, where = std::move(where)](
                      const Rect& frame) { return where(frame, visible_part(frame)); },
                  platform_.loop().now());
  deadline_.watch();
}

void SimWindow::present() {
  ++presented;
  minimized = false;
  focused = true;
}

void SimWindow::load_url(const std::string& url) {
  loads.push_back(url);
  url_ = url;
}

void SimWindow::terminate_web_process() {
  ++web_process_terminations;
  platform_.loop().post([this, alive = alive_] {
    if (*alive) web_process_gone(WebProcessEnd::Ended);
  });
}

void SimWindow::load_fails(platform::LoadFailure failure) {
  if (handlers_.on_load_failed) handlers_.on_load_failed(std::move(failure));
}

void SimWindow::web_process_gone(WebProcessEnd why) {
  page_answers = false;
  if (handlers_.on_web_process_gone) handlers_.on_web_process_gone(why);
}

void SimWindow::responsiveness_changes(bool responsive) {
  if (handlers_.on_responsiveness) handlers_.on_responsiveness(responsive);
}

void SimWindow::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  has_webview_ = false;
  platform_.scripts_of_destroyed[spec_.label] = scripts_;
  if (handlers_.on_destroyed) handlers_.on_destroyed();
}

Result<void> SimWindow::evaluate_script(std::string script) {
  if (!has_webview_) return make_error("the web view is gone");
  if (script_failure) return make_error(*script_failure);
  scripts_.push_back(std::move(script));
  return {};
}

Result<Rect> SimWindow::webview_bounds() const {
  if (!has_webview_) return make_error("the web view is gone");
  const PhysicalSize inner = inner_size();
  const uint32_t top = std::min(menus_.menu_bar_height(), inner.height);
  return Rect{{0, static_cast<int32_t>(top)}, {inner.width, inner.height - top}};
}

void SimWindow::after_page_scripts(std::function<void(bool)> then) {
  then(has_webview_ && page_answers);
}

void SimWindow::page_confirms(std::string expression, std::function<void(bool)> then) {
  then(has_webview_ && page_answers && (!page_evaluates || page_evaluates(expression)));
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
  raise(ScaleChanged{scale_factor(), inner_size()});
}

void SimWindow::drag(DragPhase phase, std::vector<std::string> paths, PhysicalPosition position,
                     DragSource source) {
  raise(Drag{phase, source, std::move(paths), position});
}

void SimWindow::crash_content_process() {
  web_process_gone(WebProcessEnd::Crashed);
}

void SimWindow::send_scheme_request(std::string_view scheme, SchemeRequest request,
                                    SchemeResponder responder) {
  handlers_.on_scheme_request(scheme, std::move(request), std::move(responder));
}

struct SimWindow::BodyStream {
  std::string scheme;
  SchemeRequest request;
  std::vector<std::string> pieces;
  size_t next = 0;
  std::optional<std::string> read_error;
  BodyCollector body;
  SchemeResponder responder;

  explicit BodyStream(size_t limit) : body(limit) {}
};

void SimWindow::stream_scheme_request(std::string_view scheme, SchemeRequest head,
                                      std::vector<std::string> pieces,
                                      std::optional<std::string> read_error,
                                      SchemeResponder responder) {
  auto stream = std::make_shared<BodyStream>(platform_.request_body_limit);
  stream->scheme = std::string(scheme);
  stream->request = std::move(head);
  stream->pieces = std::move(pieces);
  stream->read_error = std::move(read_error);
  stream->responder = std::move(responder);
  read_next_piece(std::move(stream));
}

void SimWindow::read_next_piece(std::shared_ptr<BodyStream> stream) {
  platform_.loop_.post([this, alive = alive_, stream] {
    if (!*alive) return;
    if (stream->next < stream->pieces.size() &&
        stream->body.append(stream->pieces[stream->next++])) {
      read_next_piece(stream);
      return;
    }
    if (stream->read_error) stream->body.fail(*stream->read_error);
    stream->body.finish(stream->request);
    handlers_.on_scheme_request(stream->scheme, std::move(stream->request),
                                std::move(stream->responder));
  });
}

void SimWindow::post_message(std::string message, std::string document_url) {
  handlers_.on_message(std::move(message), std::move(document_url));
}

void SimWindow::page_closes_webview() {
  if (!has_webview_) return;
  has_webview_ = false;
  if (handlers_.on_webview_destroyed) handlers_.on_webview_destroyed();
}

void SimWindow::navigate(const std::string& url) {
  url_ = url;
  page_answers = true;  // a new document, in a fresh content process if the last one ended
  if (handlers_.on_page_load) handlers_.on_page_load();
}

void SimWindow::user_clicks_close() {
  if (handlers_.on_close_requested) handlers_.on_close_requested();
}

// ---- menus ----

namespace {

template <class Fn>
void for_each_item(std::vector<MenuItemLook>& items, Fn&& fn) {
  for (auto& item : items) {
    fn(item);
    for_each_item(item.items, fn);
  }
}

// The first reachable item (enabled, in enabled submenus) for which `match` holds.
template <class Match>
const MenuItemLook* reachable(const std::vector<MenuItemLook>& items, Match&& match) {
  for (const auto& item : items) {
    if (!item.enabled) continue;
    if (match(item)) return &item;
    if (auto* found = reachable(item.items, match)) return found;
  }
  return nullptr;
}

const MenuItemLook* labelled(const std::vector<MenuItemLook>& items, std::string_view text) {
  for (const auto& item : items) {
    if (item.text == text) return &item;
    if (auto* found = labelled(item.items, text)) return found;
  }
  return nullptr;
}

}  // namespace

void SimWindowMenus::update_item(const MenuItemLook& state) {
  auto apply = [&](MenuItemLook& item) {
    if (item.serial != state.serial) return;
    auto items = std::move(item.items);
    item = state;
    item.items = std::move(items);
  };
  if (bar) for_each_item(bar->items, apply);
  if (!popups.empty()) for_each_item(popups.back().menu.items, apply);
}

void SimWindowMenus::minimize() {
  window_.minimized = true;
}

const MenuItemLook* SimWindowMenus::find(std::string_view text) const {
  if (bar) {
    if (auto* found = labelled(bar->items, text)) return found;
  }
  if (!popups.empty()) return labelled(popups.back().menu.items, text);
  return nullptr;
}

bool SimWindowMenus::click(std::string_view text) {
  auto match = [&](const MenuItemLook& item) {
    return item.text == text && item.role != MenuItemRole::Submenu &&
           item.role != MenuItemRole::Separator;
  };
  const MenuItemLook* item = bar ? reachable(bar->items, match) : nullptr;
  if (!item && !popups.empty()) item = reachable(popups.back().menu.items, match);
  if (!item || !handlers_.on_menu_item) return false;
  handlers_.on_menu_item(item->serial);
  return true;
}

bool SimWindowMenus::press(const Accelerator& accelerator) {
  if (!bar || !handlers_.on_menu_item) return false;
  const MenuItemLook* item = reachable(bar->items, [&](const MenuItemLook& candidate) {
    return candidate.accelerator == accelerator;
  });
  if (!item) return false;
  handlers_.on_menu_item(item->serial);
  return true;
}

// ---- platform ----

SimPlatform::SimPlatform() {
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
  profile_locks_.push_back(std::move(**lock));
  return true;
}

void SimPlatform::watch_network(std::function<void()> on_available) {
  network_watchers_.push_back(std::move(on_available));
}

void SimPlatform::second_start() {
  if (on_activate_) loop_.post(on_activate_);
}

void SimPlatform::network_comes_back() {
  for (const auto& watcher : network_watchers_) loop_.post(watcher);
}

SimWindow* SimPlatform::window(std::string_view label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

}  // namespace quillmar::platform::sim
