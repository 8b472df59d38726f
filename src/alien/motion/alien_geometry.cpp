/*
 * Stateless helpers that hand results back by return value or output array. Angles are in degrees,
 * and turning relies on the wrap helpers to cross 0 correctly.
 */
#include "alien/motion/alien_geometry.h"

#include <cmath>

#include "alien/alien.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "render/model.h"

f32 line_param_2d(const f32 a[3], const f32 b[3], const f32 c[3], const f32 d[3], int i, int j) {
  // With a (0,0), b (10,0), c (5,-5) and d (5,15), det is 200 and the result 50 / 200 = 0.25. It
  // is not limited to 0..1.
  const f64 ei = f64(d[i]) - c[i], ej = f64(d[j]) - c[j];
  const f64 fi = f64(b[i]) - a[i], fj = f64(b[j]) - a[j];
  const f64 det = fi * ej - ei * fj;
  if (det == 0.0) return -1.0f;
  const f64 gi = f64(a[i]) - c[i], gj = f64(a[j]) - c[j];
  return f32((fi * gj - gi * fj) / det);
}

i32 solve_quadratic(f32 a, f32 b, f32 c, f32* t1, f32* t2) {
  if (a == 0.0f) {
    // Not a quadratic: the root of b t + c, so callers never divide by 0.
    if (b == 0.0f) return 0;
    const f32 t = -c / b;
    if (t1) *t1 = t;
    if (t2) *t2 = t;
    return 1;
  }
  const f32 d = b * b - 4.0f * a * c;
  // Written as a negated test so that a NaN is turned away too.
  if (!(d >= 0.0f)) return 0;
  const f32 root = std::sqrt(d);
  if (t1) *t1 = (root - b) / (2.0f * a);
  if (t2) *t2 = (-b - root) / (2.0f * a);
  return 1;
}

void alien_offset_point(const Alien& alien, const f32 offset[3], f32 out[3]) {
  f32 s, c;
  sin_cos(alien.heading, s, c);
  out[0] = alien.pos[0] - offset[0] * c - offset[1] * s;
  out[1] = alien.pos[1] - offset[1] * c - offset[0] * s;
  out[2] = alien.pos[2] + offset[2];
}

f32 turn_toward(f32 target, f32 current, f32 step) {
  // From 350 toward 10 the gap is 20, not -340; a step of 15 gives 365, wrapped to 5.
  const f32 gap = wrap_180(target - current);
  if (std::fabs(gap) <= step) return target;
  return wrap_360(current + (gap > 0.0f ? step : -step));
}

void part_centre_world(Alien& alien, const char* part_name, f32 out[3]) {
  // Written first, so the early return below leaves a usable point.
  for (int k = 0; k < 3; ++k) out[k] = alien.pos[k];
  const ModelPart* part = alien_find_part(&alien, part_name);
  if (!part || part->vertex_count <= 0) return;
  f64 sum[3] = {0, 0, 0};
  for (i32 v = 0; v < part->vertex_count; ++v)
    for (int k = 0; k < 3; ++k) sum[k] += part->vertices[v][k];
  f32 mean[3];
  for (int k = 0; k < 3; ++k) mean[k] = f32(sum[k] / part->vertex_count);
  transform_point34(matrix_of(alien.matrix), mean, out);
}
