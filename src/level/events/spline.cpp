/*
 * Turns path keys into tangents: spline_prepare hands each key and its neighbours to
 * spline_key_tangents, which weighs the two position steps by time spacing and shape parameters
 * and lets spline_tangent_pair combine them per axis.
 */
#include "level/events/spline.h"

#include <cmath>

void spline_tangent_pair(f32 p0, f32 p1, f32 p2, f32& out1, f32& out2, f32 a, f32 b, f32 c, f32 d) {
  const f32 d1 = p1 - p0, d2 = p2 - p1;
  out1 = a * d1 + b * d2;
  out2 = c * d1 + d * d2;
}

void spline_key_tangents(const SplineKey& prev, SplineKey& cur, const SplineKey& next) {
  // Spacing ratios of the key times; neighbours that share a time (which a
  // path never should have) count as evenly spaced rather than dividing by
  // zero.
  const f64 span = f64(next.time - prev.time) * 0.5;
  // For key times 0, 10 and 40 the span is 20, so rin is 0.5 and rout 1.5.
  const f32 rin = span != 0 ? f32(f64(cur.time - prev.time) / span) : 1.0f;
  const f32 rout = span != 0 ? f32(f64(next.time - cur.time) / span) : 1.0f;
  const f32 c = cur.continuity, t = cur.tension, b = cur.bias;
  const f32 ac = std::fabs(c);
  // Continuity fades out the spacing correction: at 0 the ratio counts in full, at 1 or -1 the
  // factor is 1.
  const f32 ain = rin + ac - ac * rin;
  const f32 aout = rout + ac - ac * rout;
  const f32 k = f32(f64(1.0f - t) * 0.5);
  const f32 wa = k * (1.0f - c) * (1.0f + b) * ain;
  const f32 wb = k * (1.0f + c) * (1.0f - b) * ain;
  const f32 wc = k * (1.0f + c) * (1.0f + b) * aout;
  const f32 wd = k * (1.0f - c) * (1.0f - b) * aout;
  for (int i = 0; i < 3; ++i)
    spline_tangent_pair(prev.pos[i], cur.pos[i], next.pos[i], cur.tangent_in[i], cur.tangent_out[i], wa, wb, wc, wd);
}

void spline_prepare(i32 n, SplineKey* keys) {
  if (n <= 0) return;
  if (n == 1) {
    for (int i = 0; i < 3; ++i) keys[0].tangent_in[i] = keys[0].tangent_out[i] = 0;
    return;
  }
  // Needs keys[1], hence the early return for a lone key. Passing one key twice makes that side's
  // position step zero.
  spline_key_tangents(keys[0], keys[0], keys[1]);
  for (i32 i = 1; i < n - 1; ++i) spline_key_tangents(keys[i - 1], keys[i], keys[i + 1]);
  spline_key_tangents(keys[n - 2], keys[n - 1], keys[n - 1]);
}
