// The stream's camera and drawing: the eye looking down the tube's axis,
// the wrapped backdrop that turns with it, and the tube drawn from the far
// end towards the hero, its walls shaded through the distance groups of the
// colour tables, each segment's sprite actors after its walls.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "alien/alien.h"
#include "alien/alien_maths.h"
#include "alien/actors/alien_type.h"
#include "d3d/tri_clip.h"
#include "level/traverse/camera.h"
#include "level/stream/stream_d3d.h"
#include "level/stream/stream_level.h"
#include "level/traverse/stereo_passes.h"
#include "render/material.h"
#include "render/model.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "render/screen_buffer.h"
#include "render/sprite_scaled.h"
#include "render/vertex.h"
#include "shell/float_int.h"
#include "shell/program.h"

namespace {

constexpr f32 STREAM_ZOOM = 2.4f;
constexpr int VIEW_W = 600, VIEW_H = 360;
constexpr f32 SPRITE_NEAREST = 0.05f;
constexpr i32 GROUP_LIMITS[STREAM_COLOUR_GROUPS - 1] = {6, 11, 16, 21, 26};

f32 wrap(f32 v, f32 size) {
  if (!std::isfinite(v)) return 0.0f;  // a view that was no number starts the picture over
  v = std::fmod(v, size);
  return v < 0.0f ? v + size : v;
}

const Matrix34& camera_matrix() { return *reinterpret_cast<const Matrix34*>(camera_block.camera_matrix); }

i32 distance_group(i32 d) {
  i32 k = 0;
  while (k < STREAM_COLOUR_GROUPS - 1 && d >= GROUP_LIMITS[k]) ++k;
  return k;
}

void draw_sprite_actor(const Alien* a, const StreamActor& sa) {
  if (!sa.image || !sa.image->pixels || sa.image->width <= 0 || sa.image->height <= 0) return;
  Vertex v{};
  project_point(camera_matrix(), a->pos, v);
  if (!(v.z >= SPRITE_NEAREST)) return;
  const f32 scale = f32(camera_block.viewport_width) * a->scale / (v.z * STREAM_ZOOM);
  SpriteDraw sp{};
  sp.centre_x = to_int_trunc(v.sx);
  sp.centre_y = to_int_trunc(v.sy);
  sp.scale_x = sp.scale_y = to_int_trunc(scale);
  sp.width = sa.image->width;
  sp.height = sa.image->height;
  sp.pixels = sa.image->pixels;
  sp.span = blit_span_masked;
  if (is_d3dgame()) stream_sprite_emit(v, sp.scale_x, *sa.image);
  else if (sp.scale_x > 0) draw_sprite_scaled(sp);
}

// A model actor through the camera, under its own materials.
void draw_model_actor(const Alien* a) {
  const AlienType& t = *a->type;
  Matrix34 view{};
  matrix_mul34(camera_matrix(), matrix_of(a->matrix), view);
  Material** const table = materials.current_table;
  const i32 count = materials.current_count;
  materials.current_table = t.materials;
  materials.current_count = t.material_count;
  draw_model_sorted(t.parts, t.part_count, view, 0);
  materials.current_table = table;
  materials.current_count = count;
}

}  // namespace

void stream_camera_set(const f32 eye[3], f32 position) {
  CameraBlock& c = camera_block;
  c.zoom = c.second_zoom = STREAM_ZOOM;
  c.viewport_width = VIEW_W, c.viewport_height = VIEW_H;
  c.viewport_origin_x = c.viewport_origin_y = 0;
  c.viewport_centre_x = VIEW_W / 2, c.viewport_centre_y = VIEW_H / 2;
  f32 target[3];
  stream_axis_point(position, target);
  f32 view[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  vec_normalize(view);
  // The right axis is the view crossed with the kept up vector, the same
  // hand as the hero's frame, so that his sideways offset shows on screen
  // where he steers.
  f32 right[3];
  cross3(view, stream.up, right);
  vec_normalize(right);
  cross3(right, view, stream.up);
  vec_normalize(stream.up);
  // The backdrop turns with the view.
  if (stream.camera_set) {
    stream.backdrop_x = wrap(stream.backdrop_x + dot3(view, stream.last_right) * 0.5f * VIEW_W, f32(VIEW_W));
    stream.backdrop_y = wrap(stream.backdrop_y - dot3(view, stream.last_up) * 0.5f * VIEW_H, f32(VIEW_H));
  }
  std::memcpy(stream.last_right, right, sizeof right);
  std::memcpy(stream.last_view, view, sizeof view);
  std::memcpy(stream.last_up, stream.up, sizeof stream.up);
  stream.camera_set = 1;
  camera_projection_factors(1.0f);
  const f32 down[3] = {-stream.up[0], -stream.up[1], -stream.up[2]};
  const f32* rows[3] = {right, down, view};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) {
      c.listener_matrix[4 * i + k] = rows[i][k];
      c.camera_matrix[4 * i + k] = rows[i][k] * c.projection_factor[i];
    }
    c.listener_matrix[4 * i + 3] = -dot3(rows[i], eye);
    c.camera_matrix[4 * i + 3] = -dot3(&c.camera_matrix[4 * i], eye);
  }
  std::memcpy(c.position, eye, sizeof c.position);
  std::memcpy(c.forward, view, sizeof c.forward);
  std::memcpy(c.up, stream.up, sizeof c.up);
}

