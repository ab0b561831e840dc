// The events the launcher raises itself, and what each carries.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/window_events.h"

namespace quillmar {

namespace builtin_event {
inline constexpr std::string_view kResize = "shell://resize";
inline constexpr std::string_view kMove = "shell://move";
inline constexpr std::string_view kCloseRequested = "shell://close-requested";
inline constexpr std::string_view kDestroyed = "shell://destroyed";
inline constexpr std::string_view kFocus = "shell://focus";
inline constexpr std::string_view kBlur = "shell://blur";
inline constexpr std::string_view kScaleChange = "shell://scale-change";
inline constexpr std::string_view kThemeChanged = "shell://theme-changed";
inline constexpr std::string_view kDragEnter = "shell://drag-enter";
inline constexpr std::string_view kDragOver = "shell://drag-over";
inline constexpr std::string_view kDragDrop = "shell://drag-drop";
inline constexpr std::string_view kDragLeave = "shell://drag-leave";
inline constexpr std::string_view kWindowCreated = "shell://window-created";
inline constexpr std::string_view kWebviewCreated = "shell://webview-created";
}  // namespace builtin_event

struct BuiltinEvent {
  std::string_view name;
  nlohmann::json payload;
};

// The event a backend's report becomes: sizes and positions in physical pixels, the theme as
// "light" or "dark". None for a report that pages do not hear of (a key the page left unhandled).
std::optional<BuiltinEvent> builtin_event_of(const platform::WindowEvent& event);

// {"label": label}, for window-created and webview-created.
nlohmann::json label_payload(std::string_view label);

}  // namespace quillmar
