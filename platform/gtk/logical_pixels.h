// GTK measures a window in logical pixels, each a whole number of physical ones (the widget's
// scale factor); the core measures in physical pixels.
#pragma once

#include <cstdint>

namespace quillmar::platform::gtk {

inline int32_t to_physical(int logical, int scale) {
  return static_cast<int32_t>(int64_t{logical} * scale);
}
inline uint32_t to_physical_size(int logical, int scale) {
  return logical <= 0 ? 0u : static_cast<uint32_t>(int64_t{logical} * scale);
}

}  // namespace quillmar::platform::gtk