void stream_draw_backdrop() {
  const i32 bx = (to_int_trunc(stream.backdrop_x) + stereo_shift() % VIEW_W + VIEW_W) % VIEW_W;
  const i32 by = to_int_trunc(stream.backdrop_y) % VIEW_H;
  if (is_d3dgame()) {
    stream_scene_begin(bx, by);
    return;
  }
  const BankImage& bg = stream.backdrop;
  if (!ScreenBuffer || !bg.pixels || bg.width < VIEW_W || bg.height < VIEW_H) return;
  for (i32 y = 0; y < VIEW_H; ++y) {
    const u8* row = bg.pixels + size_t((y + by) % VIEW_H) * size_t(bg.width);
    u8* dst = ScreenBuffer + y * SCREEN_PITCH;
    std::memcpy(dst, row + bx, size_t(VIEW_W - bx));
    std::memcpy(dst + (VIEW_W - bx), row, size_t(bx));
  }
}

void stream_draw_tube() {
  if (stream.end - stream.first < 2) return;
  const Matrix34& cam = camera_matrix();
  const bool device = is_d3dgame();
  Vertex near_ring[STREAM_RING_POINTS], far_ring[STREAM_RING_POINTS];
  // The colour table of each ring point (d3dgame's corner colours): the
  // shade of the first wall that starts there, in the ring's own segment
  // (the last ring, whose walls are not made yet, takes the segment's before
  // it), in the ring's distance group.
  i32 near_table[STREAM_RING_POINTS], far_table[STREAM_RING_POINTS];
  const TexCoord uv{};
  auto project_ring = [&](i32 n, Vertex* out, i32* table) {
    const StreamSegment& s = stream.segments[size_t(n & (STREAM_SEGMENTS - 1))];
    for (int i = 0; i < STREAM_RING_POINTS; ++i) project_point(cam, s.ring[i], out[i]);
    const StreamSegment& walls = stream.segments[size_t(std::min(n, stream.end - 2) & (STREAM_SEGMENTS - 1))];
    const i32 base = 64 * distance_group(n - stream.first);
    for (int i = 0; i < STREAM_RING_POINTS; ++i) table[i] = base + walls.shade[2 * i];
  };
  project_ring(stream.end - 1, far_ring, far_table);
  for (i32 k = stream.end - 2; k >= stream.first; --k) {
    const StreamSegment& s = stream.segments[size_t(k & (STREAM_SEGMENTS - 1))];
    project_ring(k, near_ring, near_table);
    const i32 base = 64 * distance_group(k - stream.first);
    for (int i = 0; i < STREAM_RING_POINTS; ++i) {
      const int j = (i + 1) % STREAM_RING_POINTS;
      const Vertex* tri[2][3] = {{&near_ring[i], &near_ring[j], &far_ring[j]},
                                 {&near_ring[i], &far_ring[j], &far_ring[i]}};
      const i32 corner[2][2] = {{near_table[j], far_table[j]}, {far_table[j], far_table[i]}};
      for (int t = 0; t < 2; ++t) {
        const StreamPlane& p = s.walls[2 * i + t];
        const f32* eye = camera_block.position;  // this pass's eye
        if (p.a * eye[0] + p.b * eye[1] + p.c * eye[2] + p.d <= 0.0f) continue;
        const i32 table = base + s.shade[2 * i + t];
        if (device)
          clip_triangle(*tri[t][0], *tri[t][1], *tri[t][2], CODE_TINT_MORE - table, CODE_TINT_MORE - corner[t][0],
                        CODE_TINT_MORE - corner[t][1]);
        else
          clip_polygon(*tri[t][0], *tri[t][1], *tri[t][2], uv, uv, uv, CODE_TINT_MORE - table);
      }
    }
    for (const Alien* a = stream.lists[size_t(k & (STREAM_SEGMENTS - 1))]; a; a = a->next) {
      const StreamActor& sa = stream_actor(a);
      if (sa.image) draw_sprite_actor(a, sa);
      else if (a->type && a->type->parts) draw_model_actor(a);
    }
    std::memcpy(far_ring, near_ring, sizeof far_ring);
    std::memcpy(far_table, near_table, sizeof far_table);
  }
}
