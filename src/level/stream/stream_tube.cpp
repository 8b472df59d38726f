// The stream's tube: a ring buffer of 32 segments made one at a time ahead
// of the hero by a random walk of three bend angles and the radius, the
// axis through their frames, the wall planes a point is tested against and
// the colour tables the walls are shaded through.
#include <cmath>
#include <cstring>

#include "level/stream/stream_level.h"
#include "render/blend_table.h"
#include "render/colour_tree.h"
#include "render/projection.h"
#include "shell/float_int.h"
#include "shell/random.h"

StreamState stream{};

namespace {

constexpr f32 SEGMENT_LENGTH = 10.0f;
constexpr f32 WALK_STEP = 0.000061035f;     // (rand - 16384) x this: about -1..1
constexpr f32 RING_JITTER = 0.0000061035f;  // radius x (rand + 147456) x this: about +-10 percent
constexpr f32 BEND_DAMP = 0.8f;
constexpr f32 SHADE_PHASE_STEP = 0.1f;
constexpr int LIGHT_CHANCE_MASK = 3;  // a light unless the two low bits are 0: 3 in 4

StreamSegment& seg(i32 n) { return stream.segments[size_t(n & (STREAM_SEGMENTS - 1))]; }

void normalise_columns(Matrix34& m) {
  for (int j = 0; j < 3; ++j) {
    f32 c[3] = {m.m[j], m.m[4 + j], m.m[8 + j]};
    vec_normalize(c);
    m.m[j] = c[0], m.m[4 + j] = c[1], m.m[8 + j] = c[2];
  }
}

// x and 31 for values up to 15, mirrored above: a saw of 0..15..0.
i32 fold(i32 x) {
  const i32 v = x & 31;
  return v <= 15 ? v : 31 - v;
}

void ring_points(i32 e) {
  StreamSegment& s = seg(e);
  for (int i = 0; i < STREAM_RING_POINTS; ++i) {
    const f32 r = stream.radius * f32(game_rand() - 16384 + 163840) * RING_JITTER;
    const f64 a = f64(i) * 22.5 * (M_PI / 180.0);
    // The ring lies across the axis (which is the frame's second axis).
    const f32 local[3] = {r * f32(std::cos(a)), 0.0f, r * f32(std::sin(a))};
    transform_point34(s.frame, local, s.ring[i]);
  }
}

void plane_of(const f32* p0, const f32* p1, const f32* p2, const f32* inside, StreamPlane& out) {
  const f32 e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const f32 e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  f32 n[3];
  cross3(e1, e2, n);
  vec_normalize(n);
  f32 d = -dot3(n, p0);
  // The walls face the inside of the tube.
  if (dot3(n, inside) + d < 0.0f) {
    for (f32& c : n) c = -c;
    d = -d;
  }
  out = {n[0], n[1], n[2], d};
}

// The walls between ring e - 1 and ring e, kept with segment e - 1.
void walls_between(i32 e) {
  StreamSegment& a = seg(e - 1);
  const StreamSegment& b = seg(e);
  const f32 centre[3] = {(a.frame.m[3] + b.frame.m[3]) * 0.5f, (a.frame.m[7] + b.frame.m[7]) * 0.5f,
                         (a.frame.m[11] + b.frame.m[11]) * 0.5f};
  const i32 shade = i32(f32(stream.shade[0]) + f32(stream.shade[1] - stream.shade[0]) * stream.shade_phase);
  for (int i = 0; i < STREAM_RING_POINTS; ++i) {
    const int j = (i + 1) % STREAM_RING_POINTS;
    plane_of(a.ring[i], a.ring[j], b.ring[j], centre, a.walls[2 * i]);
    plane_of(a.ring[i], b.ring[j], b.ring[i], centre, a.walls[2 * i + 1]);
    a.shade[2 * i] = u8((shade + fold(e + 2 * i)) & 63);
    a.shade[2 * i + 1] = u8((shade + fold(e + 2 * i + 1)) & 63);
  }
  stream.shade_phase += SHADE_PHASE_STEP;
  if (stream.shade_phase > 1.0f) {
    stream.shade_phase = 0.0f;
    stream.shade[0] = stream.shade[1];
    stream.shade[1] = game_rand() & 63;
  }
}

void bends_step(i32 e) {
  const bool straighten = stream.last_stream && e > STREAM_STRAIGHTEN_FROM;
  for (f32& b : stream.bend) {
    if (!straighten) b += f32(game_rand() - 16384) * WALK_STEP;
    else if (b > 1.0f) b -= 1.0f;
    else if (b < -1.0f) b += 1.0f;
    else b = 0.0f;
    if (std::fabs(b) > stream.tuning.largest_bend) b *= BEND_DAMP;
  }
  stream.radius += f32(game_rand() - 16384) * WALK_STEP;
  if (stream.radius < stream.tuning.smallest_radius) stream.radius = stream.tuning.smallest_radius;
  if (stream.radius > stream.tuning.largest_radius) stream.radius = stream.tuning.largest_radius;
}

}  // namespace

void vec_normalize(f32 v[3]) {
  const f32 len = std::sqrt(dot3(v, v));
  if (len == 0.0f) return;
  const f32 k = 1.0f / len;
  for (int i = 0; i < 3; ++i) v[i] *= k;
}

StreamTuning stream_tuning(i32 skill, i32 level) {
  const i32 h = level >> 1;
  switch (skill) {
    case 0: return {f32(level + 6), f32(10 - h), f32(17 - h)};
    case 1: return {f32(level + 8), f32(10 - h), f32(17 - level)};
    default: return {f32(level + 10), f32(10 - h), f32(13 - h)};
  }
}

