/*
 * Answers whether the hero and an Alien or point can see each other, and what arena face lies
 * ahead of or below an Alien. The sight tests reject by distance first, then by view cone where
 * there is one, and cast rays last. Sight rays go through the hero's arenas, while the probes look
 * only in the Alien's own arena.
 */
#include "alien/motion/alien_sight.h"

#include "alien/alien.h"
#include "alien/motion/alien_geometry.h"
#include "alien/alien_maths.h"
#include "level/traverse/arena.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "render/overlay.h"

namespace {

constexpr f32 HERO_EYE = 5.0f;

// A missing arena yields no node, so it counts as nothing in the way.
const BspNode* ray_in(const Arena* arena, const f32 a[3], const f32 b[3]) {
  if (!arena) return nullptr;
  f32 hit[3];
  return ray_query(a, b, arena->block, hit);
}

void hero_point(f32 raise, f32 out[3]) {
  out[0] = hero_damp.pos.x, out[1] = hero_damp.pos.y, out[2] = hero_damp.pos.z + raise;
}

// The allowed bearing of a view cone at a distance: 90 degrees next to the
// eye, `width` at the cone's reach.
f32 cone_half_angle(f32 width, f32 reach, f32 distance) {
  // With a width of 30 and a reach of 100, a hero at distance 50 may be up to 60 degrees off the
  // heading.
  return reach > 0.0f ? (width - 90.0f) / reach * distance + 90.0f : 90.0f;
}

// Expects a bearing wrapped to one turn: an allowed 60 accepts 0 to 60 on one side and 300 to 360
// on the other.
bool within_cone(f32 bearing, f32 allowed) { return bearing <= allowed || bearing >= 360.0f - allowed; }

}  // namespace

i32 sight_clear(const f32 a[3], const f32 b[3]) {
  if (ray_in(hero_damp.current_arena, a, b)) return 0;
  if (hero_damp.neighbour_arena && !overlay_remaining() != 0 && ray_in(hero_damp.neighbour_arena, a, b)) return 0;
  return 1;
}

const BspNode* alien_probe_ahead(const Alien& alien, f32 angle, f32 distance) {
  f32 from[3] = {alien.pos[0], alien.pos[1], alien.pos[2]};
  if (alien.flags[0] & AF0_GRAVITY) from[2] += 4.0f;
  f32 s, c;
  sin_cos(alien.heading + angle, s, c);
  const f32 to[3] = {from[0] + c * distance, from[1] + s * distance, from[2]};
  return ray_in(alien.arena, from, to);
}

const BspNode* alien_probe_down(const Alien& alien, f32 side, f32 forward, f32 depth) {
  const f32 offset[3] = {side, forward, 0.0f};
  f32 from[3];
  alien_offset_point(alien, offset, from);
  from[2] += 3.0f;
  // The raise of 3 cancels out, so a non-zero depth is a signed height relative to the offset
  // point: -10 ends the probe 10 below it, and 0 ends it 3 below.
  const f32 to[3] = {from[0], from[1], from[2] - (depth != 0.0f ? 3.0f - depth : 6.0f)};
  if (!alien.arena) return nullptr;
  f32 hit[3];
  return ray_query_point(from, to, alien.arena->block, hit);
}

i32 point_sees_hero(const f32 point[3], f32 range) {
  if (vec_distance(hero_damp.pos, vec3_of(point)) > range) return 0;
  f32 eye[3];
  hero_point(HERO_EYE, eye);
  return sight_clear(eye, point);
}

i32 alien_faces_hero(const Alien& alien, f32 range, f32 width) {
  const f32 d = vec_distance(hero_damp.pos, vec3_of(alien.pos));
  // Written as a negated comparison so that a distance that is not a number is also refused.
  if (!(d <= range)) return 0;
  const f32 bearing =
      wrap_360(heading_of(hero_damp.pos.y - alien.pos[1], hero_damp.pos.x - alien.pos[0]) - alien.heading);
  if (!within_cone(bearing, cone_half_angle(width, range, d))) return 0;
  const f32 from[3] = {alien.pos[0], alien.pos[1], alien.pos[2] + 10.0f - alien.height_offset};
  f32 eye[3];
  hero_point(HERO_EYE, eye);
  return sight_clear(from, eye);
}

i32 hero_faces_alien(const Alien& alien, f32 near, f32 far, f32 width) {
  const f32 d = vec_distance(hero_damp.pos, vec3_of(alien.pos));
  if (!(d >= near && d <= far)) return 0;
  const f32 bearing =
      wrap_360(heading_of(alien.pos[1] - hero_damp.pos.y, alien.pos[0] - hero_damp.pos.x) - hero_damp.heading);
  // The cone is scaled by `far` alone; `near` only cuts off close Aliens and does not shift where
  // the narrowing starts.
  if (!within_cone(bearing, cone_half_angle(width, far, d))) return 0;
  f32 eye[3];
  hero_point(HERO_EYE, eye);
  const f32 to[3] = {alien.pos[0], alien.pos[1], alien.pos[2] + 2.0f};
  return sight_clear(eye, to);
}
