// Small conversions between the Alien record's plain float arrays and the
// shared vector and matrix records, and the angle wraps the alien code uses.
#pragma once

#include <cmath>
#include <cstring>

#include "render/matrix.h"
#include "shell/run/frame_clock.h"
#include "shell/vec_maths.h"

// The smoothed length of this frame in thirtieths of a second (1.0 at the
// nominal rate); a clock that has not run yet counts as nominal.
inline f32 frame_factor() { return main_clock.smoothed > 0.0f ? main_clock.smoothed : 1.0f; }

inline Vec3 vec3_of(const f32 p[3]) { return {p[0], p[1], p[2]}; }

inline Matrix34 matrix_of(const f32 m[12]) {
  Matrix34 out;
  std::memcpy(out.m, m, sizeof out.m);
  return out;
}
inline void matrix_store(const Matrix34& m, f32 out[12]) { std::memcpy(out, m.m, sizeof m.m); }

// Into 0..360 (any number of turns; a value that is not a number stays so).
inline f32 wrap_360(f32 a) {
  if (a >= 0.0f && a < 360.0f) return a;
  a = std::fmod(a, 360.0f);
  if (a < 0.0f) a += 360.0f;
  return a >= 360.0f ? 0.0f : a;
}
// Into -180..180.
inline f32 wrap_180(f32 a) {
  a = wrap_360(a);
  return a > 180.0f ? a - 360.0f : a;
}
