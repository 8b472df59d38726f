// Drawing the special-weapon shots: a flying shot's model in the world, and
// the three inset windows at the top of the screen that follow each shot
// from behind until it is over.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_type.h"
#include "d3d/backdrop_surfaces.h"
#include "level/traverse/arena.h"
#include "level/effects/blast.h"
#include "level/hero/bullet.h"
#include "level/hero/bullet_inset.h"
#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/effects/shape_sequence.h"
#include "level/traverse/traverse.h"
#include "level/traverse/traverse_d3d.h"
#include "render/backdrop.h"
#include "render/material.h"
#include "render/matrix.h"
#include "render/model.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "render/rle_shape.h"
#include "render/scene_walk.h"
#include "render/screen_buffer.h"
#include "render/sort_list.h"
#include "shell/files/bank.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/program.h"
#include "shell/run/stereo_view.h"

// Draws each shot twice over: as a model in the world, and as a view from behind in its own
// window. For the world, bullet_bounds must run before bullet_draw, which reads the view matrix
// and screen box it leaves in the Bullet. For the windows, bullet_insets_draw is called with pass
// 0 for live views and with another pass for noise and plain fills, and a shot's state and life
// decide which of these its window gets. The window code works by overwriting the shared
// camera_block, so the caller's camera is saved before the loop and put back after it.
BulletInsets bullet_insets{};

