/*
 * Makes the choices that a command needs before an Alien moves, fires or is looked at, mostly from
 * the hero's place in hero_damp and a random draw. The patrol pick works in two passes over the
 * arena's hot spots: the first leaves a weight in each patrol point, the second draws by it and
 * hands the chosen point to detour_plan. The lane and heading picks lead the hero by his last
 * frame's speed along x and look through the arena's alien chain. The camera part changes only
 * camera_block.
 */
#include "alien/motion/alien_targeting.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "alien/alien.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/motion/alien_move.h"
#include "alien/actors/alien_pool.h"
#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/random.h"

namespace {

constexpr i32 PATROL_ID_REACH = 3;
constexpr f32 LANE_GAP = 12.0f;
constexpr f32 LANE_TOUCH = 11.5f;
constexpr f32 FIRING_HEADING = 270.0f;
constexpr int HEADINGS_KEPT = 4;

f32 distance_xy(const f32 a[3], const f32 b[3]) { return vec_distance_xy(vec3_of(a), vec3_of(b)); }

const f32* spot_pos(const HotSpot& h) { return h.box; }

// The hero's speed along x over the last frame.
f32 hero_speed_x() {
  const f32 t = main_clock.frame_time;
  return t > 0.0f ? (hero_damp.pos.x - hero_damp.prev_pos.x) / t : 0.0f;
}

// Nearness to the Alien counts most: a point 120 away and 80 from the hero gets 380 + 120 = 500.
// The 250 goes to points that lead away from the hero: with him 100 off, a point 300 from the
// Alien and 400 from him gets 200 + 250.
i32 patrol_weight(const Alien& a, const HotSpot& h, const f32 hero[3], f32 alien_to_hero) {
  const f32 d = distance_xy(a.pos, spot_pos(h));
  f32 w = std::trunc(500.0f - d);
  const f32 from_hero = distance_xy(hero, spot_pos(h));
  if (from_hero < 200.0f) w = std::trunc(w + 200.0f - from_hero);
  if (alien_to_hero < d && from_hero > d) w += 250.0f;
  w = std::trunc(w - 0.5f * (spot_pos(h)[2] - a.pos[2]));
  // At least 1, so a point that was not excluded can still be drawn; the negated test sends a NaN
  // here too. The cap keeps the conversion to an integer in range.
  return !(w >= 1.0f) ? 1 : w > f32(INT_MAX / 4) ? INT_MAX / 4 : to_int_trunc(w);
}

}  // namespace

void alien_pick_patrol_point(i32 mode, Alien& a) {
  Arena* arena = a.arena;
  if (!arena) return;
  const f32 hero[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z};
  const f32 alien_to_hero = distance_xy(a.pos, hero);
  const HotSpot* nearest = nullptr;
  if (mode == 1) {
    f32 best = 0.0f;
    for (i32 i = 0; i < arena->hot_spot_count; ++i) {
      const HotSpot& h = arena->hot_spots[i];
      if (h.type != HOT_SPOT_PATROL) continue;
      const f32 d = vec_distance(vec3_of(a.pos), vec3_of(spot_pos(h)));
      if (!nearest || d < best) nearest = &h, best = d;
    }
  }
  i64 total = 0;
  for (i32 i = 0; i < arena->hot_spot_count; ++i) {
    HotSpot& h = arena->hot_spots[i];
    if (h.type != HOT_SPOT_PATROL) continue;
    bool excluded;
    if (mode == 1) {
      // With nearest ID 10, IDs 7 to 13 remain, less the nearest point itself. Here nearest is
      // set, since this line is reached only for a patrol point and the first loop saw the same
      // ones.
      excluded = &h == nearest || std::abs(i64(h.id) - i64(nearest->id)) > PATROL_ID_REACH;
    } else {
      const f32 d = distance_xy(a.pos, spot_pos(h));
      excluded = d < 50.0f || d > 500.0f;
    }
    const i32 w = excluded ? 0 : patrol_weight(a, h, hero, alien_to_hero);
    h.kind = u32(w);
    total += w;
  }
  if (total == 0) {
    a.motion_mode = 0;
    return;
  }
  i64 r = random_range(i32(std::min<i64>(total, INT_MAX)));
  for (i32 i = 0; i < arena->hot_spot_count; ++i) {
    const HotSpot& h = arena->hot_spots[i];
    if (h.type != HOT_SPOT_PATROL) continue;
    // Weights 100, 0 and 300 with r = 150 leave 50, 50, then -250: the third is taken. A weight of
    // 0 can't turn r negative, so excluded points are passed over.
    r -= i32(h.kind);
    if (r < 0) {
      a.motion_mode = MMODE_PATROL;
      for (int k = 0; k < 3; ++k) a.move_target[k] = spot_pos(h)[k];
      // Reads move_target to set move_goal, so the target has to be copied first.
      detour_plan(a);
      alien_stuck_clear(a);
      return;
    }
  }
}

