// The hero's control in the sniper view: he stands (a side-step at most),
// the view turns and tilts with the aim axes or the mouse, finer the further
// the scope is zoomed in, the zoom axis zooms, and the fire key launches the
// selected special weapon. The sniper key, a fan blowing on the floor or
// leaving the ground ends the view.
#include <algorithm>
#include <cstdio>

#include "alien/alien.h"
#include "level/traverse/arena.h"
#include "level/hero/bullet.h"
#include "level/traverse/camera.h"
#include "level/traverse/developer_text.h"
#include "level/effects/fan.h"
#include "level/hero/hero.h"
#include "level/hero/hero_control.h"
#include "level/hero/hero_vertical.h"
#include "level/hero/hero_walk.h"
#include "level/level_samples.h"
#include "level/hero/sniper.h"
#include "platform/display.h"
#include "platform/sound.h"
#include "render/palette_fx.h"
#include "shell/files/config_record.h"
#include "shell/input/controls.h"
#include "shell/run/frame_clock.h"
#include "shell/input/pointer.h"

namespace {

constexpr u32 FACE_SLIPPERY = 0x04;
constexpr f32 SIDE_LIMIT = 0.25f;
constexpr f32 SIDE_BRAKE_SLOW = 0.0888889f, SIDE_BRAKE_FAST = 0.1777778f, SIDE_BRAKE_LIMIT = 0.6666667f;
constexpr f32 AIM_BRAKE_SLOW = 1.0666667f, AIM_BRAKE_FAST = 1.6f, AIM_BRAKE_LIMIT = 4.0f;
constexpr f32 MOVE_SLIDE = 0.75f;
constexpr f32 LEAVE_FALL_SPEED = -30.0f;
constexpr f32 PITCH_LIMIT = 50.0f;
constexpr f32 AIM_SCALE = 0.4166667f;  // the aim at zoom 2.4 moves as it would unzoomed
constexpr f32 MOUSE_SCALE = 0.12f;
constexpr f32 CAMERA_ZOOM = 2.4f;
constexpr f32 CAM_DIST = 8.0f, CAM_HEIGHT = 4.5f;
constexpr i32 SPRITE_DY = -101;
constexpr int FADE_STEPS = 8;
constexpr i32 SHOT_GAP = 4;
constexpr f32 ZOOM_MAX = 1.0f, ZOOM_FLOOR = 0.25f;
constexpr f32 TARGET_MIN_SIZE = 10.0f, TARGET_SIZE_FACTOR = 1.5f;
constexpr f32 ZOOM_DECAY = 0.015f;

struct Grip {
  f32 accel, brake;
};

// The ground's grip as the on-foot mode has it.
Grip ground_grip(const Face* floor) {
  if (!floor) return {0.75f, 0.75f};
  if (floor->flags & FACE_SLIPPERY) return {0.5f, 0.1f};
  return {1.0f, 1.0f};
}

f32 pitch_limited(f32 p) { return std::clamp(p, -PITCH_LIMIT, PITCH_LIMIT); }

void side_step() {
  HeroDamp& d = hero_damp;
  const ControlRecord& c = control_record;
  const Grip grip = ground_grip(d.floor_face);
  if (c.strafe_a != 0.0f)
    speed_accel(&d.speed_turn, c.strafe_a * grip.accel, c.strafe_b * SIDE_LIMIT);
  else
    speed_brake(&d.speed_turn, SIDE_BRAKE_SLOW * grip.brake, SIDE_BRAKE_FAST * grip.brake, SIDE_BRAKE_LIMIT);
  if (d.speed_turn == 0.0f) return;
  f32 sine, cosine;
  sin_cos(d.heading, sine, cosine);
  const f32 factor = main_clock.smoothed;
  hero_move(d.speed_turn * sine * factor, -d.speed_turn * cosine * factor, 0.0f, MOVE_SLIDE);
}

bool left_the_ground() {
  const HeroDamp& d = hero_damp;
  return d.physics_on && !(d.ground_flags & GROUND_ON) && (d.vz < LEAVE_FALL_SPEED || d.vz > 0.0f);
}

void aim() {
  HeroDamp& d = hero_damp;
  const ControlRecord& c = control_record;
  const bool side_idle = c.strafe_a == 0.0f;
  const bool turning = side_idle && c.steer_a != 0.0f;
  const bool tilting = c.pitch_a != 0.0f;
  const f32 fine = main_clock.smoothed * camera_block.zoom * AIM_SCALE;
  if (turning) speed_accel_now(&d.speed_side, c.steer_a, c.steer_b);
  if (tilting) speed_accel_now(&d.speed_fwd, c.pitch_a, c.pitch_b);
  if (!turning && !tilting && config.MouseOn && side_idle) {
    const f32 dy = f32(pointer_state.dy) * MOUSE_SCALE * (config.MouseYReversed ? -1.0f : 1.0f);
    camera_block.pitch = pitch_limited(camera_block.pitch + dy * fine);
    // Moving the mouse right turns the view right, as the aim axis does.
    d.heading = heading_wrap(d.heading - f32(pointer_state.dx) * MOUSE_SCALE * fine);
  }
  if (!turning) speed_brake(&d.speed_side, AIM_BRAKE_SLOW, AIM_BRAKE_FAST, AIM_BRAKE_LIMIT);
  if (!tilting) speed_brake(&d.speed_fwd, AIM_BRAKE_SLOW, AIM_BRAKE_FAST, AIM_BRAKE_LIMIT);
  camera_block.pitch = pitch_limited(camera_block.pitch + d.speed_fwd * fine);
  d.heading = heading_wrap(d.heading - d.speed_side * fine);
}

void leave_view() {
  HeroDamp& d = hero_damp;
  SniperView = 0;
  hero_request.req_state = DAMP_SNIPER_OUT;
  hero_request.req_prio = PRIO_KNOCKED;
  if (!d.fade_in_pending) {
    fade_current_to_black(FADE_STEPS);
    d.fade_in_pending = 1;
  }
  display_clear();
  if (d.current_arena) camera_block.pitch = d.current_arena->rest_pitch;
  d.look_pitch = 0.0f;
  camera_follow.sniper_projector = 0;
  camera_block.zoom = CAMERA_ZOOM;
  SndStopSample(level_samples.breath);
  SndPlaySingle(level_samples.sniper_off, 1);
  d.cam_dist = CAM_DIST;
  d.cam_height = CAM_HEIGHT;
  d.sprite_dy = SPRITE_DY;
  d.speed_fwd = d.speed_side = d.speed_turn = d.speed_pitch = 0.0f;
  SndSetMode1();
  SndStopSample(level_samples.zoom);
}

// The closest the scope may zoom in: a quarter, or closer on an aimed alien
// that is small or far away.
f32 zoom_floor() {
  HeroDamp& d = hero_damp;
  const Alien* a = d.aim_alien;
  if (!d.aim_found || !a) return ZOOM_FLOOR;
  const f32 size = std::max(a->bounds_max[2] - a->bounds_min[2], TARGET_MIN_SIZE);
  const f32 distance = vec_distance(d.pos, Vec3{a->pos[0], a->pos[1], a->pos[2]});
  // An alien at the hero's own position gives no measure of distance.
  if (!(distance > 0.0f)) return ZOOM_FLOOR;
  d.aim_dist = size * TARGET_SIZE_FACTOR / distance;
  return std::min(d.aim_dist * ZOOM_FLOOR, ZOOM_FLOOR);
}

}  // namespace

