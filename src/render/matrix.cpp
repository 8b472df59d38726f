/*
 * Multiplies and applies row-major f32 transforms and builds them from angles. Sums are worked out
 * in f64 and rounded once when stored. Products and transforms collect their result in a local
 * before writing it, so the output may be one of the inputs. The builders differ in axis order and
 * in whether the scale reaches the translation, so they cannot be swapped for one another.
 */
#include "render/matrix.h"

#include "shell/vec_maths.h"

namespace {

struct SinCos {
  f64 s, c;
};

// The sine and cosine arrive as f32; widening them keeps the builders' products in f64.
SinCos angle(f32 degrees) {
  f32 s, c;
  sin_cos(degrees, s, c);
  return {s, c};
}

void set_row(Matrix34& out, int row, f64 a, f64 b, f64 c, f64 t) {
  out.m[4 * row] = static_cast<f32>(a);
  out.m[4 * row + 1] = static_cast<f32>(b);
  out.m[4 * row + 2] = static_cast<f32>(c);
  out.m[4 * row + 3] = static_cast<f32>(t);
}

}  // namespace

void matrix_mul34(const Matrix34& a, const Matrix34& b, Matrix34& out) {
  Matrix34 r;
  for (int i = 0; i < 3; ++i) {
    const f32* ar = &a.m[4 * i];
    for (int j = 0; j < 3; ++j)
      r.m[4 * i + j] = static_cast<f32>(static_cast<f64>(ar[0]) * b.m[j] + static_cast<f64>(ar[1]) * b.m[4 + j] +
                                        static_cast<f64>(ar[2]) * b.m[8 + j]);
    // The translation of b is turned and scaled by a before a's own is added: scale 2 and offset 5
    // in a with offset 3 in b give 2 * 3 + 5 = 11.
    r.m[4 * i + 3] = static_cast<f32>(static_cast<f64>(ar[0]) * b.m[3] + static_cast<f64>(ar[1]) * b.m[7] +
                                      static_cast<f64>(ar[2]) * b.m[11] + ar[3]);
  }
  out = r;
}

void transform_point34(const Matrix34& m, const f32 p[3], f32 out[3]) {
  const f64 x = p[0], y = p[1], z = p[2];
  f32 r[3];
  for (int i = 0; i < 3; ++i) r[i] = static_cast<f32>(m.m[4 * i] * x + m.m[4 * i + 1] * y + m.m[4 * i + 2] * z + m.m[4 * i + 3]);
  out[0] = r[0], out[1] = r[1], out[2] = r[2];
}

// Any scale held in the 3x3 part still applies, so a unit vector need not stay one.
void rotate_point34(const Matrix34& m, const f32 v[3], f32 out[3]) {
  const f64 x = v[0], y = v[1], z = v[2];
  f32 r[3];
  for (int i = 0; i < 3; ++i) r[i] = static_cast<f32>(m.m[4 * i] * x + m.m[4 * i + 1] * y + m.m[4 * i + 2] * z);
  out[0] = r[0], out[1] = r[1], out[2] = r[2];
}

void matrix_mul33(const Matrix33& a, const Matrix33& b, Matrix33& out) {
  Matrix33 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[3 * i + j] = static_cast<f32>(static_cast<f64>(a.m[3 * i]) * b.m[j] + static_cast<f64>(a.m[3 * i + 1]) * b.m[3 + j] +
                                        static_cast<f64>(a.m[3 * i + 2]) * b.m[6 + j]);
  out = r;
}

// Turns about z by a3, then y by a2, then x by a1. The translation is scaled as well, so p maps to
// k * (R p + t).
void matrix_from_angles_scaled_pos(f32 a1, f32 a2, f32 a3, f32 k, f32 tx, f32 ty, f32 tz, Matrix34& out) {
  const auto [s1, c1] = angle(a1);
  const auto [s2, c2] = angle(a2);
  const auto [s3, c3] = angle(a3);
  const f64 kk = k;
  set_row(out, 0, c2 * c3 * kk, -c2 * s3 * kk, s2 * kk, tx * kk);
  set_row(out, 1, (s1 * s2 * c3 + c1 * s3) * kk, (c1 * c3 - s1 * s2 * s3) * kk, -s1 * c2 * kk, ty * kk);
  set_row(out, 2, (s1 * s3 - c1 * s2 * c3) * kk, (c1 * s2 * s3 + s1 * c3) * kk, c1 * c2 * kk, tz * kk);
}

// Turns about x by a1, then y by -a2, then z by a3. The translation is stored unscaled, unlike in
// matrix_from_angles_scaled_pos.
void matrix_from_angles(f32 a1, f32 a2, f32 a3, f32 k, f32 tx, f32 ty, f32 tz, Matrix34& out) {
  const auto [s1, c1] = angle(a1);
  const auto [s2, c2] = angle(a2);
  const auto [s3, c3] = angle(a3);
  const f64 kk = k;
  set_row(out, 0, c2 * c3 * kk, (-s1 * s2 * c3 - c1 * s3) * kk, (-c1 * s2 * c3 + s1 * s3) * kk, tx);
  set_row(out, 1, c2 * s3 * kk, (c1 * c3 - s1 * s2 * s3) * kk, (-c1 * s2 * s3 - s1 * c3) * kk, ty);
  set_row(out, 2, s2 * kk, s1 * c2 * kk, c1 * c2 * kk, tz);
}

// Turns about x by a1, then z by a2; the same as matrix_from_angles with a middle angle of 0 and k
// = 1. With a1 = 0 and a2 = 90 the x axis goes to y.
void matrix_from_two_angles(f32 a1, f32 a2, f32 tx, f32 ty, f32 tz, Matrix34& out) {
  const auto [s1, c1] = angle(a1);
  const auto [s2, c2] = angle(a2);
  set_row(out, 0, c2, -c1 * s2, s1 * s2, tx);
  set_row(out, 1, s2, c1 * c2, -s1 * c2, ty);
  set_row(out, 2, 0.0, s1, c1, tz);
}

// The scale covers the 3x3 part only; tx, ty and tz stay as given.
void matrix_from_two_angles_scaled(f32 a1, f32 a2, f32 k, f32 tx, f32 ty, f32 tz, Matrix34& out) {
  const auto [s1, c1] = angle(a1);
  const auto [s2, c2] = angle(a2);
  const f64 kk = k;
  set_row(out, 0, c2 * kk, -c1 * s2 * kk, s1 * s2 * kk, tx);
  set_row(out, 1, s2 * kk, c1 * c2 * kk, -s1 * c2 * kk, ty);
  set_row(out, 2, 0.0, s1 * kk, c1 * kk, tz);
}

// Turns about y by a2, then x by a1, so its second angle is about another axis than in
// matrix_from_two_angles. It equals the 3x3 part of matrix_from_angles_scaled_pos with a3 = 0 and
// k = 1.
void matrix33_from_two_angles(f32 a1, f32 a2, Matrix33& out) {
  const auto [s1, c1] = angle(a1);
  const auto [s2, c2] = angle(a2);
  const f64 r[9] = {c2, 0.0, s2, s1 * s2, c1, -s1 * c2, -c1 * s2, s1, c1 * c2};
  for (int i = 0; i < 9; ++i) out.m[i] = static_cast<f32>(r[i]);
}
