// The strafing run (motion mode 6): a flyer that swings round to its target,
// speeds up while it points at it and fires a beam down its way.
#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/level_hooks.h"
#include "level/traverse/arena.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "render/overlay.h"
#include "shell/run/frame_clock.h"

namespace {

constexpr f32 TURN_RATE = 180.0f;        // degrees a second
constexpr f32 FIRE_CONE = 30.0f;         // fires while the target lies within this of the heading
constexpr f32 TURN_CONE = 90.0f;         // beyond this a near target is flown past
constexpr f32 NEAR = 30.0f;              // ... near meaning within this in x and in y
constexpr f32 SPEED_UP_CONE = 22.5f;
constexpr f32 SPEED_UP = 0.16666667f * 0.044444444f;
constexpr f32 SPEED_MAX = 2.3333333f;    // units per nominal frame
constexpr f32 SLOW_DOWN = 0.05f;
constexpr f32 SPEED_MIN = 0.33333334f;
constexpr f32 CLIMB_SHARE = 0.25f;       // of the speed, toward the target's height
constexpr f32 BEAM_DOWN = -0.5f;         // the beam's fall along its way
constexpr f32 BEAM_ACROSS = 0.866f;
constexpr f32 BEAM_REACH = 150.0f;
constexpr f32 BEAM_WIDTH_SQ = 3.0f;      // squared x-y distance from the beam that is in it
constexpr f32 BEAM_BELOW_HERO = 0.5f;    // the beam's height is in the hero between these
constexpr f32 BEAM_ABOVE_HERO = 5.0f;
constexpr i32 HIT_BODY = 0, HIT_WALL = 1;

// The other shown arena: the neighbour seen from the current arena, else
// the current one; none while arena data still streams in.
Arena* other_shown_arena(const Alien& a) {
  if (overlay_remaining() != 0) return nullptr;
  Arena* other = a.arena == hero_damp.current_arena ? hero_damp.neighbour_arena : hero_damp.current_arena;
  return other != a.arena ? other : nullptr;
}

void turn(Alien& a, f32 h) {
  const f32 step = TURN_RATE * main_clock.frame_time, e = h - a.heading;
  if (e < -180.0f) {
    a.heading += step;
    if (a.heading >= 360.0f) {
      a.heading -= 360.0f;
      if (a.heading > h) a.heading = h;
    }
  } else if (e < 0.0f) {
    a.heading = std::max(h, a.heading - step);
  } else if (e < 180.0f) {
    a.heading = std::min(h, a.heading + step);
  } else {
    a.heading -= step;
    if (a.heading < 0.0f) {
      a.heading += 360.0f;
      if (a.heading < h) a.heading = h;
    }
  }
}

}  // namespace

void strafe_run(Alien& a, const f32 target[3]) {
  const bool above = target[0] == a.pos[0] && target[1] == a.pos[1];
  const f32 h = above ? a.heading : heading_between(a.pos, target);
  f32 g = std::fabs(a.heading - h);
  // Folded at once: a heading far out of range (one a save could hold) would
  // never come down by steps of 360. Below 2^26 both give the same result.
  if (g >= 360.0f) g = std::fmod(g, 360.0f);
  if (g > 180.0f) g = 360.0f - g;
  f32 s, c;
  sin_cos(a.heading, s, c);
  if (g < FIRE_CONE) {
    const f32 beam[3] = {BEAM_ACROSS * c, BEAM_ACROSS * s, BEAM_DOWN};
    beam_attack(a, beam);
  }
  const f32 ff = frame_factor();
  if (g < TURN_CONE || std::fabs(target[0] - a.pos[0]) > NEAR || std::fabs(target[1] - a.pos[1]) > NEAR) {
    turn(a, h);
    if (g <= SPEED_UP_CONE)
      a.speed = std::min(SPEED_MAX, a.speed + (SPEED_UP_CONE - g) * ff * SPEED_UP);
    else
      a.speed = std::max(SPEED_MIN, a.speed - ff * SLOW_DOWN);
    sin_cos(a.heading, s, c);
  }
  const f32 step = a.speed * ff;
  a.pos[0] += step * c;
  a.pos[1] += step * s;
  const f32 climb = step * CLIMB_SHARE;
  a.pos[2] += std::clamp(target[2] - a.pos[2], -climb, climb);
}

void beam_attack(Alien& a, const f32 dir[3]) {
  const f32 hero[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z};
  const f32 t = dir[0] * (hero[0] - a.pos[0]) + dir[1] * (hero[1] - a.pos[1]) + dir[2] * (hero[2] - a.pos[2]);
  f32 p[3];
  bool in_beam = false;
  if (t > 0.0f && t < BEAM_REACH) {
    for (int k = 0; k < 3; ++k) p[k] = a.pos[k] + t * dir[k];
    const f32 dx = p[0] - hero[0], dy = p[1] - hero[1];
    in_beam = dx * dx + dy * dy < BEAM_WIDTH_SQ && p[2] > hero[2] - BEAM_BELOW_HERO && p[2] < hero[2] + BEAM_ABOVE_HERO;
  }
  if (!in_beam)
    for (int k = 0; k < 3; ++k) p[k] = a.pos[k] + BEAM_REACH * dir[k];
  f32 hit[3];
  Arena* struck = a.arena && ray_query(a.pos, p, a.arena->block, hit) ? a.arena : nullptr;
  if (!struck) {
    Arena* other = other_shown_arena(a);
    if (other && ray_query(a.pos, p, other->block, hit)) struck = other;
  }
  if (struck) return impact_effect(struck, hit, nullptr, 1, HIT_WALL);
  if (!in_beam) return;
  impact_effect(hero_damp.current_arena, p, nullptr, 1, HIT_BODY);
  hero_damage(1, a.pos);
}
