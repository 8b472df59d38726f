#include "render/fixed_point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "render/fixed_pair.h"

namespace {

// floor(x) kept to its low 32 bits, with x first held to +-9e18 and NaN
// taken as the low end: what the rasteriser's conversions promise.
i32 reference_floor(f64 x) {
  if (std::isnan(x)) x = -9.0e18;
  x = std::clamp(x, -9.0e18, 9.0e18);
  return static_cast<i32>(static_cast<u32>(static_cast<u64>(static_cast<i64>(std::floor(x)))));
}

constexpr f64 INF = std::numeric_limits<f64>::infinity();

// Values around every edge of the short ways: whole numbers and their
// neighbours on both sides of zero, the ends of the range of i32, halves
// (where rounding to nearest would go wrong), and what only the long way
// takes.
const f64 EDGES[] = {0.0,
                     -0.0,
                     0.5,
                     -0.5,
                     1.0,
                     -1.0,
                     2.5,
                     -2.5,
                     3.5,
                     -3.5,
                     std::nextafter(1.0, 0.0),
                     std::nextafter(-1.0, 0.0),
                     std::nextafter(-1.0, -2.0),
                     1.0e-300,
                     -1.0e-300,
                     -4.9e-324,
                     2147483647.0,
                     2147483647.5,
                     std::nextafter(2147483648.0, 0.0),
                     2147483648.0,
                     -2147483647.5,
                     -2147483648.0,
                     std::nextafter(-2147483648.0, 0.0),
                     -2147483648.5,
                     4294967296.5,
                     -4294967297.25,
                     4503599627370495.5,
                     -4503599627370495.5,
                     8.9e18,
                     9.5e18,
                     -9.5e18,
                     1.0e300,
                     -1.0e300,
                     INF,
                     -INF,
                     std::numeric_limits<f64>::quiet_NaN()};

TEST(FloatToFixed, FloorMatchesTheReferenceAtEveryEdge) {
  for (f64 x : EDGES) EXPECT_EQ(floor_to_i32(x), reference_floor(x)) << x;
}

// The pair is floored lane by lane as the scalar would; a lane outside the
// short way's range sends both lanes the long way.
TEST(FloatToFixed, PairFloorsBothLanesAsTheScalarDoes) {
  for (f64 a : EDGES)
    for (f64 b : EDGES) {
      i32 first = 0, second = 0;
      floor_pair(F64Pair{a, b}, first, second);
      ASSERT_EQ(first, reference_floor(a)) << a << ", " << b;
      ASSERT_EQ(second, reference_floor(b)) << a << ", " << b;
    }
}

TEST(FloatToFixed, RandomValuesOfEveryMagnitude) {
  std::mt19937_64 rng(2024);
  std::uniform_real_distribution<f64> mantissa(-2.0, 2.0);
  std::uniform_int_distribution<int> exponent(-40, 70);
  for (int i = 0; i < 200000; ++i) {
    const f64 a = std::ldexp(mantissa(rng), exponent(rng)), b = std::ldexp(mantissa(rng), exponent(rng));
    ASSERT_EQ(floor_to_i32(a), reference_floor(a)) << a;
    i32 first = 0, second = 0;
    floor_pair(F64Pair{a, b}, first, second);
    ASSERT_EQ(first, reference_floor(a)) << a;
    ASSERT_EQ(second, reference_floor(b)) << b;
  }
}

}  // namespace
