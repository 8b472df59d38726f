/*
 * Computes distances and degree-based trigonometry in double precision, rounding to single only in
 * the result. The three distance functions share one squared sum, and nothing here keeps state.
 */
#include "shell/vec_maths.h"

#include <cmath>

namespace {

// Widening before the subtraction avoids single-precision rounding of the differences; with_z
// false drops the z term.
f64 squared_sum(const Vec3& a, const Vec3& b, bool with_z) {
  f64 dx = f64(a.x) - b.x;
  f64 dy = f64(a.y) - b.y;
  f64 dz = with_z ? f64(a.z) - b.z : 0.0;
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

f32 vec_distance(const Vec3& a, const Vec3& b) { return f32(std::sqrt(squared_sum(a, b, true))); }
f32 vec_distance_sq(const Vec3& a, const Vec3& b) { return f32(squared_sum(a, b, true)); }
f32 vec_distance_xy(const Vec3& a, const Vec3& b) { return f32(std::sqrt(squared_sum(a, b, false))); }

f32 heading_of(f32 u, f32 v) {
  if (u == 0.0f && v == 0.0f) return 0.0f;
  f64 degrees = std::atan2(f64(u), f64(v)) * RAD_TO_DEG;
  // With u = -1 and v = 0, atan2 gives -90, which becomes 270.
  if (degrees < 0.0) degrees += 360.0;
  f32 heading = f32(degrees);
  // A tiny negative angle plus 360 rounds up to 360 in single precision;
  // the heading range excludes it.
  return heading >= 360.0f ? 0.0f : heading;
}

void sin_cos(f32 angle, f32& sine, f32& cosine) {
  f64 radians = angle * DEG_TO_RAD;
  sine = f32(std::sin(radians));
  cosine = f32(std::cos(radians));
}

f32 sin_deg(f32 angle) { return f32(std::sin(angle * DEG_TO_RAD)); }
f32 cos_deg(f32 angle) { return f32(std::cos(angle * DEG_TO_RAD)); }
f32 asin_deg(f32 x) { return f32(std::asin(f64(x)) * RAD_TO_DEG); }
