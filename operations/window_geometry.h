// The arithmetic of the window operations: size units, centring and point conversion. Pure
// functions, so that every rounding and clamping rule is tested exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "platform/geometry.h"

namespace quillmar {

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

// A size as a page gives it: in physical pixels, or in logical pixels to be scaled.
using SizeArgument = std::variant<platform::PhysicalSize, LogicalSize>;

struct LogicalPosition {
  double x = 0;
  double y = 0;
  bool operator==(const LogicalPosition&) const = default;
};

// A position as a page gives it, in either unit.
using PositionArgument = std::variant<platform::PhysicalPosition, LogicalPosition>;

// The size in physical pixels at `scale`: logical components are multiplied by the scale and
// rounded to the nearest integer, halves away from zero, then clamped to 0..2^32-1. Absent
// when the scale is not positive and finite, for which no conversion is defined.
std::optional<platform::PhysicalSize> to_physical(const SizeArgument& size, double scale);

// The position in physical pixels at `scale`, rounded as sizes are and clamped to the 32-bit
// range; absent when the scale is not positive and finite.
std::optional<platform::PhysicalPosition> to_physical(const PositionArgument& position,
                                                      double scale);

// A coordinate as a 32-bit integer: truncated toward zero, clamped to the 32-bit range; a
// value that is not a number becomes 0.
int32_t to_i32_saturating(double value);

// Where the window's outer top-left corner goes to centre it on `area`. The width is the outer
// rectangle's; the height is the visible frame's when there is one (its invisible resize
// border does not count), else the outer rectangle's. Integer division truncates toward zero.
platform::PhysicalPosition centred_position(const platform::Rect& outer,
                                            const std::optional<platform::Rect>& visible_frame,
                                            const platform::Rect& area);

// The area to centre on: the monitor's work area, or its whole rectangle when the work area
// could not be read (empty).
platform::Rect centring_area(const platform::MonitorInfo& monitor);

}  // namespace quillmar
