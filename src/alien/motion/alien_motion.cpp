// The per-frame motion of an Alien: its motion mode turned into a steering
// velocity (`anim_motion`) or a direct move, before gravity and the step.
#include <algorithm>
#include <bit>
#include <cmath>

#include "alien/alien.h"
#include "alien/actors/alien_death.h"
#include "alien/motion/alien_geometry.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/motion/alien_move.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/arena.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "level/level_samples.h"
#include "platform/sound.h"
#include "shell/run/frame_clock.h"

namespace {

constexpr f32 TURN_RATE = 180.0f;       // degrees a second
constexpr f32 STRAFE_AIM_LIFT = 8.0f;   // the strafing run aims this high above its target
constexpr u32 ALERT_EVERY = 31;         // the alert sounds when these bits of the level frame count are clear
constexpr u32 ALERT_SOUND_FLAGS = 0x1000E;
constexpr f32 ALERT_REACH = 50.0f;
constexpr i32 ALERT_TIMER = 10;
constexpr f32 SHOT_HERO_MARGIN = 1.0f;  // the hero's box is this much wider for shots, in x and y
constexpr f32 STUCK_TURN = 3.0f;        // a heading that changed less than this is stuck
constexpr u8 STUCK_DETOURS = 2;         // stuck events answered by a detour search
constexpr f32 THRUST_PUSH = 1.0f;       // a thrust above this that moves less than THRUST_TRAVEL is stuck
constexpr f32 THRUST_TRAVEL = 0.2f;

void end_mode(Alien& a) { a.motion_mode = MMODE_NONE; }

f32 abs_sum(const f32 v[3]) { return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]); }

// Where the scripts aim: the hero, unless the decoy or the tracked alien
// draws them (an Alien of role 2 always aims at the hero).
void script_target(const Alien& a, f32 out[3]) {
  out[0] = hero_damp.pos.x, out[1] = hero_damp.pos.y, out[2] = hero_damp.pos.z;
  if (a.role == 2) return;
  const Alien* other = hero_damp.special_alien_1 ? hero_damp.special_alien_1 : alien_pool.tracked_alien;
  if (other) std::copy(other->pos, other->pos + 3, out);
}

// Mode 1: a place beside the leader, at the offset held in `move_goal`
// turned by the leader's heading.
void formation(Alien& a) {
  const Alien* leader = a.follow;
  if (!leader) return end_mode(a);
  f32 s, c;
  sin_cos(leader->heading, s, c);
  const f32* o = a.move_goal;
  a.move_target[0] = leader->pos[0] + o[0] * s - o[1] * c;
  a.move_target[1] = leader->pos[1] - o[1] * s - o[0] * c;
  a.move_target[2] = leader->pos[2] + o[2];
  const f32 d[3] = {a.move_target[0] - a.pos[0], a.move_target[1] - a.pos[1], a.move_target[2] - a.pos[2]};
  const f32 reach = a.top_speed * main_clock.frame_time;
  if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] >= reach * reach) {
    face_point(a, a.move_target);
    sin_cos(a.heading, s, c);
    a.anim_motion[0] += a.top_speed * c;
    a.anim_motion[1] += a.top_speed * s;
    const f32 ff = frame_factor(), tz = a.move_target[2];
    if (a.pos[2] <= tz - ff)
      a.anim_motion[2] += ff;
    else if (tz + ff <= a.pos[2])
      a.anim_motion[2] -= ff;
    else
      a.anim_motion[2] = tz - a.pos[2];
    return;
  }
  std::copy(a.move_target, a.move_target + 3, a.pos);
  // Turn the short way round to the leader's heading, stopping at it (a
  // leader's heading wrapping through 0 is a small turn, not a spin).
  a.heading = turn_toward(leader->heading, a.heading, TURN_RATE * main_clock.frame_time);
}

