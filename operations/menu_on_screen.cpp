// The three menu commands that put a menu on screen start as tasks on the worker pool that hand
// their work back to the main thread's queue, where menus and windows live.
#include "operations/menu_on_screen.h"

#include <functional>
#include <utility>

#include "commands/binding.h"
#include "commands/command_host.h"
#include "operations/main_thread.h"
#include "operations/menu_display.h"
#include "operations/menu_options.h"
#include "operations/menu_targets.h"
#include "operations/window_records.h"

namespace quillmar {
namespace {

constexpr std::string_view kWindowNotFound = "window not found";

// Runs `work` on the main thread by way of a worker task. The responder answers whatever
// happens: a request the event loop drops unrun is answered as such.
void as_task(Invocation& call, std::function<void(Responder&)> work) {
  struct Pending {
    explicit Pending(Responder r) : responder(std::move(r)) {}
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() {
      if (responder.pending()) responder.fail(kReceiveFailed);
    }
    Responder responder;
  };
  auto pending = std::make_shared<Pending>(std::move(call.responder));
  platform::EventLoop& loop = call.host->platform().loop();
  auto task = [&loop, pending, work = std::move(work)]() mutable {
    auto posted =
        post_to_main(loop, [pending, work = std::move(work)] { work(pending->responder); });
    if (!posted) pending->responder.fail(posted.message());
  };
  if (!call.host->workers().spawn(std::move(task))) pending->responder.fail(kSendFailed);
}

// The window a label names, or the calling window for none or "".
std::shared_ptr<WindowEntry> window_named(CommandHost& host,
                                          const std::weak_ptr<WindowEntry>& caller,
                                          const std::optional<std::string>& label) {
  if (label && !label->empty()) return host.window(*label);
  auto window = caller.lock();
  return window && host.window(window->label) == window ? window : nullptr;
}

// Answers the menu a window or the application showed before, kept for the page.
void answer_previous(CommandHost& host, const std::weak_ptr<WindowEntry>& caller,
                     const std::shared_ptr<MenuNode>& previous, Responder& responder) {
  if (!previous) return responder.ok(nullptr);
  auto window = caller.lock();
  if (!window) return responder.fail("runtime error: the web view is gone");
  answer(responder, keep(window->webview_resources, host.platform(), previous, false));
}

}  // namespace

bool popup(Invocation& call) {
  Args args(call);
  auto rid = args.required<uint32_t>("rid");
  auto kind = args.required("kind", bind_kind);
  auto label = args.optional<std::string>("window");
  auto at = args.optional("at", parse_position_argument);
  if (!args.ok()) return args.fail(call);
  as_task(call, [host = call.host, caller = call.window, command = call.command, rid, kind, label,
                 at](Responder& responder) {
    auto node = target_in(caller.lock().get(), command, rid, kind, kContainers);
    if (!node) return responder.fail(node.message());
    auto window = window_named(*host, caller, label);
    if (!window || !window->native) return responder.fail(kWindowNotFound);
    std::optional<platform::PhysicalPosition> position;
    if (at) {
      position = to_physical(*at, window->native->scale_factor());
      if (!position) return responder.fail("runtime error: the window has no usable scale factor");
    }
    // Kept until the next context menu, so that its items answer even if the page closes it.
    window->popup_menu = *node;
    window->native->menus().popup((*node)->menu_look(), position);
    responder.ok(nullptr);
  });
  return true;
}

bool set_as_app_menu(Invocation& call) {
  Args args(call);
  auto rid = args.required<uint32_t>("rid");
  if (!args.ok()) return args.fail(call);
  as_task(call, [host = call.host, caller = call.window, command = call.command,
                 rid](Responder& responder) {
    auto menu = target_in(caller.lock().get(), command, rid, MenuKind::Menu, {MenuKind::Menu});
    if (!menu) return responder.fail(menu.message());
    // Linux desktops have no application-wide menu bar: the menu shows on every window that
    // has none of its own, and on windows created later.
    auto previous = host->app_menu();
    host->set_app_menu(*menu);
    for (const std::string& label : host->window_labels()) {
      if (auto window = host->window(label)) show_menu_bar(*host, *window);
    }
    answer_previous(*host, caller, previous, responder);
  });
  return true;
}

bool set_as_window_menu(Invocation& call) {
  Args args(call);
  auto rid = args.required<uint32_t>("rid");
  auto label = args.optional<std::string>("window");
  if (!args.ok()) return args.fail(call);
  as_task(call, [host = call.host, caller = call.window, command = call.command, rid,
                 label](Responder& responder) {
    auto menu = target_in(caller.lock().get(), command, rid, MenuKind::Menu, {MenuKind::Menu});
    if (!menu) return responder.fail(menu.message());
    auto window = window_named(*host, caller, label);
    if (!window || !window->native) return responder.fail(kWindowNotFound);
    // What the window showed, its own menu bar or the application's.
    auto previous = menu_bar_of(*host, *window);
    window->window_menu = *menu;
    show_menu_bar(*host, *window);
    answer_previous(*host, caller, previous, responder);
  });
  return true;
}

}  // namespace quillmar
