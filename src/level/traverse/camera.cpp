// The camera of level play: the follow camera behind the hero, the view at
// his eye, the stereo eye passes and the spare copy of the record.
//
// The camera matrix takes a world point into view space: row 0 gives the
// screen-right coordinate, row 1 the screen-down one (both scaled by the
// projection factors) and row 2 the depth in front of the eye.
#include <algorithm>
#include <cmath>

#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "level/traverse/traverse.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/input/typed_codes.h"
#include "shell/vec_maths.h"

CameraBlock camera_block{};
CameraFollow camera_follow{};

namespace {

constexpr f32 VIEW_WIDTH = 600.0f;
constexpr f32 VIEW_HEIGHT = 360.0f;
constexpr f32 SNIPER_WIDTH = 384.0f;
constexpr f32 SNIPER_HEIGHT = 280.0f;
constexpr f32 REST_EASE = 0.15f;
constexpr f32 TILT_KEEP = 0.97f;
constexpr f32 TILT_TAKE = 0.03f;
constexpr f32 TILT_STEP = 0.02f;
constexpr f32 TILT_LIMIT = 0.5f;
constexpr f32 TILT_PITCH = 40.0f;
constexpr f32 LOOK_FACTOR = 0.6667f;
constexpr f32 LOOK_LIMIT = 40.0f;
constexpr f32 LOOK_DECAY = 40.0f;
constexpr f32 PITCH_LOW = -60.0f;
constexpr f32 PITCH_HIGH = 90.0f;
constexpr f32 RISE_FACTOR = 5.0f;
constexpr f32 STEEP_PITCH = -20.0f;
constexpr f32 SHAKE_EYE = 0.2f;
constexpr f32 EYE_STEP = 0.25f;
constexpr f32 AIM_DROP = 2.3f;  // the head to the chest: where a near eye looks

f32 sq(f32 v) { return v * v; }

f32 dot3(const f32 a[3], const f32 b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross3(const f32 a[3], const f32 b[3], f32 out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Row i of a 3 x 4 matrix: factor x axis, translation -factor x (axis . eye).
void set_row(f32 m[12], int i, const f32 axis[3], f32 factor, const f32 eye[3]) {
  for (int k = 0; k < 3; ++k) m[4 * i + k] = factor * axis[k];
  m[4 * i + 3] = -factor * dot3(axis, eye);
}

f32 toward(f32 value, f32 goal, f32 step) {
  if (value < goal) return std::min(value + step, goal);
  return std::max(value - step, goal);
}

}  // namespace

void camera_save() { camera_follow.spare = camera_block; }
void camera_restore() { camera_block = camera_follow.spare; }

void camera_projection_factors(f32 z_factor) {
  CameraBlock& c = camera_block;
  const bool sniper = camera_follow.sniper_projector;
  const f32 aspect = sniper ? SNIPER_HEIGHT * (1.0f / SNIPER_WIDTH) : VIEW_HEIGHT * (1.0f / VIEW_WIDTH);
  c.projection_factor[0] = 1.0f / (c.zoom * 0.5f);
  c.projection_factor[1] = 1.0f / (c.zoom * aspect * 0.5f);
  c.projection_factor[2] = z_factor;
}

void view_setup() {
  CameraBlock& c = camera_block;
  camera_projection_factors(1.0f);
  f32 s, co;
  sin_cos(hero_damp.heading, s, co);
  const f32 f = c.projection_factor[0], g = c.projection_factor[1], zf = c.projection_factor[2];
  const f32 x = hero_damp.pos.x, y = hero_damp.pos.y, eye_z = hero_damp.pos.z + EYE_HEIGHT;
  const f32 rows[3][4] = {{s, -co, 0.0f, -(x * s - y * co)},
                          {-co, -s, 0.0f, -(-y * s - x * co)},
                          {0.0f, 0.0f, -1.0f, eye_z}};
  const f32 scale[3] = {f, g, zf};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) {
      c.camera_matrix[4 * i + k] = rows[i][k] * scale[i];
      c.listener_matrix[4 * i + k] = rows[i][k];
    }
  c.position[0] = x, c.position[1] = y, c.position[2] = eye_z;
  c.forward[0] = 0.0f, c.forward[1] = 0.0f, c.forward[2] = -1.0f;
  c.up[0] = co, c.up[1] = s, c.up[2] = 0.0f;
}

void camera_update() {
  CameraBlock& c = camera_block;
  CameraFollow& f = camera_follow;
  HeroDamp& d = hero_damp;
  if (debug_switches.camera_freeze && !SniperView) {
    view_setup();
    d.prev_pos = d.pos;
    return;
  }
  // In the sniper view the eye sits at the hero's head and the pitch is the
  // one he aims: no easing, no tilt, no look, no pull toward the walls.
  const bool scope = f.sniper_projector;
  const Arena* arena = d.current_arena;
  const f32 rest = arena ? arena->rest_pitch : 0.0f;
  // 1. The pitch eases toward the arena's rest pitch.
  if (c.jump_flag) c.jump_flag = 0;
  else if (!scope && c.pitch != rest) c.pitch = rest * REST_EASE + c.pitch * (1.0f - REST_EASE);
  // 2. The vertical tilt follows the hero's climb and fall.
  const f32 dz = std::clamp(d.pos.z - d.prev_pos.z, -TILT_LIMIT, TILT_LIMIT);
  d.prev_pos = d.pos;
  if (!scope) {
    f.tilt = f.tilt * TILT_KEEP + dz * TILT_TAKE;
    f.tilt = toward(f.tilt, dz, TILT_STEP * main_clock.smoothed);
  }
  // 3. The hero's pitch speed, kept so that the pitch stays within its
  // limits.
  const f32 pitch_speed =
      scope || d.speed_pitch == 0.0f
          ? 0.0f
          : std::clamp(c.pitch + d.speed_pitch, PITCH_LOW - rest, PITCH_HIGH - rest) - c.pitch;
  // 4. Heading and view pitch, with the hero's look as a transient.
  c.backdrop_heading = 90.0f - d.heading;
  f32 fx, fy;
  sin_cos(c.backdrop_heading, fx, fy);
  if (scope) {
    c.view_pitch = c.pitch;
  } else {
    if (d.look_pitch != 0.0f) f.look_transient = std::min(d.look_pitch * LOOK_FACTOR, LOOK_LIMIT);
    else f.look_transient = toward(f.look_transient, 0.0f, main_clock.frame_time * LOOK_DECAY);
    c.view_pitch = c.pitch + pitch_speed - f.tilt * TILT_PITCH + f.look_transient;
  }
  f32 s, co;
  sin_cos(c.view_pitch, s, co);
  c.view_pitch_sine = s, c.view_pitch_cosine = co;
  // 5. The eye behind and above the hero, at his camera distance and height;
  // a shaking scope moves it by the offsets the frame's presentation keeps.
  f32 back[3] = {-fx * co, -fy * co, s};  // from the hero toward the eye
  const f32 h = d.cam_height - c.third_view_word;
  f32 dist = d.cam_dist, k = 0.0f;
  if (!scope) {
    if (c.view_pitch > 0.0f) k = (1.0f - co) * RISE_FACTOR;
    else if (c.view_pitch < STEEP_PITCH) dist = (c.view_pitch + 100.0f) * dist * 0.0125f;
  }
  const bool shaking = d.shake != 0.0f && SniperView && d.sniper_state != 0;
  const f32 shake_x = shaking ? d.shake_dx * SHAKE_EYE : 0.0f, shake_y = shaking ? d.shake_dy * SHAKE_EYE : 0.0f;
  c.position[0] = d.pos.x - fx * dist * co + k * fx + shake_x;
  c.position[1] = d.pos.y - fy * dist * co + k * fy + shake_y;
  c.position[2] = d.pos.z + h + dist * s;
  // 6. The eye stays in the open, on the hero's side of the walls. Where it
  // had to move, it looks from there at the point the wanted view looked
  // at (k ahead of the hero's head), lowered toward his chest as the eye
  // comes nearer so that he stays in view; only the view's pitch changes.
  traverse.draw_order = 0;
  if (!scope && f.collide && pitch_speed == 0.0f) {
    const f32 head[3] = {d.pos.x, d.pos.y, d.pos.z + h};
    const f32 behind[2] = {-fx, -fy};
    const f32 wanted = std::sqrt(sq(c.position[0] - head[0]) + sq(c.position[1] - head[1]) + sq(c.position[2] - head[2]));
    if (camera_collide(head, behind, c.position)) {
      const f32 gap = std::sqrt(sq(c.position[0] - head[0]) + sq(c.position[1] - head[1]) + sq(c.position[2] - head[2]));
      const f32 drop = wanted > 0.0f ? AIM_DROP * std::clamp(1.0f - gap / wanted, 0.0f, 1.0f) : 0.0f;
      const f32 look[3] = {head[0] + k * fx, head[1] + k * fy, head[2] - drop};
      f32 to_eye[3];
      for (int i = 0; i < 3; ++i) to_eye[i] = c.position[i] - look[i];
      const f32 flat = std::sqrt(to_eye[0] * to_eye[0] + to_eye[1] * to_eye[1]);
      const f32 length = std::sqrt(flat * flat + to_eye[2] * to_eye[2]);
      if (flat > 1e-3f && length > 1e-3f) {
        s = to_eye[2] / length, co = flat / length;
        c.view_pitch = f32(std::atan2(s, co) * RAD_TO_DEG);
        c.view_pitch_sine = s, c.view_pitch_cosine = co;
        back[0] = -fx * co, back[1] = -fy * co, back[2] = s;
      }
    }
    traverse.draw_order = f.eye_in_neighbour;
  } else {
    f.eye_reach = -1.0f;  // nothing to ease from when collision comes back
    f.eye_in_neighbour = 0;
  }
  // 7. Roll: the side and down axes around the viewing direction.
  f32 sr, cr;
  sin_cos(c.roll + c.roll_offset, sr, cr);
  const f32 side0[3] = {fx * sr * s + fy * cr, fy * sr * s - fx * cr, sr * co};
  f32 down[3], side[3];
  cross3(side0, back, down);
  cross3(back, down, side);
  const f32 forward[3] = {-back[0], -back[1], -back[2]};
  for (int i = 0; i < 3; ++i) c.forward[i] = forward[i], c.up[i] = -down[i];
  // 8. The matrices.
  camera_projection_factors(-1.0f);
  set_row(c.camera_matrix, 0, side, c.projection_factor[0], c.position);
  set_row(c.camera_matrix, 1, down, c.projection_factor[1], c.position);
  set_row(c.camera_matrix, 2, back, c.projection_factor[2], c.position);
  set_row(c.listener_matrix, 0, side, 1.0f, c.position);
  set_row(c.listener_matrix, 1, down, 1.0f, c.position);
  set_row(c.listener_matrix, 2, forward, 1.0f, c.position);
}

f32 view_eye_spacing(int mode) {
  camera_follow.eye_spacing = mode == 0 ? 12.0f : mode == 2 ? 15.0f : 20.0f;
  return camera_follow.eye_spacing;
}

void view_eye_shift(int side) {
  camera_follow.eye_screen_shift = to_int_lround(f32(side) * camera_follow.eye_spacing);
}

void camera_eye_offset(int side) {
  CameraBlock& c = camera_block;
  for (int k = 0; k < 3; ++k) c.position[k] += c.listener_matrix[k] * f32(side) * EYE_STEP;
  view_eye_shift(side);
  const f32 shift = f32(camera_follow.eye_screen_shift) * (1.0f / VIEW_WIDTH);
  for (int k = 0; k < 4; ++k) c.camera_matrix[k] += c.camera_matrix[8 + k] * shift;
  for (int i = 0; i < 3; ++i) c.camera_matrix[4 * i + 3] = -dot3(&c.camera_matrix[4 * i], c.position);
}