void stream_add_segment() {
  const i32 e = stream.end;
  if (stream.last_stream && e > STREAM_LAST_SEGMENT) {
    if (!stream.planet) stream_place_planet(f32(e - 3));
    return;
  }
  const bool empty = stream.first == stream.end;
  if (!empty) {
    Matrix34 bend{};
    matrix_from_angles(stream.bend[1], stream.bend[2], stream.bend[0], 1.0f, 0.0f, SEGMENT_LENGTH, 0.0f, bend);
    matrix_mul34(seg(e - 1).frame, bend, seg(e).frame);
    normalise_columns(seg(e).frame);
    Alien*& list = stream.lists[size_t(e & (STREAM_SEGMENTS - 1))];
    while (list) stream_alien_give(list);
    if (game_rand() & LIGHT_CHANCE_MASK) stream_place_light(f32(e - 1));
  }
  ring_points(e);
  if (!empty) walls_between(e);
  stream.end = e + 1;
  bends_step(e);
  set_projector(0);
}

void stream_tube_start() {
  stream.first = stream.end = 0;
  StreamSegment& s = seg(0);
  s.frame = Matrix34{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};
  stream.bend[0] = stream.bend[1] = stream.bend[2] = 0.0f;
  stream.radius = 10.0f;
  stream.shade_phase = 0.0f;
  stream.shade[0] = game_rand() & 63;
  stream.shade[1] = game_rand() & 63;
  for (int i = 0; i < STREAM_SEGMENTS - 1; ++i) stream_add_segment();
}

void stream_axis_point(f32 s, f32 out[3]) {
  // Held inside the window, whose last two segments bound the interpolation.
  f32 k = std::floor(s);
  f32 f = s - k;
  const f32 lo = f32(stream.first), hi = f32(stream.end - 2);
  if (k < lo) k = lo, f = 0.0f;
  if (k > hi) k = hi > lo ? hi : lo, f = hi > lo ? 1.0f : 0.0f;
  const i32 n = to_int_trunc(k);
  const Matrix34& a = seg(n).frame;
  const Matrix34& b = seg(n + 1).frame;
  for (int i = 0; i < 3; ++i) out[i] = a.m[4 * i + 3] + (b.m[4 * i + 3] - a.m[4 * i + 3]) * f;
}

void stream_axis_frame(f32 s0, f32 s1, Matrix34& out) {
  f32 a[3], b[3];
  stream_axis_point(s0, a);
  stream_axis_point(s1, b);
  f32 d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  vec_normalize(d);
  f32 x[3], z[3];
  cross3(d, stream.up, x);
  vec_normalize(x);
  cross3(x, d, z);
  for (int i = 0; i < 3; ++i) {
    out.m[4 * i + 0] = x[i];
    out.m[4 * i + 1] = d[i];
    out.m[4 * i + 2] = z[i];
    out.m[4 * i + 3] = a[i];
  }
}

f32 stream_wall_test(i32 segment, const f32 point[3], f32 position) {
  if (segment < stream.first || segment >= stream.end - 1) return -1.0f;
  const StreamSegment& s = seg(segment);
  f32 axis[3];
  stream_axis_point(position, axis);
  const f32 to_axis[3] = {axis[0] - point[0], axis[1] - point[1], axis[2] - point[2]};
  for (const StreamPlane& p : s.walls) {
    const f32 value = p.a * point[0] + p.b * point[1] + p.c * point[2] + p.d - 1.5f;
    if (value > 0.0f) continue;
    const f32 n[3] = {p.a, p.b, p.c};
    const f32 towards = dot3(n, to_axis);
    // A point level with the axis across the plane has no depth to measure:
    // it is sent all the way back to the axis.
    if (!(towards > 1e-6f)) return 1.0f;
    const f32 t = value / -towards;
    return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
  }
  return -1.0f;
}

void stream_colour_ramp(u8 (&ramp)[STREAM_COLOUR_RAMP][3]) {
  static constexpr u8 LEGS[9][3] = {{90, 206, 222},  {33, 123, 140},  {8, 49, 123},   {132, 165, 198}, {140, 123, 132},
                                    {231, 198, 214}, {132, 165, 198}, {8, 49, 123},   {90, 206, 222}};
  constexpr int STEPS = 8;
  for (int leg = 0; leg < 8; ++leg)
    for (int j = 0; j < STEPS; ++j)
      for (int c = 0; c < 3; ++c)
        ramp[leg * STEPS + j][c] = u8((i32(LEGS[leg + 1][c]) * j + i32(LEGS[leg][c]) * (STEPS - j)) / STEPS);
}

void stream_colour_tables_build(const u8* palette, u8* block) {
  u8 ramp[STREAM_COLOUR_RAMP][3];
  stream_colour_ramp(ramp);
  // The tree holds the bank's colours only: colours 0-63 are sent black
  // while the level shows, so they stand in as copies of colour 64, which
  // is inserted after them and wins their leaf.
  u8 upper[768];
  std::memcpy(upper, palette, sizeof upper);
  for (int i = 0; i < 64; ++i) std::memcpy(upper + 3 * i, palette + 3 * 64, 3);
  colour_tree_build(colour_tree, std::span<const u8, 768>(upper, 768));
  for (int k = 0; k < STREAM_COLOUR_GROUPS; ++k)
    for (int n = 0; n < STREAM_COLOUR_RAMP; ++n)
      blend_table_build(colour_tree, ramp[n][0], ramp[n][1], ramp[n][2], STREAM_GROUP_WEIGHTS[size_t(k)],
                        std::span<u8, 256>(block + (size_t(k) * STREAM_COLOUR_RAMP + size_t(n)) * 256, 256));
}
