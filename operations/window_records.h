// The JSON the window operations read and write: the records pages receive, with their keys in
// a fixed order, and the size argument pages send.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "operations/window_geometry.h"
#include "platform/geometry.h"
#include "support/result.h"

namespace quillmar {

using OrderedJson = nlohmann::ordered_json;

// A number, or null when it is not finite.
OrderedJson to_record(double value);
OrderedJson to_record(bool value);
OrderedJson to_record(const std::string& value);
// "light" or "dark".
OrderedJson to_record(platform::Theme theme);
// {"x", "y"}
OrderedJson to_record(const platform::PhysicalPosition& position);
// {"width", "height"}
OrderedJson to_record(const platform::PhysicalSize& size);
// {"x", "y"} as numbers (null when not finite).
OrderedJson to_record(const platform::CursorPosition& cursor);
// {"name", "size", "position", "workArea": {"position", "size"}, "scaleFactor"}
OrderedJson to_record(const platform::MonitorInfo& monitor);
OrderedJson to_record(const std::optional<platform::MonitorInfo>& monitor);
OrderedJson to_record(const std::vector<platform::MonitorInfo>& monitors);
OrderedJson to_record(const std::vector<std::string>& texts);

// The size argument: an object with exactly one key naming the unit, "Physical" (unsigned
// 32-bit "width" and "height") or "Logical" (numbers), whose value is that record or the
// two-element array [width, height]. The error is the reason for the invalid-args text.
Result<SizeArgument> parse_size_argument(const nlohmann::json& value);
// The position argument: the same form with "x" and "y" (signed 32-bit integers for
// "Physical", numbers for "Logical").
Result<PositionArgument> parse_position_argument(const nlohmann::json& value);

}  // namespace quillmar
