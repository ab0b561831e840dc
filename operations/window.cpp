// Each operation runs as a task on the worker pool (operations/window_task.h): changing
// operations queue their change on the main thread and answer null at once; read-only ones
// queue a query and wait for its answer.
#include "operations/window.h"

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <utility>

#include "bridge/page_scripts.h"
#include "commands/binding.h"
#include "commands/command_host.h"
#include "operations/window_geometry.h"
#include "operations/window_task.h"

namespace quillmar {
namespace {

using platform::MonitorInfo;
using platform::Platform;
using platform::Rect;
using platform::Window;

constexpr std::string_view kWindowNotFound = "window not found";

void answer_queued(Responder& responder, const Result<void>& queued) {
  if (!queued) return responder.fail(queued.message());
  responder.ok(nullptr);
}

// ---- the two ways to the main thread ----

// Answers what `read` finds on the target window, on the main thread.
template <class T>
void read_window(const Task& task, std::function<Result<T>(const Window&, Platform&)> read) {
  read_on_main<T>(task, [host = task.host, target = task.target, read] {
    auto entry = live_window(*host, target);
    if (!entry) return Result<T>(make_error(std::string(kWindowNotFound)));
    return read(*entry->native, host->platform());
  });
}

// Answers what `read` finds on the desktop, on the main thread.
template <class T>
void read_desktop(const Task& task, std::function<Result<T>(CommandHost&)> read) {
  read_on_main<T>(task, [host = task.host, read] { return read(*host); });
}

// Queues `change` of the target window and answers null once it is queued. A window gone by
// then is left alone.
void change_window(const Task& task, std::function<void(Window&, Platform&)> change) {
  auto queued = post_to_main(task.loop(), [host = task.host, target = task.target, change] {
    if (auto entry = live_window(*host, target)) change(*entry->native, host->platform());
  });
  answer_queued(*task.responder, queued);
}

// ---- the operations ----

Rect outer_rect(const Window& w) {
  return {w.outer_position(), w.outer_size()};
}

// Centres on the work area of the monitor nearest to the window, computed from the frame the
// window has when the request's turn comes (after the requests before it), maximised or not.
void center(Window& w, Platform& platform) {
  w.place(
      [&platform](const Rect& frame,
                  const std::optional<Rect>& visible) -> std::optional<platform::PhysicalPosition> {
        auto monitors = platform.monitors();
        if (!monitors) return std::nullopt;
        auto nearest = platform::nearest_monitor(*monitors, frame);
        if (!nearest) return std::nullopt;
        return centred_position(frame, visible, centring_area((*monitors)[*nearest]));
      });
}

void set_size(Window& w, const SizeArgument& size) {
  auto physical = to_physical(size, w.scale_factor());
  if (!physical) return;  // no conversion at a scale that is not positive and finite
  w.set_inner_size(*physical);
}

Result<std::optional<MonitorInfo>> current_monitor(const Window& w, Platform& platform) {
  auto monitors = platform.monitors();
  if (!monitors) return runtime_error(monitors.error());
  auto nearest = platform::nearest_monitor(*monitors, outer_rect(w));
  if (!nearest) return std::optional<MonitorInfo>();
  return std::optional<MonitorInfo>((*monitors)[*nearest]);
}

void toggle_maximize(const Task& task) {
  struct State {
    bool resizable = false;
    bool maximized = false;
  };
  auto state = ask_main_thread<State>(task.loop(), [host = task.host, target = task.target] {
    auto entry = live_window(*host, target);
    if (!entry) return Result<State>(make_error(std::string(kWindowNotFound)));
    return Result<State>(State{entry->native->is_resizable(), entry->native->is_maximized()});
  });
  if (!state) return task.responder->fail(state.message());
  if (!state->resizable) return task.responder->ok(nullptr);
  change_window(
      task, [maximize = !state->maximized](Window& w, Platform&) { w.set_maximized(maximize); });
}

// A fact of the window that its getter answers.
template <class T>
Work window_fact(T (Window::*getter)() const) {
  return [getter](const Task& task) {
    read_window<T>(task, [getter](const Window& w, Platform&) { return Result<T>((w.*getter)()); });
  };
}

struct Operation {
  bool has_target = true;           // takes "label"
  std::function<Work(Args&)> bind;  // binds the operation's own keys
};

Operation without_arguments(Work work) {
  return {true, [work = std::move(work)](Args&) { return work; }};
}

const std::map<std::string_view, Operation>& operations() {
  static const std::map<std::string_view, Operation> table = [] {
    std::map<std::string_view, Operation> t;
    // Changing operations.
    t["center"] = without_arguments([](const Task& task) { change_window(task, center); });
    t["set_size"] = {true, [](Args& args) -> Work {
                       auto size = args.required("value", parse_size_argument);
                       return [size](const Task& task) {
                         change_window(task, [size](Window& w, Platform&) { set_size(w, size); });
                       };
                     }};
    t["set_fullscreen"] = {true, [](Args& args) -> Work {
                             auto on = args.required<bool>("value");
                             return [on](const Task& task) {
                               change_window(task,
                                             [on](Window& w, Platform&) { w.set_fullscreen(on); });
                             };
                           }};
    // As the user's close button: the window's close request decides.
    t["close"] = without_arguments([](const Task& task) {
      change_window(task, [](Window& w, Platform&) { w.request_close(); });
    });
    t["destroy"] = without_arguments(
        [](const Task& task) { change_window(task, [](Window& w, Platform&) { w.destroy(); }); });
    t["internal_toggle_maximize"] = without_arguments(toggle_maximize);

    // Facts of the window.
    t["scale_factor"] = without_arguments(window_fact(&Window::scale_factor));
    t["inner_position"] = without_arguments(window_fact(&Window::inner_position));
    t["outer_position"] = without_arguments(window_fact(&Window::outer_position));
    t["inner_size"] = without_arguments(window_fact(&Window::inner_size));
    t["outer_size"] = without_arguments(window_fact(&Window::outer_size));
    t["is_fullscreen"] = without_arguments(window_fact(&Window::is_fullscreen));
    t["is_minimized"] = without_arguments(window_fact(&Window::is_minimized));
    t["is_maximized"] = without_arguments(window_fact(&Window::is_maximized));
    t["is_focused"] = without_arguments(window_fact(&Window::is_focused));
    t["is_decorated"] = without_arguments(window_fact(&Window::is_decorated));
    t["is_resizable"] = without_arguments(window_fact(&Window::is_resizable));
    t["is_maximizable"] = without_arguments(window_fact(&Window::is_maximizable));
    t["is_minimizable"] = without_arguments(window_fact(&Window::is_minimizable));
    t["is_closable"] = without_arguments(window_fact(&Window::is_closable));
    t["is_visible"] = without_arguments(window_fact(&Window::is_visible));
    t["is_enabled"] = without_arguments(window_fact(&Window::is_enabled));
    t["is_always_on_top"] = without_arguments(window_fact(&Window::is_always_on_top));
    t["title"] = without_arguments(window_fact(&Window::title));
    t["theme"] = without_arguments(window_fact(&Window::theme));
    t["current_monitor"] = without_arguments(
        [](const Task& task) { read_window<std::optional<MonitorInfo>>(task, current_monitor); });

    // Facts of the desktop.
    t["primary_monitor"] = without_arguments([](const Task& task) {
      read_desktop<std::optional<MonitorInfo>>(task, [](CommandHost& host) {
        auto primary = host.platform().primary_monitor();
        return primary ? primary : runtime_error(primary.error());
      });
    });
    t["available_monitors"] = without_arguments([](const Task& task) {
      read_desktop<std::vector<MonitorInfo>>(task, [](CommandHost& host) {
        auto monitors = host.platform().monitors();
        return monitors ? monitors : runtime_error(monitors.error());
      });
    });
    t["monitor_from_point"] = {
        true, [](Args& args) -> Work {
          auto x = to_i32_saturating(args.required<double>("x"));
          auto y = to_i32_saturating(args.required<double>("y"));
          return [x, y](const Task& task) {
            read_desktop<std::optional<MonitorInfo>>(
                task, [x, y](CommandHost& host) -> Result<std::optional<MonitorInfo>> {
                  auto monitors = host.platform().monitors();
                  if (!monitors) return runtime_error(monitors.error());
                  auto found = platform::monitor_at(*monitors, x, y);
                  if (!found) return std::optional<MonitorInfo>();
                  return std::optional<MonitorInfo>((*monitors)[*found]);
                });
          };
        }};
    t["cursor_position"] = without_arguments([](const Task& task) {
      read_desktop<platform::CursorPosition>(task, [](CommandHost& host) {
        auto cursor = host.platform().cursor_position();
        return cursor ? cursor : runtime_error(cursor.error());
      });
    });
    t["get_all_windows"] = {false, [](Args&) -> Work {
                              return [](const Task& task) {
                                read_desktop<std::vector<std::string>>(task, [](CommandHost& host) {
                                  return Result<std::vector<std::string>>(host.window_labels());
                                });
                              };
                            }};
    return t;
  }();
  return table;
}

class WindowGroup final : public CommandGroup {
 public:
  std::string_view name() const override { return "window"; }
  // Drag regions: a double press on an element marked data-shell-drag-region maximises or
  // restores the window. A single press asks for start_dragging, which no page is granted: the
  // window does not move.
  std::optional<std::string> page_script() const override {
    return std::string(page_script::drag_region);
  }

  bool handle(Invocation& call) override {
    const auto found = operations().find(call.command);
    if (found == operations().end()) return false;
    const Operation& operation = found->second;

    Args args(call);
    std::optional<std::string> label;
    if (operation.has_target) label = args.optional<std::string>("label");
    Work work = operation.bind(args);
    if (!args.ok()) return args.fail(call);

    spawn_for_label(
        call, label,
        [](const CommandHost& host, std::string_view name) { return host.window(name); },
        kWindowNotFound, std::move(work));
    return true;
  }
};

}  // namespace

std::unique_ptr<CommandGroup> make_window_group() {
  return std::make_unique<WindowGroup>();
}

}  // namespace quillmar
