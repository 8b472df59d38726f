// The float-to-integer conversions of computed values: each rounding as the
// plain conversion gives it for every value inside +-2e9, held beyond, and
// NaN far off at the low end.
#include "shell/float_int.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr f64 INF = std::numeric_limits<f64>::infinity();

TEST(FloatInt, EveryRoundingMatchesThePlainConversionInsideTheRange) {
  const f64 values[] = {0.0,  -0.0, 0.25, -0.25, 0.5, -0.5, 0.75, -0.75, 1.5, -1.5, 2.5, -2.5, 599.999,
                        -1.0e-30, std::nextafter(1.0, 0.0), std::nextafter(-1.0, 0.0), 123456.5, -123456.5,
                        1999999999.0, -1999999999.0, 1999999999.75, -1999999999.75};
  for (f64 v : values) {
    SCOPED_TRACE(v);
    EXPECT_EQ(to_int_trunc(v), static_cast<i32>(std::trunc(v)));
    EXPECT_EQ(to_int_floor(v), static_cast<i32>(std::floor(v)));
    EXPECT_EQ(to_int_ceil(v), static_cast<i32>(std::ceil(v)));
    EXPECT_EQ(to_int_lround(v), static_cast<i32>(std::lround(v)));
  }
  // A float argument is converted exactly.
  EXPECT_EQ(to_int_lround(2.5f), 3);
  EXPECT_EQ(to_int_trunc(-7.9f), -7);
}

TEST(FloatInt, ValuesBeyondAreHeldAndNotANumberIsTheLowEnd) {
  struct Case {
    f64 value;
    i32 held;
  } cases[] = {
      {2.0e9 + 0.5, 2000000000},   {3.0e9, 2000000000},  {1.0e300, 2000000000},  {INF, 2000000000},
      {-2.0e9 - 0.5, -2000000000}, {-5.0e9, -2000000000}, {-INF, -2000000000},
      {std::nan(""), -2000000000}, {-std::nan(""), -2000000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(to_int_trunc(c.value), c.held);
    EXPECT_EQ(to_int_floor(c.value), c.held);
    EXPECT_EQ(to_int_ceil(c.value), c.held);
    EXPECT_EQ(to_int_lround(c.value), c.held);
  }
  // A held value leaves room for a screen-sized offset either way.
  EXPECT_LT(to_int_trunc(INF), std::numeric_limits<i32>::max() - 640);
  EXPECT_GT(to_int_trunc(std::nan("")), std::numeric_limits<i32>::min() + 640);
}

}  // namespace
