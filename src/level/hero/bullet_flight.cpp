// The flight behaviours of the special-weapon shots, and their follow
// cameras: straight, homing on a target, lobbed under gravity and fans, and
// carried along a script's path.
#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_path.h"
#include "alien/script/command_file.h"
#include "level/traverse/arena.h"
#include "level/effects/blast.h"
#include "level/hero/bullet.h"
#include "level/effects/fan.h"
#include "level/hero/hero.h"
#include "render/model.h"
#include "shell/run/frame_clock.h"

namespace {

constexpr f32 CAM_DIST_MAX = 10.0f;
constexpr f32 HOMING_STRAIGHT_LIFE = 233.0f;  // a homing shot flies straight for its first 7 frames
constexpr f32 TURN_ACCEL = 540.0f;
constexpr f32 TURN_RATE_MAX = 270.0f;
constexpr f32 PITCH_RATE = 120.0f;
constexpr f32 LOBBED_DRAG = 60.0f;
constexpr f32 LOBBED_GRAVITY = 32.0f;
constexpr f32 LOBBED_FALL_MAX = -220.0f;
constexpr u32 LOBBED_FAN_MASK = 4;

// The follow camera backs off and widens as the shot flies.
void camera_recede(Bullet& b, f32 t) {
  // Both values move by frame time, so the pace doesn't depend on the frame rate: from 0, cam_dist
  // reaches its cap of 10 after one second.
  b.cam_dist = std::min(b.cam_dist + 10.0f * t, CAM_DIST_MAX);
  b.cam_zoom = std::max(b.cam_zoom - 0.5f * t, 1.0f);
}

// An angle error brought into -180..180.
f32 fold_error(f32 e) {
  // The truncated quotient counts whole turns, so an error of several turns folds in one step: 270
  // gives trunc(450 / 360) = 1 and becomes -90.
  if (e > 180.0f) e -= 360.0f * std::trunc((e + 180.0f) / 360.0f);
  if (e < -180.0f) e += 360.0f * std::trunc((180.0f - e) / 360.0f);
  return e;
}

// The unit horizontal direction from the hero to the point (its raw offset
// when it has no length).
void from_hero(const f32 p[3], f32 u[2]) {
  u[0] = p[0] - hero_damp.pos.x, u[1] = p[1] - hero_damp.pos.y;
  f32 len = std::sqrt(u[0] * u[0] + u[1] * u[1]);
  if (len == 0.0f) len = 1.0f;
  u[0] /= len, u[1] /= len;
}

const u8* path_of(i32 offset) {
  if (!command_file.image || offset <= 0 || u32(offset) >= command_file.size) return nullptr;
  return command_file.image + offset;
}

}  // namespace

// Positive pitch points down, so the eye goes back along the heading and up: with cam_dist 10 and
// pitch 30 it sits 8.66 behind the shot and 5 above it.
void bullet_eye_update(Bullet& b) {
  f32 sh, ch, sp, cp;
  sin_cos(b.heading, sh, ch);
  sin_cos(b.pitch, sp, cp);
  b.cam_eye[0] = b.pos[0] - b.cam_dist * ch * cp;
  b.cam_eye[1] = b.pos[1] - b.cam_dist * sh * cp;
  b.cam_eye[2] = b.pos[2] + b.cam_dist * sp;
}

void bullet_fly_straight(Bullet& b) {
  const f32 t = main_clock.frame_time;
  f32 sh, ch, sp, cp;
  sin_cos(b.heading, sh, ch);
  sin_cos(b.pitch, sp, cp);
  const f32 step = b.speed * t;
  b.pos[0] += step * ch * cp;
  b.pos[1] += step * sh * cp;
  b.pos[2] -= step * sp;
  camera_recede(b, t);
  bullet_eye_update(b);
}

// Turns the shot towards the point without moving it, and returns the sum of the heading and pitch
// errors as they were before the turn. The turn rate builds up over frames, but drops to zero
// first when the error changes side. At 1/60 s a fresh turn gains 9 degrees a second and moves
// 0.15 degrees.
f32 bullet_steer(Bullet& b, const f32 point[3]) {
  const f32 t = main_clock.frame_time;
  const f32 dx = point[0] - b.pos[0], dy = point[1] - b.pos[1], dz = point[2] - b.pos[2];
  const f32 wanted = dx == 0.0f && dy == 0.0f ? b.heading : heading_of(dy, dx);
  const f32 heading_error = fold_error(wanted - b.heading);
  if (heading_error > 0.0f) {
    if (b.turn_rate < 0.0f) b.turn_rate = 0.0f;
    b.turn_rate += TURN_ACCEL * t;
  } else if (heading_error < 0.0f) {
    if (b.turn_rate > 0.0f) b.turn_rate = 0.0f;
    b.turn_rate -= TURN_ACCEL * t;
  } else {
    b.turn_rate = 0.0f;
  }
  b.turn_rate = std::clamp(b.turn_rate, -TURN_RATE_MAX, TURN_RATE_MAX);
  f32 turn = b.turn_rate * t;
  if (std::fabs(turn) > std::fabs(heading_error)) turn = heading_error;
  b.heading = wrap_360(b.heading + turn);
  // heading_of gives the climb angle while pitch counts downwards, hence 360 minus it: a point 45
  // degrees up gives 315, which folds to -45 against a level pitch.
  const f32 pitch_error = fold_error((360.0f - heading_of(dz, std::sqrt(dx * dx + dy * dy))) - b.pitch);
  const f32 most = PITCH_RATE * t;
  b.pitch += std::clamp(pitch_error, -most, most);
  return std::fabs(pitch_error) + std::fabs(heading_error);
}

