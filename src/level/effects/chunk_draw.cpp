// How chunks are drawn, as scene objects whose model is the chunk: faces
// through the polygon clipper, sprites scaled by their distance, model
// parts through the model drawers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3d/sprite_quad.h"
#include "level/traverse/camera.h"
#include "level/effects/chunk.h"
#include "render/projection.h"
#include "render/sprite_scaled.h"
#include "render/vertex_stack.h"
#include "shell/float_int.h"
#include "shell/program.h"

namespace {

Matrix34 camera_matrix() {
  Matrix34 m;
  std::memcpy(m.m, camera_block.camera_matrix, sizeof m.m);
  return m;
}

// The material code of a flat palette colour.
i32 flat_code(i32 colour) {
  colour = std::clamp(colour, 0, 255);
  return colour ? -colour : -256;
}

struct TableScope {
  Material** table;
  i32 count;
  explicit TableScope(DrawMaterialTable t) : table(materials.current_table), count(materials.current_count) {
    materials.current_table = t.table;
    materials.current_count = t.count;
  }
  ~TableScope() {
    materials.current_table = table;
    materials.current_count = count;
  }
};

}  // namespace

void chunk_draw_faces(SceneObject& object) {
  const Chunk& c = *static_cast<const Chunk*>(object.model);
  const ChunkShape& s = c.shape;
  const Matrix34 camera = camera_matrix();
  Matrix34 m;
  matrix_mul34(camera, c.matrix, m);
  Vertex* v = vertex_stack_alloc(s.corner_count);
  if (!v) return;
  for (i32 k = 0; k < s.corner_count; ++k) project_point(m, s.corners[k], v[k]);
  const TableScope scope(s.materials);
  for (i32 k = 0; k < s.face_count; ++k) {
    const Face& f = s.faces[size_t(k)];
    const Vertex &a = v[f.vertex[0]], &b = v[f.vertex[1]], &cc = v[f.vertex[2]];
    if (back_face_value(a, b, cc) < 0) continue;
    if (s.face_count == 2) {
      clip_polygon(a, b, cc, f.uv[0], f.uv[1], f.uv[2], f.code);
      continue;
    }
    // Shaded by how much the face turns toward the viewer.
    f32 n[3];
    rotate_point34(m, s.normals[k], n);
    const f32 shade = std::max(-n[2], 0.0f);
    const i32 colour = s.colour_base + to_int_trunc(f32(s.colour_range) * shade);
    clip_polygon(a, b, cc, f.uv[0], f.uv[1], f.uv[2], flat_code(colour));
  }
  vertex_stack_release(v, s.corner_count);
}

void chunk_draw_sprite(SceneObject& object) {
  const Chunk& c = *static_cast<const Chunk*>(object.model);
  const ChunkSpriteKind& s = c.sprite;
  const ChunkSprite& p = s.picture;
  if (!p.pixels || p.frame_count < 1) return;
  f32 pos[3];
  chunk_position(c, pos);
  Vertex v;
  project_point(camera_matrix(), pos, v);
  if (v.z < NEAR_PLANE_Z || camera_block.zoom == 0) return;
  const f64 scale = f64(camera_block.viewport_width) * s.size / (f64(v.z) * camera_block.zoom);
  SpriteDraw d{};
  d.centre_x = to_int_trunc(v.sx);
  d.centre_y = to_int_trunc(v.sy);
  d.scale_x = d.scale_y = std::clamp(to_int_trunc(scale), -1000000000, 1000000000);
  d.width = p.width;
  d.height = p.height;
  // Animations run forward as the life counts down.
  const i32 step = std::clamp(to_int_trunc(f64(c.life) * s.frame_rate), -1000000000, 1000000000);
  const i32 f = (p.frame_count - 1) - ((step % p.frame_count) + p.frame_count) % p.frame_count;
  d.pixels = p.pixels + size_t(f) * size_t(p.frame_size);
  d.span = blit_span_masked;
  // d3dgame draws it from its set's atlas, inside the scene at its depth.
  if (is_d3dgame()) draw_sprite_d3d(d, v.z);
  else draw_sprite_scaled(d);
}

void chunk_draw_model(SceneObject& object) {
  const Chunk& c = *static_cast<const Chunk*>(object.model);
  if (!c.model.part) return;
  Matrix34 m;
  matrix_mul34(camera_matrix(), c.matrix, m);
  const TableScope scope(c.model.materials);
  if (ObjectSortFlag) draw_model_sorted(c.model.part, 1, m, 0);
  else draw_model(c.model.part, 1, m, 0);
}