void alien_pick_lane_x(Alien& a, f32 x_min, f32 x_max, f32 y_max) {
  const f32 v = hero_speed_x();
  const f32 hx = hero_damp.pos.x;
  const i32 r = random_range(100);
  f32 x;
  if (r < 25 || hx < x_min || hx > x_max || hero_damp.pos.y > y_max)
    x = x_min + f32(random_range(10000)) * 0.0001f * (x_max - x_min);
  else if (r < 50)
    x = hx;
  else
    x = hx + v * 2.6733333f;
  // Down the lane past the aliens standing in it: no more steps than there
  // are aliens, so a lane full along its whole width ends the search too.
  for (i32 step = 0; step <= ALIEN_POOL_SIZE; ++step) {
    // One lane width brings it back in at the far end: in a lane from 0 to 100, -4 becomes 96.
    if (x < x_min) x += x_max - x_min;
    const Alien* in_the_way = nullptr;
    for (const Alien* o = a.arena ? a.arena->alien_chain : nullptr; o && !in_the_way; o = o->next)
      if (o != &a && o->alive && o->pos[1] == a.pos[1] && std::fabs(o->pos[0] - x) <= LANE_TOUCH) in_the_way = o;
    if (!in_the_way) break;
    // The gap is wider than LANE_TOUCH, so one shift clears this alien: with it at 50, an x of 45
    // becomes 38. The next pass tests the new place against the whole chain again.
    x = in_the_way->pos[0] - LANE_GAP;
  }
  a.pos[0] = x;
}

i32 alien_pick_heading(Alien& a, f32 y, f32 z) {
  const f32 v = hero_speed_x();
  const f32 aim = heading_of(hero_damp.pos.y - a.pos[1], hero_damp.pos.x + v * 1.6733333f - a.pos[0]) +
                  f32(random_range(500)) * 0.001f - 0.25f;
  const bool near = std::fabs(aim - FIRING_HEADING) <= 3.0f;
  // The faster the hero runs, the likelier the aimed shot: 10 in 70 when he stands still, certain
  // from a speed of 60.
  if (near && random_range(70) < to_int_trunc(std::fabs(v)) + 10) {
    a.heading = aim;
    return 1;
  }
  std::array<f32, HEADINGS_KEPT> kept{};
  i32 count = 0;
  for (const Alien* o = a.arena ? a.arena->alien_chain : nullptr; o && count < HEADINGS_KEPT; o = o->next) {
    if (!o->alive || std::fabs(o->pos[1] - y) > 2.0f || std::fabs(o->pos[2] - z) > 3.0f) continue;
    const f32 h = heading_of(o->pos[1] - a.pos[1], o->pos[0] - a.pos[0]);
    if (std::fabs(h - FIRING_HEADING) <= 3.0f) kept[size_t(count++)] = h;
  }
  if (count == 0) {
    if (near) {
      a.heading = aim;
      return 1;
    }
    a.heading = FIRING_HEADING;
    return random_range(100) > 70 ? 1 : 0;
  }
  a.heading = kept[size_t(count == 1 ? 0 : random_range(count))];
  return 1;
}

void camera_pitch_toward(const Alien& a, i32 mode, f32 value) {
  if (SniperView) return;
  camera_block.pitch_driven = 1;
  f32 bearing = wrap_360(hero_damp.heading - heading_of(a.pos[1] - hero_damp.pos.y, a.pos[0] - hero_damp.pos.x));
  if (bearing > 180.0f) bearing = 360.0f - bearing;
  const f32 top = mode == 0 ? 0.7f * a.bounds_max[2] + 0.3f * a.pos[2] : a.pos[2] + value * a.scale;
  const f32 rest = hero_damp.current_arena ? hero_damp.current_arena->rest_pitch : 0.0f;
  f32 target;
  if (bearing > 90.0f || top < hero_damp.pos.z) {
    target = rest;
  } else {
    const f32 along = vec_distance_xy(hero_damp.pos, vec3_of(a.pos));
    // The further the Alien is off the hero's heading, the less the view tilts: the full angle at
    // 0 degrees, half at 60, a quarter at 90. An elevation of 40 at a bearing of 60 gives -20.
    target = -(120.0f - bearing) / 120.0f * heading_of(top - hero_damp.pos.z, along);
    target = std::min(target, rest);
    if (target < -30.0f) target = -30.0f;
  }
  camera_block.pitch = 0.15f * target + 0.85f * camera_block.pitch;
}
