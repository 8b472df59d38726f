/*
 * Moves an Alien through its arena by sweeping a box along the wanted displacement, and launches
 * jumps, steers off neighbours and resets the stuck record. A move is first cut to the limit box,
 * then swept through the Alien's own arena, and through the other shown arena if the first sweep
 * met nothing. The jump only sets heading, velocities and motion mode, leaving `pos` alone.
 */
#include "alien/motion/alien_move.h"

#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "alien/motion/alien_geometry.h"
#include "alien/actors/alien_hits.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "level/traverse/arena.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "render/face_groups.h"
#include "render/overlay.h"
#include "shell/run/frame_clock.h"

namespace {

constexpr u8 MOTION_STUCK = 0x08;
constexpr u8 MOTION_JUMP = 229;
constexpr i32 SWEEP_PASSES = 1;
constexpr u32 MOVE_HIT_KIND = u32(-10);

bool limits_active(const Alien& a) { return a.limit_max[0] - a.limit_min[0] > 0.0f; }

// An x range that is not positive switches the limits off on all three axes. The inner max keeps
// the upper bound from falling below the lower, which std::clamp requires.
void clamp_to_limits(const Alien& a, f32 p[3]) {
  if (!limits_active(a)) return;
  for (int k = 0; k < 3; ++k) p[k] = std::clamp(p[k], a.limit_min[k], std::max(a.limit_min[k], a.limit_max[k]));
}

// With a top 12 above `pos` and a move that has a vertical part, the half height is 6 and the
// centre 6.5, so the box spans 0.5 to 12.5 above `pos`.
SweepBox own_box(const Alien& a, f32 dz) {
  SweepBox b;
  const f32 half_height = (a.bounds_max[2] - a.pos[2]) * 0.5f;
  for (int k = 0; k < 2; ++k) {
    b.extents[k] = (a.bounds_max[k] - a.bounds_min[k]) * 0.5f;
    b.centre[k] = (a.bounds_max[k] + a.bounds_min[k]) * 0.5f - a.pos[k];
  }
  b.extents[2] = std::fabs(half_height);
  b.centre[2] = half_height + (dz == 0.0f ? 0.05f : 0.5f);
  return b;
}

Arena* other_shown_arena(const Alien& a) {
  if (overlay_remaining() != 0) return nullptr;
  Arena* other = a.arena == hero_damp.current_arena ? hero_damp.neighbour_arena : hero_damp.current_arena;
  return other != a.arena ? other : nullptr;
}

}  // namespace

void alien_stuck_clear(Alien& a) {
  a.stuck_count = 0;
  a.stuck_frames = 0;
  for (f32& t : a.stuck_travel) t = 0.0f;
  a.motion_flags &= u8(~MOTION_STUCK);
}

const Face* alien_move_by(Alien& a, f32 dx, f32 dy, f32 dz, const SweepBox* box, f32 slide_factor,
                          const f32** normal_out) {
  if (dx == 0.0f && dy == 0.0f && dz == 0.0f) return nullptr;
  const f32 d[3] = {dx, dy, dz};
  if (!(a.flags[0] & AF0_COLLIDE) || !a.arena) {
    for (int k = 0; k < 3; ++k) a.pos[k] += d[k];
    clamp_to_limits(a, a.pos);
    return nullptr;
  }
  const SweepBox b = box ? *box : own_box(a, dz);
  f32 start[3], end[3];
  for (int k = 0; k < 3; ++k) end[k] = a.pos[k] + d[k];
  clamp_to_limits(a, end);
  // The limits hold for the Alien's position, so the centre offset goes on after the clamp; it
  // cancels out in `reached - start` below.
  for (int k = 0; k < 3; ++k) start[k] = a.pos[k] + b.centre[k], end[k] += b.centre[k];

  Arena* hit_arena = a.arena;
  f32 reached[3];
  const BspNode* node = nullptr;
  const Face* face = collide_sweep(start, end, b.extents, reached, SWEEP_PASSES, a.arena->block, slide_factor, &node,
                                   nullptr);
  if (!face && (a.flags[2] & AF2_CHANGES_ARENA)) {
    if (Arena* other = other_shown_arena(a)) {
      f32 there[3];
      const BspNode* other_node = nullptr;
      if (const Face* f = collide_sweep(start, end, b.extents, there, SWEEP_PASSES, other->block, slide_factor,
                                        &other_node, nullptr)) {
        a.arena_request = other;
        face = f, node = other_node, hit_arena = other;
        for (int k = 0; k < 3; ++k) reached[k] = there[k];
      }
    }
  }
  const f32 origin[3] = {a.pos[0], a.pos[1], a.pos[2]};
  for (int k = 0; k < 3; ++k) a.pos[k] += reached[k] - start[k];
  if (face) {
    model_group_hit(*hit_arena, *face, MOVE_HIT_KIND, 0, reached, origin);
    // Written only on a hit, so a caller's pointer keeps its old value after a free move.
    if (normal_out) *normal_out = node ? &node->a : nullptr;
  }
  return face;
}

void alien_jump_to_target(Alien& a, f32 turn_rate) {
  const f32 dx = a.move_target[0] - a.pos[0], dy = a.move_target[1] - a.pos[1];
  const f32 wanted = dx == 0.0f && dy == 0.0f ? a.heading : heading_of(dy, dx);
  a.heading = turn_toward(wanted, a.heading, turn_rate * main_clock.frame_time);
  if (a.heading != wanted) return;
  const f32 g = a.gravity;
  if (!(g > 0.0f)) return;  // no fall to time a flight by
  const f32 z = a.pos[2], tz = a.move_target[2];
  // Level ends at 0 give an apex of 30; a target 50 higher gives 60, since 10 above the higher end
  // then exceeds 30 above the lower.
  const f32 apex = std::max(std::max(z, tz) + 10.0f, std::min(z, tz) + 30.0f);
  const f32 vz = std::sqrt(2.0f * g * (apex - z));
  // Rise time plus fall time: the root equals the speed gained falling from the apex to the
  // target's height, and dividing by gravity turns both speeds into seconds.
  const f32 t = (vz + std::sqrt(std::max(0.0f, vz * vz + 2.0f * g * (z - tz)))) / g;
  if (!(t > 0.0f)) return;
  a.motion_mode = MOTION_JUMP;
  alien_stuck_clear(a);
  a.behaviour.flight.fly_time = t;
  a.behaviour.flight.behaviour_timer = 0.0f;
  const f32 distance = std::sqrt(dx * dx + dy * dy);
  // Solves distance = speed * t - drag * t * t / 2, so that the flight covers the distance despite
  // the drag.
  const f32 speed = (distance + t * t * a.drag * 0.5f) / t;
  f32 s, c;
  sin_cos(wanted, s, c);
  a.vel[0] = speed * c;
  a.vel[1] = speed * s;
  a.vel[2] = vz;
}

void alien_avoid_neighbours(Alien& a) {
  if (!a.arena) return;
  f32 own[6];
  alien_hit_box(a, own);
  for (const Alien* o = a.arena->alien_chain; o; o = o->next) {
    if (o == &a || !o->alive || o->health == 0 || (o->flags[0] & (AF0_NOT_TARGET | AF0_INERT))) continue;
    f32 box[6];
    alien_hit_box(*o, box);
    if (!boxes_overlap(own, box)) continue;
    const f32 away = wrap_360(heading_of(o->pos[1] - a.pos[1], o->pos[0] - a.pos[0]) + 180.0f);
    a.heading = 0.25f * away + 0.75f * a.heading;
    return;
  }
}
