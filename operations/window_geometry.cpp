/*
 * Turns the sizes and positions a page gives into physical pixels and works out where a centred
 * window goes. Physical arguments pass through unchanged, while logical ones are scaled, rounded
 * and saturated. Centring is computed in 64-bit integers and clamped only at the end. The
 * functions share no state.
 */
#include "operations/window_geometry.h"

#include <cmath>
#include <limits>

namespace quillmar {
namespace {

uint32_t to_u32_rounded(double logical, double scale) {
  const double v = std::round(logical * scale);  // halves away from zero
  if (!(v > 0)) return 0;                        // negative, zero or not a number
  constexpr double kMax = std::numeric_limits<uint32_t>::max();
  // The range test precedes the cast because casting an out-of-range double to an integer is
  // undefined. At scale 1.5 a width of 333 gives 499.5, hence 500.
  return v >= kMax ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(v);
}

int32_t clamp_i32(int64_t v) {
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

}  // namespace

std::optional<platform::PhysicalSize> to_physical(const SizeArgument& size, double scale) {
  // Physical values return before the scale is checked, so an unusable scale does not affect them.
  if (const auto* physical = std::get_if<platform::PhysicalSize>(&size)) return *physical;
  if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
  const auto& logical = std::get<LogicalSize>(size);
  return platform::PhysicalSize{to_u32_rounded(logical.width, scale),
                                to_u32_rounded(logical.height, scale)};
}

std::optional<platform::PhysicalPosition> to_physical(const PositionArgument& position,
                                                      double scale) {
  if (const auto* physical = std::get_if<platform::PhysicalPosition>(&position)) return *physical;
  if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
  const auto& logical = std::get<LogicalPosition>(position);
  // Halves away from zero, as sizes round.
  return platform::PhysicalPosition{to_i32_saturating(std::round(logical.x * scale)),
                                    to_i32_saturating(std::round(logical.y * scale))};
}

int32_t to_i32_saturating(double value) {
  // NaN fails both range tests below, so it has to be caught before the cast.
  if (std::isnan(value)) return 0;
  if (value <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (value >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);  // truncates toward zero
}

platform::PhysicalPosition centred_position(const platform::Rect& outer,
                                            const std::optional<platform::Rect>& visible_frame,
                                            const platform::Rect& area) {
  const int64_t width = outer.size.width;
  const int64_t height = visible_frame ? visible_frame->size.height : outer.size.height;
  // Widening before the subtraction lets a window larger than its area get a negative offset
  // instead of wrapping: width 2000 on an area 1920 wide with left edge 0 gives x = -40.
  const int64_t x = (int64_t{area.size.width} - width) / 2 + area.left();
  const int64_t y = (int64_t{area.size.height} - height) / 2 + area.top();
  return {clamp_i32(x), clamp_i32(y)};
}

platform::Rect centring_area(const platform::MonitorInfo& monitor) {
  const auto& work = monitor.work_area;
  return (work.size.width == 0 || work.size.height == 0) ? monitor.bounds : work;
}

}  // namespace quillmar