namespace {

constexpr f32 FAR = 1.0e29f;
constexpr i32 COLOUR_FREE = 0, COLOUR_STRUCK = 60, COLOUR_OTHER = 244;

static_assert(INSET_COUNT == BULLET_COUNT, "a window for each shot");

enum InsetMode { MODE_FILL, MODE_VIEW, MODE_NOISE };

// Life is tested before the outcome, so a finished shot keeps its live view until life runs out. A
// direct hit sets life 30 and linger 45: the view lasts 30 frames, then the fill shows for the 15
// left. A miss sets life to 0 and goes straight to noise. The colour is written only for
// MODE_FILL.
InsetMode inset_mode(const Bullet& b, i32& colour) {
  if (b.state == BULLET_FREE) return colour = COLOUR_FREE, MODE_FILL;
  if (b.life > 0) return MODE_VIEW;
  if (b.state == BULLET_OVER) return MODE_NOISE;
  colour = b.state == BULLET_STRUCK ? COLOUR_STRUCK : COLOUR_OTHER;
  return MODE_FILL;
}

void cross(const f32 a[3], const f32 b[3], f32 out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Row i of the camera matrix: the axis times the factor, the translation
// taking the eye to the origin.
void camera_row(f32 m[12], int i, const f32 axis[3], f32 factor, const f32 eye[3]) {
  for (int k = 0; k < 3; ++k) m[4 * i + k] = axis[k] * factor;
  m[4 * i + 3] = -factor * (axis[0] * eye[0] + axis[1] * eye[1] + axis[2] * eye[2]);
}

// The camera block for window i: behind the shot, looking along its flight
// (the lobbed grenade's from the eye toward it, tilted by its fall).
void bullet_cam_setup(int i) {
  const Bullet& b = bullets[size_t(i)];
  CameraBlock& c = camera_block;
  f32 heading = b.heading, pitch = b.pitch;
  if (b.kind == WEAPON_LOBBED) {
    heading = heading_of(b.pos[1] - b.cam_eye[1], b.pos[0] - b.cam_eye[0]);
    // Pitch is positive downward and vz positive upward, hence the minus sign. A fall of 40 a
    // second tilts the view 20 degrees down; beyond a speed of 120 either way the tilt stays at
    // 60.
    pitch = std::clamp(-b.vz * 0.5f, -60.0f, 60.0f);
  }
  c.backdrop_heading = 90.0f - heading;
  c.pitch = pitch;
  c.roll = 0.0f;
  f32 sh, ch, sp, cp;
  sin_cos(heading, sh, ch);
  sin_cos(pitch, sp, cp);
  const f32 forward[3] = {ch * cp, sh * cp, -sp};
  const f32 right[3] = {sh, -ch, 0.0f};
  f32 down[3];
  // The order of the operands matters: with heading and pitch 0, forward is (1, 0, 0) and right
  // (0, -1, 0), which gives (0, 0, -1), straight down. Swapping them would turn the picture upside
  // down.
  cross(forward, right, down);
  std::memcpy(c.forward, forward, sizeof forward);
  for (int k = 0; k < 3; ++k) c.up[k] = -down[k];
  std::memcpy(c.position, b.cam_eye, sizeof c.position);
  c.zoom = c.second_zoom = b.cam_zoom;
  c.viewport_width = INSET_W;
  c.viewport_height = INSET_H;
  c.viewport_origin_x = INSET_X[i];
  c.viewport_origin_y = INSET_Y[i];
  c.viewport_centre_x = INSET_X[i] + INSET_W / 2 - 1;
  c.viewport_centre_y = INSET_Y[i] + INSET_H / 2 - 1;
  // The window is half as high as it is wide.
  const f32 across = 2.0f / b.cam_zoom;
  // At the firing zoom of 2.0 the factors are 1 across and 2 down; at 1.0 they are 2 and 4.
  c.projection_factor[0] = across;
  c.projection_factor[1] = across * 2.0f;
  c.projection_factor[2] = 1.0f;
  camera_row(c.camera_matrix, 0, right, c.projection_factor[0], b.cam_eye);
  camera_row(c.camera_matrix, 1, down, c.projection_factor[1], b.cam_eye);
  camera_row(c.camera_matrix, 2, forward, c.projection_factor[2], b.cam_eye);
  // The unscaled axes: a stereo eye moves along the window's own right axis.
  camera_row(c.listener_matrix, 0, right, 1.0f, b.cam_eye);
  camera_row(c.listener_matrix, 1, down, 1.0f, b.cam_eye);
  camera_row(c.listener_matrix, 2, forward, 1.0f, b.cam_eye);
}

// The arenas through window i's projector; the hero is not in them. In
// d3dgame they go into a scene of the window's own, drawn over the
// window's backdrop.
void bullet_cam(int i) {
  const Bullet& b = bullets[size_t(i)];
  if (b.state == BULLET_FREE || b.life <= 0) return;
  // Windows 0 to 2 use projectors 2 to 4; projector 0 is selected again before returning.
  set_projector(2 + i);
  Arena* current = hero_damp.current_arena;
  // Code called while the arenas are drawn sees no current arena, which is why the pointer is kept
  // in a local and must be put back on the way out.
  hero_damp.current_arena = nullptr;
  traverse_scene_begin();
  if (Arena* n = current ? neighbour_for_queries() : nullptr) bullet_insets.draw_arena(*n);
  if (current) bullet_insets.draw_arena(*current);
  traverse_scene_end();
  hero_damp.current_arena = current;
  set_projector(0);
}

void inset_noise(Bullet& b, int i) {
  const i32 count = shape_sequence_count(bullet_insets.noise);
  RleShape frame;
  if (shape_sequence_frame(bullet_insets.noise, b.static_frame / 2, frame))
    draw_shape_at(INSET_X[i] + INSET_W / 2 - 1, INSET_Y[i] + INSET_H / 2 - 1, &frame);
  // In the stereo view the noise advances on the first eye only.
  if (stereo_second_eye()) return;
  // Each picture lasts two counts, and the cap of 2 keeps a slow frame from skipping one. With 10
  // pictures the count stops at 19, and 19 / 2 holds the last picture, 9. An empty sequence stays
  // at 0.
  b.static_frame = std::min(b.static_frame + std::min(main_clock.steps, 2), std::max(2 * count - 1, 0));
}

void bullet_inset_draw(int pass, int i) {
  Bullet& b = bullets[size_t(i)];
  i32 colour = 0;
  const InsetMode mode = inset_mode(b, colour);
  if (pass == 0) {
    if (mode != MODE_VIEW) return;
    // This fills the whole camera, so the stereo offset has to come after it and the drawing after
    // both.
    bullet_cam_setup(i);
    // Each eye sees the window from its own side.
    if (stereo.eye != 0) camera_eye_offset(stereo.eye);
    // With the flag off only the backdrop is left out; the arenas are still walked.
    if (DrawFrameFlag) {
      const i32 origin[2] = {INSET_X[i], INSET_Y[i]}, size[2] = {INSET_W, INSET_H};
      if (is_d3dgame()) backdrop_blit(origin, size);
      else draw_backdrop(origin, size);
    }
    bullet_cam(i);
    return;
  }
  if (!DrawFrameFlag || mode == MODE_VIEW) return;
  if (mode == MODE_NOISE) inset_noise(b, i);
  else fill_rect(colour, INSET_X[i], INSET_Y[i], INSET_X[i] + INSET_W - 1, INSET_Y[i] + INSET_H - 1);
}

// Stands in for a missing callback, so bullet_cam can call draw_arena without a null test.
void draw_arena_none(Arena&) {}

}  // namespace

void bullet_insets_reset() {
  // This also drops the noise sequence, so bullet_insets_load has to come after a reset.
  bullet_insets = BulletInsets{};
  bullet_insets.draw_arena = draw_arena_none;
}

void bullet_insets_load() { bullet_insets.noise = bank_get_payload_b("SNIPERGA"); }

void bullet_insets_draw(int pass) {
  if (!bullet_insets.draw_arena) bullet_insets.draw_arena = draw_arena_none;
  const CameraBlock saved = camera_block;
  hero_damp.inset_drawing = 1;
  for (int i = 0; i < BULLET_COUNT; ++i) bullet_inset_draw(pass, i);
  hero_damp.inset_drawing = 0;
  camera_block = saved;
}

void bullet_bounds(Bullet& b) {
  // The box starts inside out, so the first point merged into it sets all six sides.
  for (int k = 0; k < 3; ++k) b.bounds[k] = FAR, b.bounds[3 + k] = -FAR;
  AlienType* type = b.type;
  const bool model = type && type->parts;
  const Matrix34 placed = matrix_of(b.matrix);
  for (i32 p = 0; model && p < type->part_count; ++p) box_transform_bounds(b.bounds, type->parts[p], placed);
  Matrix34 m;
  // Only the plain bullet rolls with its spin; the other kinds take fixed angles and half the
  // scale.
  if (b.kind == WEAPON_PLAIN) matrix_from_angles(b.spin, 0.0f, b.heading + 180.0f, 1.0f, b.pos[0], b.pos[1], b.pos[2], m);
  else matrix_from_angles(0.0f, 90.0f, b.heading + 180.0f, 0.5f, b.pos[0], b.pos[1], b.pos[2], m);
  matrix_store(m, b.matrix);
  Matrix34 view;
  matrix_mul34(matrix_of(camera_block.camera_matrix), m, view);
  matrix_store(view, b.view_matrix);
  // If there is no model, or no corner lies beyond the near plane, these values remain and
  // bullet_draw rejects the shot because 999999 is past the screen's right edge.
  b.screen_box[0] = b.screen_box[1] = 999999;
  b.screen_box[2] = b.screen_box[3] = -999999;
  b.depth_range[0] = FAR;
  b.depth_range[1] = -FAR;
  if (!model) return;
  const Matrix34 camera = matrix_of(camera_block.camera_matrix);
  for (int c = 0; c < 8; ++c) {
    // Each bit of c picks the maximum on one axis: c = 5 takes maximum x, minimum y and maximum z.
    const f32 corner[3] = {b.bounds[(c & 1) ? 3 : 0], b.bounds[(c & 2) ? 4 : 1], b.bounds[(c & 4) ? 5 : 2]};
    Vertex v;
    project_point(camera, corner, v);
    b.depth_range[0] = std::min(b.depth_range[0], v.z);
    b.depth_range[1] = std::max(b.depth_range[1], v.z);
    // Corners at or behind the near plane have no usable screen position, so they count for the
    // depth range but not for the screen box.
    if (!(v.z > NEAR_PLANE_Z)) continue;
    const i32 sx = to_int_trunc(v.sx), sy = to_int_trunc(v.sy);
    b.screen_box[0] = std::min(b.screen_box[0], sx);
    b.screen_box[1] = std::min(b.screen_box[1], sy);
    b.screen_box[2] = std::max(b.screen_box[2], sx);
    b.screen_box[3] = std::max(b.screen_box[3], sy);
  }
}

void bullet_draw(SceneObject& object) {
  Bullet* b = static_cast<Bullet*>(object.model);
  if (!b || !b->type || !b->type->parts) return;
  if (b->screen_box[0] >= SCREEN_W || b->screen_box[1] >= SCREEN_H || b->screen_box[2] < 0 || b->screen_box[3] < 0)
    return;
  AlienType& t = *b->type;
  const Matrix34 view = matrix_of(b->view_matrix);
  // The sort list is handed the material table along with the parts, so the current table need not
  // be changed on this path.
  if (ObjectSortFlag) {
    sort_list_add_model(t.parts, t.part_count, view, {t.materials, t.material_count}, 0);
    return;
  }
  // Direct drawing goes through the global material table, which must be restored or later models
  // would be drawn with the shot's materials.
  const DrawMaterialTable saved{materials.current_table, materials.current_count};
  materials.current_table = t.materials;
  materials.current_count = t.material_count;
  draw_model_sorted(t.parts, t.part_count, view, 0);
  materials.current_table = saved.table;
  materials.current_count = saved.count;
}