// Mode 15: the alert, while the Alien is in the hero's arena.
void alert(Alien& a) {
  if (a.arena != hero_damp.current_arena) return;
  if ((hero_damp.frame_count & ALERT_EVERY) == 0)
    SndPlayAt(nullptr, level_samples.alert, ALERT_SOUND_FLAGS, a.pos, a.pos, nullptr, 32767, 1.0f,
              std::bit_cast<i32>(ALERT_REACH));
  hero_damp.alert_timer = ALERT_TIMER;
}

// A live member of the chain hanging from `leader`, by its place.
Alien* chain_member(const Alien& a, const Alien* leader, u16 id) {
  for (Alien* m = a.arena ? a.arena->alien_chain : nullptr; m; m = m->next)
    if (m->alive && m->follow == leader && m->id == id) return m;
  return nullptr;
}

// A reference point turned by an Alien's orientation (no translation).
void turned_ref(const Alien& a, int ref, f32 out[3]) {
  const f32 zero[3] = {0.0f, 0.0f, 0.0f};
  const f32* p = a.type ? a.type->ref_points[ref] : zero;
  Matrix34 m;
  matrix_from_angles(a.roll, 0.0f, a.heading, a.scale, 0.0f, 0.0f, 0.0f, m);
  rotate_point34(m, p, out);
}

// Mode 30: linked bodies hanging one from the next, from the leader down.
// A member whose places below it are not all filled leaves the chain; the
// member at place 0 arranges the whole chain.
void chain(Alien& a) {
  Alien* leader = a.follow;
  bool broken = !leader || !leader->alive;
  for (u16 k = 0; !broken && k < a.id; ++k) broken = !chain_member(a, leader, k);
  if (broken) {
    a.follow = nullptr;
    return end_mode(a);
  }
  if (a.id != 0) return;
  const Alien* prev = leader;
  int prev_ref = 0;
  for (u16 k = 0; k < ALIEN_POOL_SIZE; ++k) {
    Alien* m = chain_member(a, leader, k);
    if (!m) break;
    m->heading = wrap_360(leader->heading + 90.0f * f32(k));
    m->prev_heading = m->heading;
    f32 above[3], own[3];
    turned_ref(*prev, prev_ref, above);
    turned_ref(*m, 0, own);
    for (int i = 0; i < 3; ++i) m->pos[i] = prev->pos[i] + above[i] - own[i];
    prev = m;
    prev_ref = 1;
  }
}

// Mode 61: straight flight; the shot dies when its time is up or it meets
// a face, and marks a touch of the hero's box.
void shot(Alien& a) {
  const f32 old[3] = {a.pos[0], a.pos[1], a.pos[2]};
  f32 sh, ch, sp, cp;
  sin_cos(a.heading, sh, ch);
  sin_cos(a.pitch, sp, cp);
  const f32 reach = a.speed * main_clock.frame_time;
  a.pos[0] += reach * ch * cp;
  a.pos[1] += reach * sh * cp;
  a.pos[2] += reach * sp;
  FlightBehaviour& f = a.behaviour.flight;
  f.fly_time -= main_clock.frame_time;
  if (f.fly_time <= 0.0f) return alien_kill_facing_hero(&a);
  f32 hit[3];
  if (a.arena && ray_query(a.pos, old, a.arena->block, hit)) {
    std::copy(hit, hit + 3, a.pos);
    return alien_kill_facing_hero(&a);
  }
  f32 box[6];
  std::copy(hero_damp.box, hero_damp.box + 6, box);
  for (int k = 0; k < 2; ++k) box[k] -= SHOT_HERO_MARGIN, box[3 + k] += SHOT_HERO_MARGIN;
  if (segment_box_hit(a.pos, old, box, hit, nullptr)) {
    a.motion_flags |= MFLAG_TOUCHED_HERO;
    std::copy(hit, hit + 3, a.pos);
  } else {
    a.motion_flags &= u8(~MFLAG_TOUCHED_HERO);
  }
}

// Mode 74: carried by `attach_to`, one reference point on another.
void ride(Alien& a) {
  const Alien* carrier = a.attach_to;
  if (!carrier || !carrier->alive || carrier->health == 0 || a.attach_ref >= ALIEN_REF_POINTS ||
      a.attach_other_ref >= ALIEN_REF_POINTS)
    return end_mode(a);
  for (int k = 0; k < 3; ++k) a.pos[k] += carrier->ref_world[a.attach_other_ref][k] - a.ref_world[a.attach_ref][k];
  a.heading = carrier->heading;
  a.pitch = carrier->pitch;
}

