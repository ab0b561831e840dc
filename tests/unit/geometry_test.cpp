// Desktop geometry shared by the backends: physical to logical pixels.
#include <gtest/gtest.h>

#include <limits>

#include "platform/geometry.h"

namespace quillmar::platform {
namespace {

TEST(Geometry, PhysicalToLogicalRoundsHalvesAwayFromZero) {
  struct Case {
    int64_t physical;
    double scale;
    int logical;
  };
  for (const Case& c : {
           Case{1280, 1, 1280},
           Case{1001, 2, 501},  // 500.5: not truncated to 500
           Case{1000, 2, 500},
           Case{999, 2, 500},     // 499.5
           Case{-1001, 2, -501},  // left of the primary monitor
           Case{-999, 2, -500},
           Case{1920, 1.5, 1280},
           Case{1001, 1.5, 667},  // 667.33
           Case{1000, 3, 333},
           Case{int64_t{1} << 40, 1, std::numeric_limits<int>::max()},
       }) {
    EXPECT_EQ(to_logical(c.physical, c.scale), c.logical) << c.physical << " at " << c.scale;
  }
}

}  // namespace
}  // namespace quillmar::platform
