// The transform shape of the whole game: 3x4 matrices of f32 (a rotation,
// possibly scaled, and a translation column), their products, point
// transforms and the builders from angles in degrees.
#pragma once

#include "shell/types.h"

// Row i is (m[4i], m[4i+1], m[4i+2], m[4i+3]); the fourth column is the
// translation. A point p maps to (r0 . p + m3, r1 . p + m7, r2 . p + m11).
struct Matrix34 {
  f32 m[12];
};

// Rows of three.
struct Matrix33 {
  f32 m[9];
};

// out = a * b as affine maps (b applied first). out may be a or b.
void matrix_mul34(const Matrix34& a, const Matrix34& b, Matrix34& out);
void transform_point34(const Matrix34& m, const f32 p[3], f32 out[3]);
// The 3x3 part only (no translation).
void rotate_point34(const Matrix34& m, const f32 v[3], f32 out[3]);
void matrix_mul33(const Matrix33& a, const Matrix33& b, Matrix33& out);

// Builders; angles in degrees, k a scale.
void matrix_from_angles_scaled_pos(f32 a1, f32 a2, f32 a3, f32 k, f32 tx, f32 ty, f32 tz, Matrix34& out);
void matrix_from_angles(f32 a1, f32 a2, f32 a3, f32 k, f32 tx, f32 ty, f32 tz, Matrix34& out);
void matrix_from_two_angles(f32 a1, f32 a2, f32 tx, f32 ty, f32 tz, Matrix34& out);
void matrix_from_two_angles_scaled(f32 a1, f32 a2, f32 k, f32 tx, f32 ty, f32 tz, Matrix34& out);
void matrix33_from_two_angles(f32 a1, f32 a2, Matrix33& out);
