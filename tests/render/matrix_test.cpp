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
  expect_matrix(ab, {0, -2, 0, 8, 2, 0, 0, 21, 0, 0, 2, 33});
  const f32 p[3] = {1, 1, 1};
  f32 via_product[3], via_b[3], via_both[3];
  transform_point34(ab, p, via_product);
  transform_point34(b, p, via_b);
  transform_point34(a, via_b, via_both);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(via_product[i], via_both[i]);
  f32 turned[3];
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
  matrix33_from_two_angles(0, 90, r);
  const f32 want[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(r.m[i], want[i], 1e-6) << i;
}

}  // namespace
