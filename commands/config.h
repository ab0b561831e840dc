// The launcher's configuration record and window entry, compiled in: nothing is read at run time.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/result.h"

namespace quillmar {

struct SemVer {
  uint64_t major = 0, minor = 0, patch = 0;
  std::string pre;    // pre-release, empty when none
  std::string build;  // build metadata, empty when none
  std::string to_string() const;
  // The defaulted comparison includes `build`, so 1.0.0+a and 1.0.0+b are unequal here, although
  // semantic-version precedence ignores build metadata.
  bool operator==(const SemVer&) const = default;
};
// Strict semantic-version parse (no leading zeros, no "v" prefix).
Result<SemVer> parse_semver(std::string_view text);

enum class WebviewRuntimeKind {
  Skip,
  DownloadBootstrapper,
  EmbedBootstrapper,
  OfflineInstaller,
  FixedRuntime
};
struct WebviewRuntime {
  WebviewRuntimeKind kind = WebviewRuntimeKind::DownloadBootstrapper;
  bool silent = true;
  std::string fixed_runtime_path;  // only for FixedRuntime
  // Looks at `kind` alone, so a true answer does not promise that `fixed_runtime_path` is filled
  // in.
  bool is_fixed() const { return kind == WebviewRuntimeKind::FixedRuntime; }
};

struct PreventOverflowMargin {
  uint32_t width = 0, height = 0;
};
// Members left out of an initialiser stay 0, so Color{255, 255, 255} ends with a = 0, not 255.
struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};
// Effect and state names are plain strings that this type does not check, unlike the settings
// below that are enums.
struct WindowEffects {
  std::vector<std::string> effects;
  std::optional<std::string> state;
  std::optional<double> radius;
  std::optional<Color> color;
};
enum class ThemeSetting { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };
enum class ScrollBarStyle { Default, FluentOverlay };

// One window entry, fields in their declared order.
struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url;  // a path in the local front end, or an absolute URL
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  // Two separate optionals, so one can be set without the other; test each before reading it.
  std::optional<double> x, y;
  double width = 800, height = 600;
  // Four independent optionals. The record does not compare them, so whoever fills it must keep
  // each minimum below its maximum and the size above between them.
  std::optional<double> min_width, min_height, max_width, max_height;
  // Holds one of three states: not set, a bool, or a margin. An explicit false also makes
  // has_value() true, so look inside the variant before treating the feature as on.
  std::optional<std::variant<bool, PreventOverflowMargin>> prevent_overflow;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  std::string title;
  bool fullscreen = false;
  bool focus = true, focusable = true;
  bool transparent = false, maximized = false;
  bool visible = true, decorations = true;
  bool always_on_bottom = false, always_on_top = false, visible_on_all_workspaces = false,
       content_protected = false, skip_taskbar = false;
  std::optional<std::string> window_classname;
  // The enum has no value for "not set", and a value-initialised ThemeSetting would be Light, so
  // the optional carries that third state.
  std::optional<ThemeSetting> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  // Both numbers are present or absent together, unlike `x` and `y` above.
  std::optional<std::array<double, 2>> traffic_light_position;
  bool hidden_title = false, accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier, additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffects> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<std::string> proxy_url;
  bool zoom_hotkeys_enabled = false, browser_extensions_enabled = false, use_https_scheme = false;
  // An empty value differs from an explicit false; value_or(false) would merge the two.
  std::optional<bool> devtools;
  std::optional<Color> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::string> data_directory;
  // The array type fixes the length at 16 bytes, so a set value is never short or partly filled by
  // length.
  std::optional<std::array<uint8_t, 16>> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
  std::optional<std::string> activity_name, created_by_activity_name, requested_by_scene_identifier;
  bool general_autofill_enabled = true;
};

struct AppConfig {
  std::string product_name;
  std::string executable_name;
  // Kept as text here, while PackageInfo holds a parsed SemVer; nothing in these types keeps the
  // two equal.
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  bool global_api = true;
  std::optional<std::string> csp;
  bool freeze_prototype = false;
  std::optional<std::string> dev_server_url;
  std::string frontend_dir;
  WebviewRuntime webview_runtime;
  std::vector<std::string> bundle_icons;
  // One entry per key, iterated in key order. The values are free-form JSON whose shape is not
  // checked here, so a reader must handle missing or mistyped members.
  std::map<std::string, nlohmann::json> plugin_settings;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

}  // namespace quillmar
