// The per-frame step of an Alien: drag, then its velocities moved through
// the arena with collision (sideways, then up or down to find a floor),
// bouncing off what it hits, falling out of the world and crossing into
// the next arena. Gravity comes before it.
#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "alien/actors/alien_death.h"
#include "alien/motion/alien_motion.h"
#include "alien/motion/alien_move.h"
#include "alien/special/special_behaviours.h"
#include "level/traverse/arena.h"
#include "level/traverse/arena_switch.h"
#include "level/effects/fan.h"
#include "shell/run/frame_clock.h"
#include "shell/shell_state.h"

namespace {

constexpr f32 SIDE_SLIDE = 0.75f;   // slide factor of the sideways move
constexpr f32 FLOOR_SLIDE = 0.5f;   // ... and of the vertical one
constexpr f32 BOX_LIFT = 0.5f;      // the sweep box floats this far above the feet
constexpr f32 BOUNCE = -1.8f;       // of the velocity along the normal of what is hit
constexpr f32 FALL_OUT_DEPTH = 200.0f;  // below the arena's lowest point the Alien is out of the world
constexpr f32 FALL_SPEED_MAX = 220.0f;
constexpr u32 FAN_MASK_ALIENS = 2;
constexpr u32 BONES_FLIGHT_MASK = 0x45000;  // Bones, deployed, held
constexpr u32 BONES_IN_FLIGHT = 0x1000;     // Bones, neither deployed nor held
constexpr f32 BONES_FAN_DAMPING = 0.1f;

// Takes `amount` off the length of the first `axes` components.
void slow_down(f32 v[3], int axes, f32 amount) {
  f32 length = 0.0f;
  for (int k = 0; k < axes; ++k) length += v[k] * v[k];
  length = std::sqrt(length);
  if (!(length > 0.0f)) return;
  const f32 scale = std::max(0.0f, length - amount) / length;
  for (int k = 0; k < axes; ++k) v[k] *= scale;
}

// v += n (n . v) x BOUNCE; returns the change along the normal's z.
f32 bounce(f32 v[3], const f32 n[3]) {
  const f32 along = (n[0] * v[0] + n[1] * v[1] + n[2] * v[2]) * BOUNCE;
  for (int k = 0; k < 3; ++k) v[k] += n[k] * along;
  return n[2] * along;
}

}  // namespace

void alien_step(Alien* alien) {
  if (!alien) return;
  Alien& a = *alien;
  const f32 ft = main_clock.frame_time;
  a.motion_flags &= u8(~(MFLAG_BLOCKED | MFLAG_ON_FLOOR | MFLAG_TOUCHED_ALIEN));
  const bool falls = a.flags[0] & AF0_GRAVITY;
  slow_down(a.vel, falls ? 2 : 3, a.drag * ft);

  // Half the model's width and half its height above the feet.
  SweepBox box;
  for (int k = 0; k < 2; ++k) {
    box.extents[k] = (a.bounds_max[k] - a.bounds_min[k]) * 0.25f;
    box.centre[k] = (a.bounds_max[k] + a.bounds_min[k]) * 0.5f - a.pos[k];
  }
  const f32 hz = std::fabs(a.bounds_max[2] - a.pos[2]) * 0.5f;
  box.extents[2] = hz;
  box.centre[2] = hz + BOX_LIFT;

  f32 step[3];
  for (int k = 0; k < 3; ++k) step[k] = (a.vel[k] + a.anim_motion[k]) * ft;
  if (a.floor && a.arena) fan_push_on_face(a.arena, step, a.floor);

  const bool bounces = a.flags[3] & AF3_BOUNCES;
  const f32* normal = nullptr;
  if (alien_move_by(a, step[0], step[1], 0.0f, &box, SIDE_SLIDE, &normal)) {
    a.motion_flags |= MFLAG_BLOCKED;
    if (bounces && normal) step[2] += bounce(a.vel, normal) * ft;
  }

  // Down (or up) with the box reaching `height_offset` below the feet.
  const f32 q = a.height_offset;
  box.extents[2] = hz + 0.5f * q;
  box.centre[2] = hz - 0.5f * q;
  normal = nullptr;
  const Face* floor = alien_move_by(a, 0.0f, 0.0f, step[2], &box, FLOOR_SLIDE, &normal);
  if (floor && step[2] > 0.0f) floor = nullptr;  // a ceiling is no floor
  a.floor = floor;
  a.floor_normal = floor ? normal : nullptr;
  if (floor) {
    a.motion_flags |= MFLAG_ON_FLOOR;
    if (!bounces)
      a.vel[2] = 0.0f;
    else if (normal)
      bounce(a.vel, normal);
  }
  for (f32& m : a.anim_motion) m = 0.0f;

  if (a.arena && a.pos[2] < a.arena->bounds[2] - FALL_OUT_DEPTH) {
    alien_fall_out(&a);
    return;
  }
  if ((a.flags[2] & AF2_CHANGES_ARENA) && !a.arena_request && a.arena)
    a.arena_request = arena_crossing(a.arena, a.prev_pos, a.pos);
}

void alien_gravity(Alien* alien) {
  if (!alien || !(alien->flags[0] & AF0_GRAVITY)) return;
  Alien& a = *alien;
  a.vel[2] -= a.gravity * main_clock.frame_time;
  const bool fans_pass = shell.level_number == 1 && (a.flags[0] & AF0_ROLLING);
  if (!fans_pass && a.arena && fan_apply(a.arena, a.pos, a.vel, FAN_MASK_ALIENS)) {
    const i32 kind = a.behaviour.bones.special_kind;
    if ((alien_flags_word(a) & BONES_FLIGHT_MASK) == BONES_IN_FLIGHT && kind != BONES_PLANE && kind != BONES_THUMP) {
      a.vel[0] *= BONES_FAN_DAMPING;
      a.vel[1] *= BONES_FAN_DAMPING;
    }
  }
  a.vel[2] = std::max(a.vel[2], -FALL_SPEED_MAX);
}
