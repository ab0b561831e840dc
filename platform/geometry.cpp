#include "platform/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillmar::platform {
namespace {

// Squared distance between two rectangles (0 when they meet); in floating point, as the
// square of a 33-bit difference does not fit in 64 bits.
double distance_squared(const Rect& a, const Rect& b) {
  const auto dx =
      static_cast<double>(std::max({int64_t{0}, a.left() - b.right(), b.left() - a.right()}));
  const auto dy =
      static_cast<double>(std::max({int64_t{0}, a.top() - b.bottom(), b.top() - a.bottom()}));
  return dx * dx + dy * dy;
}

}  // namespace

int to_logical(int64_t physical, double scale) {
  const double v = std::round(static_cast<double>(physical) / scale);  // halves away from zero
  constexpr double kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(v, kMin, kMax));
}

int64_t overlap_area(const Rect& a, const Rect& b) {
  const int64_t w = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
  const int64_t h = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
  return (w > 0 && h > 0) ? w * h : 0;
}

std::optional<size_t> nearest_monitor(std::span<const MonitorInfo> monitors, const Rect& window) {
  std::optional<size_t> best;
  int64_t best_area = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const int64_t area = overlap_area(monitors[i].bounds, window);
    if (area > best_area) best = i, best_area = area;
  }
  if (best) return best;
  // On no display (or an empty window): the closest one.
  double best_distance = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const double d = distance_squared(monitors[i].bounds, window);
    if (!best || d < best_distance) best = i, best_distance = d;
  }
  return best;
}

std::optional<size_t> monitor_at(std::span<const MonitorInfo> monitors, int64_t x, int64_t y) {
  for (size_t i = 0; i < monitors.size(); ++i) {
    if (monitors[i].bounds.contains(x, y)) return i;
  }
  return std::nullopt;
}

}  // namespace quillmar::platform
