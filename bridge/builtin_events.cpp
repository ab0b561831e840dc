/*
 * Turns a window report from the platform into the event that pages hear: a name from
 * `builtin_event` and a JSON payload. `builtin_event_of` picks the case by the report's type and
 * leaves drags to `drag_event`, which picks again by phase; both write positions through the same
 * helper. Nothing is kept between calls.
 */
#include "bridge/builtin_events.h"

#include <type_traits>

namespace quillmar {
namespace {

using nlohmann::json;

json size_json(const platform::PhysicalSize& size) {
  json out = json::object();
  out["width"] = size.width;
  out["height"] = size.height;
  return out;
}

json position_json(const platform::PhysicalPosition& position) {
  json out = json::object();
  out["x"] = position.x;
  out["y"] = position.y;
  return out;
}

BuiltinEvent drag_event(const platform::Drag& drag) {
  using platform::DragPhase;
  json payload = json::object();
  // Enter and Drop share one payload and differ only in name; Over carries the position without
  // the paths.
  switch (drag.phase) {
    case DragPhase::Enter:
    case DragPhase::Drop:
      payload["paths"] = drag.paths;
      payload["position"] = position_json(drag.position);
      return {drag.phase == DragPhase::Enter ? builtin_event::kDragEnter : builtin_event::kDragDrop,
              std::move(payload)};
    case DragPhase::Over:
      payload["position"] = position_json(drag.position);
      return {builtin_event::kDragOver, std::move(payload)};
    case DragPhase::Leave:
      break;
  }
  // Leave ends up here and carries null, not the empty object made above.
  return {builtin_event::kDragLeave, nullptr};
}

}  // namespace

std::optional<BuiltinEvent> builtin_event_of(const platform::WindowEvent& event) {
  // The type is matched exactly at compile time, so a report type added to the variant compiles
  // without a branch here and yields no event until it gets one.
  return std::visit(
      [](const auto& e) -> std::optional<BuiltinEvent> {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, platform::Resized>) {
          return BuiltinEvent{builtin_event::kResize, size_json(e.inner_size)};
        } else if constexpr (std::is_same_v<T, platform::Moved>) {
          return BuiltinEvent{builtin_event::kMove, position_json(e.position)};
        } else if constexpr (std::is_same_v<T, platform::FocusChanged>) {
          return BuiltinEvent{e.focused ? builtin_event::kFocus : builtin_event::kBlur, nullptr};
        } else if constexpr (std::is_same_v<T, platform::ScaleChanged>) {
          json payload = json::object();
          payload["scaleFactor"] = e.scale_factor;
          payload["size"] = size_json(e.inner_size);
          return BuiltinEvent{builtin_event::kScaleChange, std::move(payload)};
        } else if constexpr (std::is_same_v<T, platform::ThemeChanged>) {
          // Every theme other than Dark is reported as "light".
          return BuiltinEvent{builtin_event::kThemeChanged,
                              e.theme == platform::Theme::Dark ? "dark" : "light"};
        } else if constexpr (std::is_same_v<T, platform::Drag>) {
          return drag_event(e);
        } else {
          // Keys, the window's shown state and its sound are the core's to act on.
          return std::nullopt;
        }
      },
      event);
}

json label_payload(std::string_view label) {
  json out = json::object();
  out["label"] = label;
  return out;
}

}  // namespace quillmar
