#include "platform/graphics/plane_math.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

// atan(k / 8) for k = 0..8.
constexpr double kArcTangentOfEighths[] = {
    0.0,
    0.12435499454676144,
    0.24497866312686414,
    0.35877067027057225,
    0.4636476090008061,
    0.5585993153435624,
    0.6435011087932844,
    0.7188299996216245,
    0.7853981633974483,
};

// atan(t) for t in [0, 1]: the nearest eighth c, then atan(c) + atan(u)
// with u = (t - c) / (1 + t c), |u| <= 1/16, whose series is done by u^13.
double ArcTangentUpToOne(double t) {
  int k = static_cast<int>(t * 8 + 0.5);
  double c = k / 8.0;
  double u = (t - c) / (1 + t * c);
  double u2 = u * u;
  double series =
      u * (1 - u2 * (1.0 / 3 -
                     u2 * (1.0 / 5 -
                           u2 * (1.0 / 7 - u2 * (1.0 / 9 - u2 * (1.0 / 11 - u2 * (1.0 / 13)))))));
  return kArcTangentOfEighths[k] + series;
}

}  // namespace

double ArcTangent2(double y, double x) {
  if (y == 0) {
    return std::signbit(x) ? std::copysign(kPi, y) : y;
  }
  if (x == 0) {
    return std::copysign(kHalfPi, y);
  }
  double ax = std::fabs(x), ay = std::fabs(y);
  double a = ay <= ax ? ArcTangentUpToOne(ay / ax) : kHalfPi - ArcTangentUpToOne(ax / ay);
  if (x < 0) {
    a = kPi - a;
  }
  return std::copysign(a, y);
}
