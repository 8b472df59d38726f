/*
 * Checks the name comparisons and the vector and angle helpers against tables of inputs and
 * expected results. A negative count in a name case picks the forms without a length, any other
 * count the forms that stop after that many characters. Angles are in degrees throughout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "shell/files/name_compare.h"
#include "shell/vec_maths.h"

TEST(NameCompare, ComparesAsTheTablesAndFilesNeed) {
  struct Case {
    const char* a;
    const char* b;
    int n;  // < 0: the uncounted forms
    int exact;
    int nocase;
  } cases[] = {
      {"OPTIONS", "OPTIONS", -1, 1, 1},
      {"OPTIONS", "options", -1, 0, 1},
      {"OPT", "OPTIONS", -1, 0, 0},
      {"OPTIONS", "OPT", -1, 0, 0},
      {"", "", -1, 1, 1},
      {"@", "`", -1, 0, 1},    // bit 0x20 cleared equates them
      {"a b", "A", -1, 0, 1},  // a blank reads as the end
      {"abX", "abY", 2, 1, 1},
      {"abX", "abY", 3, 0, 0},
      {"ab", "ab", 5, 1, 1},  // both end before n
      {"ab", "abc", 5, 0, 0},
      {"ABC", "abd", 2, 0, 1},
      {"x", "y", 0, 1, 1},
  };
  for (const Case& c : cases) {
    if (c.n < 0) {
      EXPECT_EQ(name_equal(c.a, c.b), c.exact) << c.a << " / " << c.b;
      EXPECT_EQ(name_equal_nocase(c.a, c.b), c.nocase) << c.a << " / " << c.b;
    } else {
      EXPECT_EQ(name_equal_n(c.a, c.b, c.n), c.exact) << c.a << " / " << c.b << " n " << c.n;
      EXPECT_EQ(name_equal_nocase_n(c.a, c.b, c.n), c.nocase) << c.a << " / " << c.b << " n " << c.n;
    }
  }
}

TEST(VecMaths, DistancesAndAngles) {
  const Vec3 a{1, 2, 3}, b{4, 6, 15};
  // The differences are 3, 4 and 12: their squares sum to 169, whose root is 13, and the first two
  // alone give 5.
  EXPECT_FLOAT_EQ(vec_distance_sq(a, b), 9 + 16 + 144);
  EXPECT_FLOAT_EQ(vec_distance(a, b), 13);
  EXPECT_FLOAT_EQ(vec_distance_xy(a, b), 5);

  struct Case {
    f32 u, v, heading;
  } headings[] = {
      {0, 0, 0},       {-0.0f, -0.0f, 0}, {0, 1, 0},   {1, 0, 90},
      {0, -1, 180},    {-1, 0, 270},      {1, 1, 45},  {-1, 1, 315},
      {-1e-10f, 1, 0},  // rounds up to 360 in single precision: kept below it
  };
  // Headings run from the v axis towards u, so (1, 0) is 90 and (-1, 0) is 270. The result must
  // stay in [0, 360), also where rounding would reach 360.
  for (const auto& h : headings) {
    f32 got = heading_of(h.u, h.v);
    EXPECT_NEAR(got, h.heading, 1e-4) << h.u << ", " << h.v;
    EXPECT_LT(got, 360.0f);
    EXPECT_GE(got, 0.0f);
  }

  f32 s, c;
  sin_cos(30, s, c);
  EXPECT_FLOAT_EQ(s, 0.5f);
  EXPECT_FLOAT_EQ(c, f32(std::sqrt(3.0) / 2));
  EXPECT_FLOAT_EQ(sin_deg(90), 1);
  // A relative comparison with 0 allows almost no error, and a quarter turn is not exact in
  // radians, hence the absolute tolerance.
  EXPECT_NEAR(cos_deg(90), 0, 1e-7);
  EXPECT_FLOAT_EQ(asin_deg(0.5f), 30);
  EXPECT_FLOAT_EQ(asin_deg(-1), -90);
}
