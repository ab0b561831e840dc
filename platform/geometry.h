// Desktop geometry in physical pixels, shared by every backend and the window operations.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quillmar::platform {

struct PhysicalPosition {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct Rect {
  PhysicalPosition position;
  PhysicalSize size;
  bool operator==(const Rect&) const = default;
  int64_t left() const { return position.x; }
  int64_t top() const { return position.y; }
  int64_t right() const { return int64_t{position.x} + size.width; }
  int64_t bottom() const { return int64_t{position.y} + size.height; }
  bool contains(int64_t x, int64_t y) const {
    return x >= left() && x < right() && y >= top() && y < bottom();
  }
};

struct MonitorInfo {
  std::optional<std::string> name;
  Rect bounds;
  Rect work_area;
  double scale_factor = 1.0;
  bool operator==(const MonitorInfo&) const = default;
};

struct CursorPosition {
  double x = 0;
  double y = 0;
};

enum class Theme { Light, Dark };

// A physical length or coordinate in logical pixels at `scale`, rounded to the nearest integer,
// halves away from zero (a request of 1001 physical pixels at scale 2 asks for 501 logical
// ones, not 500), clamped to the int range. `scale` must be positive and finite.
int to_logical(int64_t physical, double scale);

// The area two rectangles share; 0 when they do not meet.
int64_t overlap_area(const Rect& a, const Rect& b);
// The display holding the largest part of `window` (the first of equals), or, when it lies on
// none, the display nearest to it; absent only when there are no displays.
std::optional<size_t> nearest_monitor(std::span<const MonitorInfo> monitors, const Rect& window);
// The first display containing the point, if any.
std::optional<size_t> monitor_at(std::span<const MonitorInfo> monitors, int64_t x, int64_t y);

}  // namespace quillmar::platform
