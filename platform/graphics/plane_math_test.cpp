// The drawing library's own rounding and arc tangent against the maths
// library's.
#include "platform/graphics/plane_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PlaneMathTest, RoundingIsTheMathsLibrarys) {
  for (double x : {0.0, -0.0, 0.4, 0.5, 0.6, 1.5, 2.5, -0.5, -1.5, -2.4999, 0.49999999999999994,
                   -0.49999999999999994, 1e15 + 0.5, 123456.75, -98765.25}) {
    EXPECT_EQ(RoundToNearest(x), std::lround(x)) << x;
  }
}

// The arc's outline points: every direction from the integer points of a
// square, the axes and diagonals exactly.
TEST(PlaneMathTest, ArcTangentIsTheMathsLibrarysToWithinAFewUnits) {
  for (int y = -60; y <= 60; ++y) {
    for (int x = -60; x <= 60; ++x) {
      for (double scale : {1.0, 1.0 / 7, 1.0 / 48}) {
        double a = ArcTangent2(y * scale, x * scale);
        double expected = std::atan2(y * scale, x * scale);
        EXPECT_NEAR(a, expected, 4e-16 * std::fabs(expected) + 6e-17) << y << ", " << x;
        if (x == 0 || y == 0 || x == y || x == -y) {
          EXPECT_EQ(a, expected) << "on an axis or a diagonal: " << y << ", " << x;
        }
      }
    }
  }
  EXPECT_EQ(std::signbit(ArcTangent2(-0.0, 1.0)), true);
  EXPECT_EQ(ArcTangent2(-0.0, -1.0), std::atan2(-0.0, -1.0));
}

}  // namespace