// Mode 88: thrust along the heading (and pitch, when flying).
void thrust(Alien& a) {
  const f32 aimed = a.thrust_on ? a.top_speed : 0.0f;
  speed_approach(a, aimed);
  f32 sh, ch;
  sin_cos(a.heading, sh, ch);
  if (a.flags[0] & AF0_GRAVITY) {
    a.anim_motion[0] += a.speed * ch;
    a.anim_motion[1] += a.speed * sh;
  } else {
    f32 sp, cp;
    sin_cos(a.pitch, sp, cp);
    a.anim_motion[0] += a.speed * ch * cp;
    a.anim_motion[1] += a.speed * sh * cp;
    a.anim_motion[2] += a.speed * sp;
  }
  if (!a.thrust_on && a.speed == aimed) return end_mode(a);
  const f32 travel[3] = {a.pos[0] - a.prev_pos[0], a.pos[1] - a.prev_pos[1], a.pos[2] - a.prev_pos[2]};
  if (abs_sum(a.anim_motion) > THRUST_PUSH && abs_sum(travel) < THRUST_TRAVEL)
    a.stuck_count = u8(std::min(255, a.stuck_count + 1));
  else
    a.stuck_count = 0;
}

// Mode 229: the jump lands once half its flight time has passed on a floor.
void settle(Alien& a) {
  FlightBehaviour& f = a.behaviour.flight;
  f.behaviour_timer += main_clock.frame_time;
  if (f.behaviour_timer >= f.fly_time * 0.5f && a.floor) {
    end_mode(a);
    for (f32& v : a.vel) v = 0.0f;
  }
}

// Modes 43, 78, 197 and 221: steering toward the goal, and what a stuck
// event does to each (a patrol is handled as a move to a point).
void steer(Alien& a) {
  const f32 before = a.heading;
  if (a.flags[0] & AF0_GRAVITY)
    steer_ground(a);
  else
    steer_fly(a);
  if (a.motion_mode == MMODE_NONE || !(a.motion_flags & MFLAG_STUCK)) return;
  if (std::fabs(a.heading - before) >= STUCK_TURN) return;
  a.stuck_count = u8(std::min(255, a.stuck_count + 1));
  if (a.motion_mode == MMODE_ROAM) {
    end_mode(a);
    a.speed = 0.0f;
  } else if (a.stuck_count <= STUCK_DETOURS) {
    detour_when_stuck(a);
    a.stuck_count = u8(std::min(255, a.stuck_count + 1));
  } else if (a.motion_mode == MMODE_CRAWL) {
    const f32 most = a.speed * main_clock.frame_time;
    for (int k = 0; k < 3; ++k) a.pos[k] += std::clamp(a.move_goal[k] - a.pos[k], -most, most);
  } else {
    end_mode(a);
    a.speed = 0.0f;
  }
}

}  // namespace

void alien_motion(Alien* alien) {
  if (!alien) return;
  Alien& a = *alien;
  if (!a.follow && a.state > 0) a.state = u16(std::max(0, i32(a.state) - main_clock.steps));
  switch (a.motion_mode) {
    case MMODE_FORMATION: return formation(a);
    case MMODE_STRAFE: {
      f32 target[3];
      script_target(a, target);
      target[2] += STRAFE_AIM_LIFT;
      return strafe_run(a, target);
    }
    case MMODE_ALERT: return alert(a);
    case MMODE_CHAIN: return chain(a);
    case MMODE_GOTO:
    case MMODE_CRAWL:
    case MMODE_ROAM:
    case MMODE_PATROL: return steer(a);
    case MMODE_SHOT: return shot(a);
    case MMODE_RIDE: return ride(a);
    case MMODE_THRUST: return thrust(a);
    case MMODE_SETTLE: return settle(a);
    default: return;
  }
}
