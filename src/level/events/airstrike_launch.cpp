// The launch of the air strike: after the cut-scene, the strike plane sets
// off from behind and above the hero along a five-key path through the dive
// point above the aimed target, dropping its bombs on the way (a bombing
// run) or diving into the target once the strike has been used up on a late
// level. The plane's own work is its Bones behaviour.
#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "alien/actors/alien_create.h"
#include "alien/script/alien_lookup.h"
#include "alien/motion/alien_path.h"
#include "alien/special/special_behaviours.h"
#include "level/events/airstrike.h"
#include "level/traverse/arena.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "level/events/spline.h"
#include "render/overlay.h"
#include "shell/bytes.h"
#include "shell/float_int.h"
#include "shell/vec_maths.h"

namespace {

constexpr f32 START_BEHIND = 50.0f;
constexpr f32 START_ABOVE_ARENA = 30.0f;
constexpr f32 DIVE_ABOVE_AIM = 32.0f;
constexpr u32 PLANE_FLAGS = 0x85E20;  // a deployed Bones object on a one-way path, inert
constexpr i32 PLANE_HEALTH = 65000;    // never damaged or recycled
constexpr f32 SWEEP_EXTENTS[3] = {3.0f, 3.0f, 1.5f};
constexpr int CLEAR_STEPS = 10;
constexpr int HIGH_AFTER_STEPS = 7;  // more steps than this raise the dive point
constexpr f32 APPROACH_STEP = 0.09f, EXIT_STEP = 0.1f;
constexpr f32 PLANE_SPEED = 150.0f;  // units a second
constexpr f32 FRAMES_PER_SECOND = 30.0f;

using Point = std::array<f32, 3>;

// The box flies clear from `from` to `to` through the shown arenas.
bool clear_way(const Point& from, const Point& to) {
  Arena* shown[2] = {hero_damp.current_arena, nullptr};
  if (hero_damp.neighbour_arena && hero_damp.neighbour_arena != hero_damp.current_arena && overlay_remaining() == 0)
    shown[1] = hero_damp.neighbour_arena;
  for (Arena* arena : shown) {
    if (!arena) continue;
    f32 reached[3];
    if (collide_sweep(from.data(), to.data(), SWEEP_EXTENTS, reached, 0, arena->block, 0.0f, nullptr, nullptr))
      return false;
  }
  return true;
}

// From `from`, steps of `step` x (toward - from) in x and y until the way
// from the dive point is clear, at most ten; the point reached and the
// steps taken.
int step_until_clear(Point& p, const Point& from, const Point& toward, f32 step, const Point& dive) {
  p = from;
  int steps = 0;
  while (steps < CLEAR_STEPS) {
    ++steps;
    p[0] += step * (toward[0] - from[0]);
    p[1] += step * (toward[1] - from[1]);
    if (clear_way(dive, p)) break;
  }
  return steps;
}

// A hard way in or out lifts the dive point toward the start's height.
void raise_dive(Point& dive, const Point& start, int steps) {
  if (steps > HIGH_AFTER_STEPS) dive[2] += f32(steps - 4) * (start[2] - dive[2]) / f32(HIGH_AFTER_STEPS);
}

f32 distance(const f32 a[3], const f32 b[3]) {
  const f32 d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// The keys with their times at the plane's speed and zero tangents, into
// the strike's path record.
void path_write(const Point (&points)[AIRSTRIKE_PATH_KEYS]) {
  SplineKey keys[AIRSTRIKE_PATH_KEYS]{};
  for (u32 k = 0; k < AIRSTRIKE_PATH_KEYS; ++k) {
    SplineKey& key = keys[k];
    std::copy(points[k].begin(), points[k].end(), key.pos);
    key.continuity = 0.5f;
    key.tension = 1.0f;
    key.bias = 0.5f;
    if (k == 0) continue;
    // Keys closer than one frame's flight would share a time, and a curve
    // between them would have no span: each key comes a frame later at least.
    const i32 frames = to_int_trunc(distance(keys[k - 1].pos, key.pos) * FRAMES_PER_SECOND / PLANE_SPEED);
    key.time = keys[k - 1].time + std::max(frames, 1);
  }
  spline_prepare(i32(AIRSTRIKE_PATH_KEYS), keys);
  u8* out = airstrike_path.data();
  put_u32le(out, AIRSTRIKE_PATH_KEYS);
  for (u32 k = 0; k < AIRSTRIKE_PATH_KEYS; ++k) {
    u8* p = out + 4 + k * PATH_KEY_BYTES;
    put_u32le(p, u32(keys[k].time));
    for (int c = 0; c < 3; ++c) {
      put_f32le(p + 4 + 4 * c, keys[k].pos[c]);
      put_f32le(p + 16 + 4 * c, keys[k].tangent_in[c]);
      put_f32le(p + 28 + 4 * c, keys[k].tangent_out[c]);
    }
  }
}

}  // namespace

Alien* airstrike_launch() {
  airstrike_run(AIRSTRIKE_WEAPON);
  HeroDamp& d = hero_damp;
  Arena* arena = d.current_arena;
  if (!arena) return nullptr;
  f32 s, c;
  sin_cos(d.heading, s, c);
  const Point start = {d.pos.x - START_BEHIND * c, d.pos.y - START_BEHIND * s, arena->bounds[5] + START_ABOVE_ARENA};
  const i32 t = enemy_type_find("X_STRIKE");
  if (t < 0) return nullptr;
  Alien* plane = enemy_spawn(arena, start[0], start[1], start[2], 0, t, nullptr, 0);
  if (!plane) return nullptr;
  alien_set_flags_word(*plane, PLANE_FLAGS);
  plane->health = PLANE_HEALTH;
  plane->heading = d.heading;
  Point dive = {d.strike_aim_point[0], d.strike_aim_point[1], d.strike_aim_point[2] + DIVE_ABOVE_AIM};
  std::copy(dive.begin(), dive.end(), plane->move_target);

  // The mode word: once the strike is used up on a late level, the plane
  // dives into the target instead of bombing it.
  const bool bombing = hero_play.strike_used == 0;
  Point exit, out;
  if (bombing) {
    exit = {2.0f * dive[0] - start[0], 2.0f * dive[1] - start[1], start[2]};
    out = exit;
  } else {
    for (int k = 0; k < 3; ++k) exit[k] = 2.0f * dive[k] - start[k];
    for (int k = 0; k < 3; ++k) out[k] = (dive[k] + exit[k]) * 0.5f;
  }
  Point approach;
  const int in_steps = step_until_clear(approach, start, dive, APPROACH_STEP, dive);
  if (bombing) {
    raise_dive(dive, start, in_steps);
    const int out_steps = step_until_clear(out, exit, dive, EXIT_STEP, dive);
    raise_dive(dive, start, out_steps);
  }
  path_write({start, approach, dive, out, exit});

  plane->path = airstrike_path.data();
  for (f32& o : plane->path_offset) o = 0.0f;
  plane->path_stop = -1;
  plane->path_time = 1.0f;
  plane->path_speed = 1.0f;
  plane->behaviour.bones.special_kind = BONES_PLANE;
  return plane;
}
