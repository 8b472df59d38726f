/*
 * Checks matrix products, point transforms and the builders that turn angles, a scale and a
 * position into matrices, comparing each result with numbers written out by hand. Matrices are
 * stored row by row, a 3x4 one with its translation at indices 3, 7 and 11. Right angles come
 * first because their axes can be followed by eye; 30, 60 and 45 degrees then pin down the order
 * of the turns.
 */
#include "render/matrix.h"

#include <gtest/gtest.h>

namespace {

void expect_matrix(const Matrix34& m, const std::array<f32, 12>& want) {
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(m.m[i], want[size_t(i)], 1e-6) << "element " << i;
}

TEST(Matrix, ProductAppliesTheRightFactorFirst) {
  const Matrix34 a = {{0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30}};  // quarter turn about z, then move
  const Matrix34 b = {{2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3}};      // scale 2, then move
  Matrix34 ab;
  matrix_mul34(a, b, ab);
  // Row 0 of a times b's last column (1, 2, 3) is -2, plus a's own 10 gives 8: a turns b's move
  // before adding its own.
  expect_matrix(ab, {0, -2, 0, 8, 2, 0, 0, 21, 0, 0, 2, 33});
  const f32 p[3] = {1, 1, 1};
  f32 via_product[3], via_b[3], via_both[3];
  transform_point34(ab, p, via_product);
  transform_point34(b, p, via_b);
  transform_point34(a, via_b, via_both);
  // Both routes take (1, 1, 1) to (6, 23, 35), the second by way of (3, 4, 5).
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(via_product[i], via_both[i]);
  f32 turned[3];
  // The translation is left out; with it the result would be (9, 21, 31).
  rotate_point34(a, p, turned);
  EXPECT_FLOAT_EQ(turned[0], -1);
  EXPECT_FLOAT_EQ(turned[1], 1);
  EXPECT_FLOAT_EQ(turned[2], 1);
  matrix_mul34(a, b, const_cast<Matrix34&>(a));  // the result may overwrite a factor
  expect_matrix(a, {0, -2, 0, 8, 2, 0, 0, 21, 0, 0, 2, 33});

  const Matrix33 r = {{0, -1, 0, 1, 0, 0, 0, 0, 1}}, s = {{1, 2, 3, 4, 5, 6, 7, 8, 9}};
  Matrix33 rs;
  matrix_mul33(r, s, rs);
  const f32 want33[9] = {-4, -5, -6, 1, 2, 3, 7, 8, 9};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(rs.m[i], want33[i]);
}

TEST(Matrix, BuildersFromAngles) {
  Matrix34 m;
  matrix_from_two_angles(0, 0, 1, 2, 3, m);
  expect_matrix(m, {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3});
  matrix_from_two_angles(90, 0, 0, 0, 0, m);  // first angle about x
  expect_matrix(m, {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0});
  matrix_from_two_angles_scaled(0, 90, 2, 4, 5, 6, m);  // second angle about z, scaled rotation
  expect_matrix(m, {0, -2, 0, 4, 2, 0, 0, 5, 0, 0, 2, 6});
  matrix_from_angles(0, 0, 90, 3, 7, 8, 9, m);
  expect_matrix(m, {0, -3, 0, 7, 3, 0, 0, 8, 0, 0, 3, 9});
  matrix_from_angles_scaled_pos(0, 90, 0, 2, 1, 1, 1, m);  // translation scaled too
  expect_matrix(m, {0, 0, 2, 2, 0, 2, 0, 2, -2, 0, 0, 2});
  matrix_from_angles_scaled_pos(90, 0, 0, 1, 0, 0, 0, m);
  expect_matrix(m, {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0});
  Matrix33 r;
  // The second angle turns about y here, but about z in matrix_from_two_angles.
  matrix33_from_two_angles(0, 90, r);
  const f32 want[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(r.m[i], want[i], 1e-6) << i;
}

// Angles 30, 60 and 45 degrees, so every product of sines and cosines is
// non-zero and a sign or a factor out of place shows.
TEST(Matrix, BuildersWithEveryAngleTurned) {
  struct Case {
    const char* builder;
    // Lambdas without captures convert to this pointer, so builders with different argument lists
    // fit in one table.
    void (*build)(Matrix34&);
    std::array<f32, 12> want;
  };
  // The two three-angle builders are not interchangeable. matrix_from_angles turns about x first,
  // then y in the opposite sense, then z; matrix_from_angles_scaled_pos turns about z, then y,
  // then x.
  const Case cases[] = {
      {"matrix_from_angles", [](Matrix34& m) { matrix_from_angles(30, 60, 45, 2, 1, 2, 3, m); },
       {0.70710678f, -1.83711731f, -0.35355339f, 1, 0.70710678f, 0.61237244f, -1.76776695f, 2, 1.73205081f, 0.5f,
        0.86602540f, 3}},
      {"matrix_from_angles_scaled_pos", [](Matrix34& m) { matrix_from_angles_scaled_pos(30, 60, 45, 2, 1, 2, 3, m); },
       {0.70710678f, -0.70710678f, 1.73205081f, 2, 1.83711731f, 0.61237244f, -0.5f, 4, -0.35355339f, 1.76776695f,
        0.86602540f, 6}},
      {"matrix_from_two_angles", [](Matrix34& m) { matrix_from_two_angles(30, 60, 1, 2, 3, m); },
       {0.5f, -0.75f, 0.43301270f, 1, 0.86602540f, 0.43301270f, -0.25f, 2, 0, 0.5f, 0.86602540f, 3}},
      {"matrix_from_two_angles_scaled", [](Matrix34& m) { matrix_from_two_angles_scaled(30, 60, 2, 1, 2, 3, m); },
       {1.0f, -1.5f, 0.86602540f, 1, 1.73205081f, 0.86602540f, -0.5f, 2, 0, 1.0f, 1.73205081f, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.builder);
    Matrix34 m;
    c.build(m);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(m.m[i], c.want[size_t(i)], 1e-5) << "element " << i;
  }
  Matrix33 r;
  matrix33_from_two_angles(30, 60, r);
  const f32 want[9] = {0.5f, 0, 0.86602540f, 0.43301270f, 0.86602540f, -0.25f, -0.75f, 0.5f, 0.43301270f};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(r.m[i], want[i], 1e-5) << i;
}

}  // namespace
