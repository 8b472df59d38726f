// The XD vehicles: the hero drives the ridden alien with the turn and
// forward axes, with the ground's grip, the engine's sound and the alien's
// gun on the fire key.
#include <cmath>

#include "alien/alien.h"
#include "alien/motion/alien_geometry.h"
#include "level/traverse/arena.h"
#include "level/traverse/collision.h"
#include "level/effects/fan.h"
#include "level/hero/hero.h"
#include "level/hero/hero_control.h"
#include "level/hero/hero_vertical.h"
#include "level/hero/hero_walk.h"
#include "level/level_samples.h"
#include "level/hero/ride.h"
#include "platform/sound.h"
#include "shell/input/controls.h"
#include "shell/run/frame_clock.h"

namespace {

constexpr u32 FACE_SLIPPERY = 0x04;
constexpr u32 ALIEN_FIRING = 0x01;
constexpr f32 BRAKE_SLOW = 0.0888889f * 0.75f, BRAKE_FAST = 0.1777778f, BRAKE_LIMIT = 0.6666667f;
constexpr f32 TURN_BRAKE_SLOW = 0.4125f, TURN_BRAKE_FAST = 1.6f, TURN_BRAKE_LIMIT = 4.0f;
constexpr i32 ENGINE_VOLUME = 8192;
constexpr f32 XD_ANIM_SPEED = 30.0f;
constexpr f32 XD_SLIDE = 0.75f;
constexpr f32 AIR_START_VZ = -16.0f;
constexpr i32 ALERT_FRAMES = 10;
constexpr f32 HERO_TURN_RATE = 360.0f;  // degrees per second

struct Grip {
  f32 accel, brake;
};

// The ground's grip as on foot: slippery faces take half the push and a
// tenth of the braking, the air three quarters of both.
Grip ground_grip(const Face* floor) {
  if (!floor) return {0.75f, 0.75f};
  if (floor->flags & FACE_SLIPPERY) return {0.5f, 0.1f};
  return {1.0f, 1.0f};
}

// The engine runs while either axis drives the vehicle.
void engine_sound(bool driven) {
  SndSample* engine = level_samples.dummy;
  if (!driven) {
    SndStopSample(engine);
    return;
  }
  if (!engine || SndFindPlaying(engine)) return;
  if (SndChannel* channel = SndPlaySingle(engine, 0)) SndSetVolume(channel, ENGINE_VOLUME);
}

// Airborne time: it starts once the vehicle falls fast, ends on landing.
void air_time() {
  HeroDamp& d = hero_damp;
  if (d.air_value == 0.0f) {
    if (d.vz < AIR_START_VZ) d.air_value = 1.0f;
  } else if (d.vz > 0.0f || (d.vz == 0.0f && (d.ground_flags & GROUND_ON))) {
    d.air_value = 0.0f;
  } else {
    d.air_value += main_clock.smoothed;
  }
}

}  // namespace

void hero_ride_xd() {
  HeroDamp& d = hero_damp;
  const ControlRecord& c = control_record;
  Alien& xd = *d.control_alien;
  const f32 factor = main_clock.smoothed;
  const Grip grip = ground_grip(d.floor_face);
  f32 sine, cosine;
  sin_cos(d.ride_heading, sine, cosine);

  const f32 turn_axis = c.turn_c, forward_axis = c.advance_c;
  if (turn_axis != 0.0f && d.turn_lock == 0) speed_accel(&d.speed_turn, turn_axis, c.turn_d);
  if (d.turn_lock > 2) d.turn_lock = 0;
  else if (d.turn_lock == 1 && !(turn_axis < 0.0f)) d.turn_lock = 0;
  else if (d.turn_lock == 2 && !(turn_axis > 0.0f)) d.turn_lock = 0;
  if (forward_axis != 0.0f) {
    d.moved = 1;
    speed_accel(&d.speed_fwd, forward_axis * grip.accel, c.advance_d);
  }
  engine_sound(turn_axis != 0.0f || forward_axis != 0.0f);

  if (forward_axis == 0.0f) speed_brake(&d.speed_fwd, BRAKE_SLOW * grip.brake, BRAKE_FAST * grip.brake, BRAKE_LIMIT);
  if (turn_axis == 0.0f) speed_brake(&d.speed_turn, TURN_BRAKE_SLOW, TURN_BRAKE_FAST, TURN_BRAKE_LIMIT);
  xd.anim_speed = (d.speed_fwd != 0.0f || d.speed_turn != 0.0f) ? XD_ANIM_SPEED : 0.0f;

  f32 step[3] = {0.0f, 0.0f, 0.0f};
  if (d.floor_face && d.current_arena) fan_push_on_face(d.current_arena, step, d.floor_face);
  step[0] += d.speed_fwd * factor * cosine;
  step[1] += d.speed_fwd * factor * sine;
  d.ride_heading = heading_wrap(d.ride_heading - d.speed_turn * factor);
  hero_move(step[0], step[1], step[2], XD_SLIDE);

  air_time();
  hero_gravity();
  hero_look();

  const u32 flags = alien_flags_word(xd);
  if (c.fire) {
    alien_set_flags_word(xd, flags | ALIEN_FIRING);
    SndPlaySingle(level_samples.alert, 0);
    d.alert_timer = ALERT_FRAMES;
  } else {
    alien_set_flags_word(xd, flags & ~ALIEN_FIRING);
    d.alert_timer = 0;
  }

  xd.heading = d.ride_heading;
  xd.pos[0] = d.pos.x, xd.pos[1] = d.pos.y, xd.pos[2] = d.pos.z;
  hero_request.req_state = 0;
  hero_request.req_prio = 0;
  d.heading = turn_toward(d.ride_heading, d.heading, HERO_TURN_RATE * main_clock.frame_time);
}