void bullet_fly_homing(Bullet& b) {
  if (!b.target || f32(b.life) > HOMING_STRAIGHT_LIFE) {
    bullet_fly_straight(b);
    return;
  }
  const Alien& target = *b.target;
  if (!target.alive) {
    b.target = nullptr;
    bullet_fly_straight(b);
    return;
  }
  // The test on part_index also keeps the shift below 32, past which it is undefined. Once the
  // part is hidden, the aim falls back to the whole alien's box.
  if (b.target_part && b.part_index >= 0 && b.part_index < 32 && ((target.part_hidden >> b.part_index) & 1))
    b.target_part = nullptr;
  const f32* lo = b.target_part ? b.target_part->bounds_min : target.bounds_min;
  const f32* hi = b.target_part ? b.target_part->bounds_max : target.bounds_max;
  const f32 aim[3] = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
  const f32 t = main_clock.frame_time;
  // A shot within 35 degrees in total works up to 250; a worse one slows to 100, which tightens
  // its turn. Braking over that range takes 0.3 s, speeding up 0.75 s.
  const f32 wanted = bullet_steer(b, aim) <= 35.0f ? 250.0f : 100.0f;
  if (b.speed > wanted) b.speed = std::max(b.speed - 500.0f * t, wanted);
  else if (b.speed < wanted) b.speed = std::min(b.speed + 200.0f * t, wanted);
  bullet_fly_straight(b);
}

void bullet_fly_lobbed(Bullet& b) {
  const f32 t = main_clock.frame_time;
  const f32 total = std::fabs(b.vz) + b.speed;
  // Drag is shared out by how much of the motion is horizontal: speed 30 with vz 10 gives r =
  // 0.75, so 45 a second comes off speed and 15 off vz. Vertical drag acts only on the way up.
  const f32 r = total == 0.0f ? 1.0f : b.speed / total;
  b.speed = std::max(b.speed - r * LOBBED_DRAG * t, 0.0f);
  if (b.vz > 0.0f) b.vz = std::max(b.vz - (1.0f - r) * LOBBED_DRAG * t, 0.0f);
  b.vz = std::max(b.vz - LOBBED_GRAVITY * t, LOBBED_FALL_MAX);
  f32 v[3] = {0.0f, 0.0f, b.vz};
  // Only v[2] is taken back from the fan. The current arena's fan also cuts speed to a quarter on
  // each frame it acts; the neighbour is tried only when it doesn't.
  if (hero_damp.current_arena && fan_apply(hero_damp.current_arena, b.pos, v, LOBBED_FAN_MASK)) {
    b.speed *= 0.25f;
    b.vz = v[2];
  } else if (Arena* n = neighbour_for_queries(); n && fan_apply(n, b.pos, v, LOBBED_FAN_MASK)) {
    b.vz = v[2];
  }
  f32 s, c;
  sin_cos(b.heading, s, c);
  b.pos[0] += b.speed * t * c;
  b.pos[1] += b.speed * t * s;
  b.pos[2] += b.vz * t;
  camera_recede(b, t);
  // The camera looks on from the hero's side, dipping as the grenade falls.
  f32 u[2];
  from_hero(b.pos, u);
  b.cam_eye[0] = b.pos[0] - b.cam_dist * u[0];
  b.cam_eye[1] = b.pos[1] - b.cam_dist * u[1];
  b.cam_eye[2] = b.pos[2] - b.cam_dist * (b.vz < 0.0f ? b.vz * 0.005f : 0.0f);
}

// Here part_index is the path's offset in the command file, and speed is the time reached along
// it, not a velocity. life is held at 99 until the end, then set to 0. Without a path, last is -1,
// so life drops to 0 at once and pos stays put.
void bullet_follow_path(Bullet& b) {
  const u8* path = path_of(b.part_index);
  b.speed += frame_factor();
  const f32 last = f32(path ? path_last_time(path) : 0) - 1.0f;
  if (b.speed < last) {
    b.life = 99;
  } else {
    b.speed = last;
    b.life = 0;
  }
  if (path) path_point_at(path, b.speed, b.pos);
  f32 u[2];
  from_hero(b.pos, u);
  b.cam_eye[0] = b.pos[0] - b.cam_dist * u[0];
  b.cam_eye[1] = b.pos[1] - b.cam_dist * u[1];
  b.cam_eye[2] = b.pos[2] + b.cam_dist * 0.25f;
}

// Pairs with bullet_callback_from_code, so a new behaviour needs the same number in both. Code 0
// covers straight flight and whatever isn't listed.
i32 bullet_callback_code(BulletBehaviour behaviour) {
  if (behaviour == bullet_fly_homing) return 1;
  if (behaviour == bullet_fly_lobbed) return 2;
  if (behaviour == bullet_follow_path) return 3;
  return 0;
}

BulletBehaviour bullet_callback_from_code(i32 code) {
  switch (code) {
    case 1: return bullet_fly_homing;
    case 2: return bullet_fly_lobbed;
    case 3: return bullet_follow_path;
    default: return bullet_fly_straight;
  }
}
