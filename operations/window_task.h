// A call of a group whose operations act on a window or web view (window, web view): it binds
// its arguments and picks its target on the main thread, where dispatch delivers it, then runs
// as a task on the worker pool that reaches window state only through the main thread's event
// queue. A task holds its target weakly: the window may be gone by the time a request runs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command.h"
#include "commands/command_host.h"
#include "operations/main_thread.h"
#include "operations/window_records.h"

namespace quillmar {

struct Task {
  CommandHost* host = nullptr;
  std::weak_ptr<WindowEntry> target;
  std::shared_ptr<Responder> responder;
  platform::EventLoop& loop() const { return host->platform().loop(); }
};

using Work = std::function<void(const Task&)>;

// Runs `work` for the call on the worker pool. Work that throws is answered "runtime error: …";
// a pool that has been joined answers kSendFailed.
void spawn_task(Invocation& call, std::weak_ptr<WindowEntry> target, Work work);

// Runs `work` for the target the call's "label" names: the caller's own window when the label
// is absent, null or empty, else what `find` answers for it; `not_found` when that is nothing.
// On the main thread, where dispatch delivers the call: it owns the window registry.
using FindTarget = std::shared_ptr<WindowEntry> (*)(const CommandHost&, std::string_view label);
void spawn_for_label(Invocation& call, const std::optional<std::string>& label, FindTarget find,
                     std::string_view not_found, Work work);

// The target window while it is still registered, on the main thread. A destroyed window whose
// entry has not been released yet counts as gone.
std::shared_ptr<WindowEntry> live_window(CommandHost& host,
                                         const std::weak_ptr<WindowEntry>& target);

// "runtime error: " and the platform's message.
inline Error runtime_error(const Error& error) {
  return make_error("runtime error: " + error.message);
}

// Answers the value's record, or its error text.
template <class T>
void answer(Responder& responder, const Result<T>& value) {
  if (!value) return responder.fail(value.message());
  responder.resolve(CallOutcome::ok_json(
      to_record(*value).dump(-1, ' ', false, OrderedJson::error_handler_t::replace)));
}

// Answers what `read` finds on the main thread, waiting for it.
template <class T>
void read_on_main(const Task& task, std::function<Result<T>()> read) {
  answer(*task.responder, ask_main_thread<T>(task.loop(), std::move(read)));
}

}  // namespace quillmar