void sniper_control() {
  HeroDamp& d = hero_damp;
  const ControlRecord& c = control_record;
  d.gun_on = 0;
  hero_gravity();
  side_step();
  if (left_the_ground()) {
    std::snprintf(developer_text.data(), developer_text.size(), "Vel: %6.2f", double(d.vz));
    hero_reset();
    return;
  }
  aim();
  if (d.sniper_state != SNIPER_OFF) {
    if (c.sniper || fan_on_face(d.current_arena, d.floor_face)) {
      leave_view();
    } else if (c.fire && d.shot_frames > SHOT_GAP && hero_play.weapon_cooldown == 0.0f) {
      bullet_fire();
    }
  }
  sniper_zoom();
}

void sniper_zoom() {
  HeroDamp& d = hero_damp;
  if (!SniperView || d.sniper_state == SNIPER_OFF) return;
  const ControlRecord& c = control_record;
  const f32 floor = zoom_floor();
  if (c.zoom_a != 0.0f) speed_accel(&d.speed_pitch, c.zoom_a, c.zoom_b);
  else speed_decay(&d.speed_pitch, ZOOM_DECAY);
  const f32 speed = d.speed_pitch;
  f32& zoom = camera_block.zoom;
  SndSample* sound = level_samples.zoom;
  if (speed > 0.0f) {
    if (zoom < ZOOM_MAX) {
      zoom *= 1.0f + speed;
      SndPlaySingle(sound, 0);
    } else {
      SndStopSample(sound);
    }
  } else if (speed < 0.0f) {
    if (zoom > floor) {
      zoom = std::max(zoom * (1.0f / (1.0f - speed)), floor);
      SndPlaySingle(sound, 0);
    } else {
      SndStopSample(sound);
    }
  } else {
    SndStopSample(sound);
  }
  zoom = std::min(zoom, ZOOM_MAX);
}
