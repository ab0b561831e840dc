// Every command runs inside dispatch, on the main thread. Listen hands its script to the page
// through the main thread's queue and answers once the page has it, so that the page's table
// holds the listener before the id reaches the page and before any event can name it.
#include "operations/event.h"

#include <utility>

#include "bridge/event_bus.h"
#include "bridge/event_scripts.h"
#include "bridge/page_delivery.h"
#include "bridge/page_scripts.h"
#include "commands/binding.h"
#include "commands/command_host.h"
#include "operations/main_thread.h"

namespace quillmar {
namespace {

// The responder of a listen call on its way through the main thread's queue: answered when the
// page has the script, or, if the loop ends first and drops the work, when the work goes.
class PendingListen {
 public:
  explicit PendingListen(Responder responder) : responder_(std::move(responder)) {}
  PendingListen(const PendingListen&) = delete;
  PendingListen& operator=(const PendingListen&) = delete;
  ~PendingListen() {
    if (responder_.pending()) responder_.fail(kSendFailed);
  }
  Responder& responder() { return responder_; }

 private:
  Responder responder_;
};

void listen(EventBus& bus, Invocation& call, std::string event, EventScope scope,
            uint32_t handler) {
  const uint32_t id = bus.next_id();
  auto pending = std::make_shared<PendingListen>(std::move(call.responder));
  std::string script = listen_script(event, id, scope, handler);
  // The listener belongs to the calling document: the listen script and every event for it
  // run in that document only.
  std::string document = calling_document(call.headers);
  run_in_page(call.host->platform().loop(), call.window, document, std::move(script),
              [&bus, pending, page = call.window, webview = call.webview_label, document,
               event = std::move(event), id, scope = std::move(scope)](Result<void> ran) mutable {
                if (!ran) return pending->responder().fail(ran.message());
                bus.add(std::move(page), webview, document, event, id, std::move(scope));
                pending->responder().ok(id);
              });
}

class EventGroup final : public CommandGroup {
 public:
  explicit EventGroup(EventBus& bus) : bus_(bus) {}
  std::string_view name() const override { return "event"; }
  // `__SHELL_EVENT_PLUGIN_INTERNALS__.unregisterListener`, for the page API's unlisten.
  std::optional<std::string> page_script() const override {
    return std::string(page_script::event_internals);
  }

  bool handle(Invocation& call) override {
    Args args(call);
    EventBus& bus = bus_;
    if (call.command == "listen") {
      auto event = args.required("event", parse_event_name);
      auto target = args.required("target", parse_event_scope);
      auto handler = args.required<uint32_t>("handler");
      if (!args.ok()) return args.fail(call);
      listen(bus, call, std::move(event), std::move(target), handler);
    } else if (call.command == "unlisten") {
      auto event = args.required("event", parse_event_name);
      auto id = args.required<uint32_t>("eventId");
      if (!args.ok()) return args.fail(call);
      bus.remove(event, id);
      call.responder.ok(nullptr);
    } else if (call.command == "emit") {
      auto event = args.required("event", parse_event_name);
      auto payload = args.optional<Json>("payload");
      if (!args.ok()) return args.fail(call);
      bus.emit(event, payload.value_or(nullptr), EventDelivery::everyone());
      call.responder.ok(nullptr);
    } else if (call.command == "emit_to") {
      auto target = args.required("target", parse_event_scope);
      auto event = args.required("event", parse_event_name);
      auto payload = args.optional<Json>("payload");
      if (!args.ok()) return args.fail(call);
      bus.emit(event, payload.value_or(nullptr), EventDelivery::to(std::move(target)));
      call.responder.ok(nullptr);
    } else {
      return false;
    }
    return true;
  }

 private:
  EventBus& bus_;
};

}  // namespace

std::unique_ptr<CommandGroup> make_event_group(EventBus& bus) {
  return std::make_unique<EventGroup>(bus);
}

}  // namespace quillmar
