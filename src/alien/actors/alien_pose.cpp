/*
 * Works out where an alien stands and what of it shows. The angles are settled first, then the
 * model matrix, then a world box grown from the shown parts, whose eight corners give the screen
 * rectangle, depths and clip result. The matrix and world box stay on the alien for hit tests and
 * marks. The choice of scope target comes last because it needs the finished rectangle and near
 * depth.
 */
#include "alien/actors/alien_pose.h"

#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "render/model.h"
#include "render/projection.h"
#include "shell/float_int.h"

namespace {

// Boxes start inside out, with the minimum far above the maximum, so the first point added sets
// both ends.
constexpr f32 BOX_START = 1e29f;
constexpr f32 BANK_LIMIT = 10.0f;
constexpr f32 ROCK_STEP = 2.0f;

void bank(Alien& a) {
  if (!(a.flags[0] & AF0_NO_BANKING)) {
    const f32 factor = frame_factor();
    const f32 turn = std::clamp((a.heading - a.prev_heading) / factor, -2.0f, 2.0f);
    a.prev_heading = a.heading;
    // A steady turn of 2 takes the roll from 0 to -1.9 and on until the limit stops it at -10;
    // once the turn ends, the roll shrinks by 5% a call.
    a.roll = std::clamp((a.roll - turn) * 0.95f, -BANK_LIMIT, BANK_LIMIT);
  }
  if (a.path && (a.flags[1] & AF1_PATH_PITCH)) {
    const f32 dx = a.pos[0] - a.prev_pos[0], dy = a.pos[1] - a.prev_pos[1];
    f32 p = heading_of(a.pos[2] - a.prev_pos[2], std::sqrt(dx * dx + dy * dy));
    // Brings the target within half a turn of the current pitch so that the blend takes the short
    // way: a target of 350 with a pitch of 10 becomes -10, and the result is 6, not 78.
    if (p - a.pitch > 180.0f) p -= 360.0f;
    else if (a.pitch - p > 180.0f) p += 360.0f;
    a.pitch = wrap_360(p * 0.2f + a.pitch * 0.8f);
  }
}

void rock(Alien& a) {
  i32& dir = a.behaviour.rocking.rock_dir;
  // A `rock_dir` of 0 swings downwards first. From level, five calls reach -10, and ten more reach
  // 10.
  if (dir < 1) {
    a.roll -= ROCK_STEP;
    if (a.roll <= -BANK_LIMIT) a.roll = -BANK_LIMIT, dir = 1;
  } else {
    a.roll += ROCK_STEP;
    if (a.roll >= BANK_LIMIT) a.roll = BANK_LIMIT, dir = -1;
  }
}

Matrix34 model_matrix(const Alien& a) {
  Matrix34 m;
  if (!(a.flags[0] & AF0_ROLLING)) {
    matrix_from_angles(a.roll, a.pitch, a.heading, a.scale, a.pos[0], a.pos[1], a.pos[2] + a.height_offset, m);
    return m;
  }
  // The 3x3 rotation fills the first three columns of the 3x4 matrix and the position the fourth;
  // the three angles are not used for a rolling alien.
  const f32* r = a.behaviour.rolling.roll_rotation;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m.m[4 * i + j] = r[3 * i + j] * a.scale;
    m.m[4 * i + 3] = a.pos[i];
  }
  m.m[11] += a.height_offset;
  return m;
}

bool overlaps_scope(const i32 r[4]) {
  return r[0] < SCOPE_MAX_X && r[2] > SCOPE_MIN_X && r[1] < SCOPE_MAX_Y && r[3] > SCOPE_MIN_Y;
}

void scope_target(Alien& a) {
  if ((a.flags[0] & (AF0_NOT_TARGET | AF0_INERT)) || !SniperView || a.type == &enemy_table.entries[0] ||
      hero_damp.inset_drawing || !overlaps_scope(a.screen_rect))
    return;
  // While `aim_found` is clear, the first candidate is taken whatever the depth of an `aim_alien`
  // left from before; after that only a nearer one replaces it.
  if (!hero_damp.aim_found || !hero_damp.aim_alien || a.depth_near < hero_damp.aim_alien->depth_near) {
    hero_damp.aim_alien = &a;
    hero_damp.aim_found = 1;
  }
}

}  // namespace

i32 alien_pose(Alien& a) {
  for (int k = 0; k < 3; ++k) a.bounds_min[k] = BOX_START, a.bounds_max[k] = -BOX_START;
  if (a.flags[0] & AF0_ROCKING)
    rock(a);
  else
    bank(a);
  const Matrix34 m = model_matrix(a);
  matrix_store(m, a.matrix);

  f32 box[6] = {BOX_START, BOX_START, BOX_START, -BOX_START, -BOX_START, -BOX_START};
  if (a.type && a.type->parts)
    for (i32 i = 0; i < a.type->part_count; ++i)
      if (i >= 32 || !((a.part_hidden >> i) & 1)) box_transform_bounds(box, a.type->parts[i], m);
  for (int k = 0; k < 3; ++k) a.bounds_min[k] = box[k], a.bounds_max[k] = box[3 + k];
  Matrix34 view;
  matrix_mul34(matrix_of(camera_block.camera_matrix), m, view);
  matrix_store(view, a.view_matrix);

  // With no part shown the box is empty; its corners are then the position.
  const bool empty = box[0] > box[3];
  a.screen_rect[0] = a.screen_rect[1] = 999999;
  a.screen_rect[2] = a.screen_rect[3] = -999999;
  // The AND keeps a clip bit only when all eight corners share it, so a box that straddles the
  // view counts as on screen even with no corner inside.
  u32 clip_all = ~0u;
  const Matrix34 camera = matrix_of(camera_block.camera_matrix);
  for (int c = 0; c < 8; ++c) {
    f32 corner[3];
    // Bit k of c picks the maximum on axis k: corner 5 takes maximum x, minimum y and maximum z.
    for (int k = 0; k < 3; ++k) corner[k] = empty ? a.pos[k] : ((c >> k) & 1) ? box[3 + k] : box[k];
    Vertex v;
    project_point(camera, corner, v);
    clip_all &= v.clip;
    if (c == 0 || v.z < a.depth_near) a.depth_near = v.z;
    if (c == 0 || v.z > a.depth_far) a.depth_far = v.z;
    // Corners not beyond the near plane are left out of the rectangle. If none is beyond it, the
    // rectangle stays inside out and overlaps_scope fails.
    if (v.z > NEAR_PLANE_Z) {
      const i32 x = to_int_trunc(v.sx), y = to_int_trunc(v.sy);
      a.screen_rect[0] = std::min(a.screen_rect[0], x);
      a.screen_rect[1] = std::min(a.screen_rect[1], y);
      a.screen_rect[2] = std::max(a.screen_rect[2], x);
      a.screen_rect[3] = std::max(a.screen_rect[3], y);
    }
  }
  for (int i = 0; i < ALIEN_REF_POINTS; ++i) {
    if (a.type)
      transform_point34(m, a.type->ref_points[i], a.ref_world[i]);
    else
      for (int k = 0; k < 3; ++k) a.ref_world[i][k] = a.pos[k];
  }
  if (clip_all != 0) return 0;
  scope_target(a);
  return 1;
}
