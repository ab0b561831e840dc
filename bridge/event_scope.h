// Event names, the scopes that listeners register with, and which listeners one delivery
// reaches.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace quillmar {

// Why a name was refused (the detail of the invalid-arguments error).
inline constexpr std::string_view kEventNameError =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// Every character a Unicode letter or number, or one of - / : _ ; the empty name is valid. The
// rule keeps quotes and backslashes out, so a valid name may stand in a quoted script string.
bool is_valid_event_name(std::string_view name);
// An event-name argument: a text that keeps the rule.
Result<std::string> parse_event_name(const nlohmann::json& value);

// Which listeners an event is for, or which events a listener wants.
struct EventScope {
  enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };
  Kind kind = Kind::Any;
  std::string label;  // for AnyLabel, Window, Webview and WebviewWindow; empty otherwise

  static EventScope any() { return {}; }
  static EventScope labelled(Kind kind, std::string label) { return {kind, std::move(label)}; }
  bool has_label() const;
  // {"kind": …} or {"kind": …, "label": …}
  nlohmann::json to_json() const;
  bool operator==(const EventScope&) const = default;
};

// {"kind": K} or {"kind": K, "label": L}; anything else is refused with the reason.
Result<EventScope> parse_event_scope(const nlohmann::json& value);

// The rule by which one delivery picks the listeners it reaches. A listener scoped Any is
// reached by every delivery.
class EventDelivery {
 public:
  // emit: every listener.
  static EventDelivery everyone() { return EventDelivery(Rule::Everyone, {}); }
  // emit_to: AnyLabel reaches window, web view and combined listeners with that label; Any
  // reaches everyone; any other scope reaches listeners with exactly that scope.
  static EventDelivery to(EventScope scope) { return EventDelivery(Rule::To, std::move(scope)); }
  // Events of a window: Window and WebviewWindow listeners with its label.
  static EventDelivery window(std::string label) {
    return EventDelivery(Rule::Window, EventScope{EventScope::Kind::Window, std::move(label)});
  }
  // Drags reported by a web view: Webview and WebviewWindow listeners with its label.
  static EventDelivery webview_drag(std::string label) {
    return EventDelivery(Rule::WebviewDrag,
                         EventScope{EventScope::Kind::Webview, std::move(label)});
  }

  bool reaches(const EventScope& listener) const;

 private:
  enum class Rule { Everyone, To, Window, WebviewDrag };
  EventDelivery(Rule rule, EventScope scope) : rule_(rule), scope_(std::move(scope)) {}
  Rule rule_;
  EventScope scope_;
};

}  // namespace quillmar
