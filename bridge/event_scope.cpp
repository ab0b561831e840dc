/*
 * Checks event names, converts listener scopes to and from JSON, and decides which listeners a
 * delivery reaches. One table of kind names serves both directions of the conversion, and one test
 * of whether a kind carries a label governs both writing and parsing. A parsed scope is stored
 * with a listener and later compared with the delivery's own scope under the delivery's rule.
 */
#include "bridge/event_scope.h"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "commands/binding.h"
#include "support/code_points.h"

namespace quillmar {
namespace {

using Kind = EventScope::Kind;

constexpr std::array<std::pair<Kind, std::string_view>, 6> kKindNames{{
    {Kind::Any, "Any"},
    {Kind::AnyLabel, "AnyLabel"},
    {Kind::App, "App"},
    {Kind::Window, "Window"},
    {Kind::Webview, "Webview"},
    {Kind::WebviewWindow, "WebviewWindow"},
}};

std::string_view kind_name(Kind kind) {
  for (const auto& [k, name] : kKindNames) {
    if (k == kind) return name;
  }
  // Reached only by a value missing from the table, so a new kind needs a row there or it would be
  // written as Any.
  return "Any";
}

bool is_target_kind(Kind kind) {
  return kind == Kind::Window || kind == Kind::Webview || kind == Kind::WebviewWindow;
}

}  // namespace

bool is_valid_event_name(std::string_view name) {
  // Works on code points, not bytes, so a letter encoded in several bytes is judged as one
  // character.
  for (char32_t c : decode_utf8_lenient(name)) {
    if (c == '-' || c == '/' || c == ':' || c == '_') continue;
    if (!is_alphanumeric(c)) return false;
  }
  return true;
}

Result<std::string> parse_event_name(const nlohmann::json& value) {
  auto name = ArgType<std::string>::from_json(value);
  if (!name) return name;
  if (!is_valid_event_name(*name)) return make_error(std::string(kEventNameError));
  return name;
}

bool EventScope::has_label() const {
  return kind != Kind::Any && kind != Kind::App;
}

nlohmann::json EventScope::to_json() const {
  nlohmann::json out = nlohmann::json::object();
  out["kind"] = kind_name(kind);
  if (has_label()) out["label"] = label;
  return out;
}

Result<EventScope> parse_event_scope(const nlohmann::json& value) {
  if (!value.is_object()) return invalid_type(value, "an event scope object");
  const auto kind_value = value.find("kind");
  if (kind_value == value.end()) return make_error("missing field `kind`");
  if (!kind_value->is_string()) return invalid_type(*kind_value, "a variant name");
  const auto& kind_text = kind_value->get_ref<const std::string&>();
  EventScope scope;
  bool known = false;
  for (const auto& [kind, name] : kKindNames) {
    if (name == kind_text) {
      scope.kind = kind;
      known = true;
    }
  }
  if (!known) {
    return make_error(fmt::format(
        "unknown variant `{}`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, "
        "`WebviewWindow`",
        kind_text));
  }
  // A label sent with Any or App is ignored and `label` stays empty, so two App scopes always
  // compare equal.
  if (!scope.has_label()) return scope;
  const auto label = value.find("label");
  if (label == value.end()) return make_error("missing field `label`");
  if (!label->is_string()) return invalid_type(*label, "a string");
  scope.label = label->get<std::string>();
  return scope;
}

bool EventDelivery::reaches(const EventScope& listener) const {
  if (listener.kind == Kind::Any) return true;
  switch (rule_) {
    case Rule::Everyone:
      return true;
    case Rule::To:
      if (scope_.kind == Kind::Any) return true;
      // AnyLabel "main" reaches Window/main, Webview/main and WebviewWindow/main, but not a
      // listener itself scoped AnyLabel/main, since that is no target kind.
      if (scope_.kind == Kind::AnyLabel) {
        return is_target_kind(listener.kind) && listener.label == scope_.label;
      }
      // Kind and label must both match: Window/main does not reach WebviewWindow/main, though the
      // Window rule below would.
      return listener == scope_;
    case Rule::Window:
      return (listener.kind == Kind::Window || listener.kind == Kind::WebviewWindow) &&
             listener.label == scope_.label;
    case Rule::WebviewDrag:
      return (listener.kind == Kind::Webview || listener.kind == Kind::WebviewWindow) &&
             listener.label == scope_.label;
  }
  return false;
}

}  // namespace quillmar
