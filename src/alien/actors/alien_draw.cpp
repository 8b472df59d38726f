/*
 * Puts posed aliens into the scene and draws them when the scene calls back. alien_scene_object
 * picks the callback from the type index and copies box, depth and shape; the callback later gets
 * the Alien back through the object's `model`, so the Alien must outlive the object. Models draw
 * with their type's own material table, sprites with a material found by name. The explosion
 * alters shared type or material data to show its frame and puts it back after the call.
 */
#include "alien/actors/alien_draw.h"

#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "alien/actors/alien_anim.h"
#include "alien/alien_maths.h"
#include "alien/actors/alien_type.h"
#include "d3d/sprite_quad.h"
#include "d3d/texture.h"
#include "level/traverse/camera.h"
#include "level/traverse/traverse.h"
#include "render/material.h"
#include "render/model.h"
#include "render/projection.h"
#include "render/sort_list.h"
#include "render/sprite_scaled.h"
#include "shell/float_int.h"
#include "shell/program.h"
#include "shell/shell_state.h"

namespace {

// Installs a material table for one scope. `saved` is initialised before the constructor body
// overwrites the globals, and the destructor restores them on the way out.
struct TableSwap {
  DrawMaterialTable saved{materials.current_table, materials.current_count};
  TableSwap(Material** table, i32 count) { materials.current_table = table, materials.current_count = count; }
  ~TableSwap() { materials.current_table = saved.table, materials.current_count = saved.count; }
};

// Frame f of an animated material, when the loaded image holds it.
const u8* material_frame(const Material& m, i32 frame) {
  // Frames lie one after another in the image, a byte for each pixel: at 64 x 64, frame 2 starts
  // at 8192 and needs 12288 bytes to be present, else frame 0 is used. The 64-bit product keeps
  // large sizes from overflowing.
  const u64 size = u64(std::max(m.width, 0)) * u64(std::max(m.height, 0));
  if (frame < 0 || (u64(frame) + 1) * size > m.image_bytes) return m.pixels;
  return m.pixels + size * u64(frame);
}

// d3dgame has one texture per explosion frame: the frame's material takes
// the first place of the type's table for the call (frame 0, and a frame
// the picture does not hold, draw the first material as it is).
void explosion_draw_d3d(Alien& a, const Matrix34& view, i32 frame) {
  AlienType& t = *a.type;
  const TextureState& s = d3d_textures;
  // The table belongs to the type, which other explosions share, so the first entry has to be put
  // back after drawing.
  Material* const first = t.materials[0];
  if (frame > 0 && frame < s.explosion_count) t.materials[0] = s.explosion_frames[frame];
  {
    TableSwap swap(t.materials, t.material_count);
    draw_model(t.parts, t.part_count, view, a.part_hidden);
  }
  t.materials[0] = first;
}

void explosion_draw(Alien& a, const Matrix34& view) {
  AlienType& t = *a.type;
  if (!t.parts || !t.materials || t.material_count < 1 || !t.materials[0]) return;
  Material& m = *t.materials[0];
  // A new explosion stands at frame -1, which is drawn as frame 0.
  const i32 frame = std::max<i32>(a.anim_frame, 0);
  if (is_d3dgame()) return explosion_draw_d3d(a, view, frame);
  u8* const pixels = m.pixels;
  // Points the shared material at the frame for this one draw; the old pointer is restored below,
  // or the next frame's offset would be counted from the wrong start.
  if (pixels) m.pixels = const_cast<u8*>(material_frame(m, frame));
  {
    TableSwap swap(t.materials, t.material_count);
    draw_model(t.parts, t.part_count, view, a.part_hidden);
  }
  m.pixels = pixels;
}

void wire_boxes(const Alien& a, u32 skip) {
  const AlienType& t = *a.type;
  for (i32 i = 0; i < t.part_count; ++i)
    if (i >= 32 || !((skip >> i) & 1)) draw_wire_box(t.parts[i].bounds_min, t.parts[i].bounds_max);
  draw_wire_box(a.bounds_min, a.bounds_max);
}

}  // namespace

void alien_draw_model(SceneObject& object) {
  Alien* a = static_cast<Alien*>(object.model);
  if (!a || !a->type || !a->type->parts) return;
  AlienType& t = *a->type;
  const Matrix34 view = matrix_of(a->view_matrix);
  if (a->type == &enemy_table.entries[0]) {
    explosion_draw(*a, view);
    return;
  }
  // A part mask of 0 hides nothing; any other is inverted into parts to skip. Mask 0101 with part
  // 0 hidden leaves only part 2 to draw.
  const u32 skip = a->part_hidden | (object.part_mask ? ~object.part_mask : 0u);
  // Sorting the model on its own draws it now, from the current table; the shared list is handed
  // the table with the parts instead.
  if (!ObjectSortFlag) {
    TableSwap swap(t.materials, t.material_count);
    draw_model_sorted(t.parts, t.part_count, view, skip);
  } else {
    sort_list_add_model(t.parts, t.part_count, view, {t.materials, t.material_count}, skip);
  }
  if (shell.debug_boxes) wire_boxes(*a, skip);
}

void alien_draw_sprite(SceneObject& object) {
  Alien* a = static_cast<Alien*>(object.model);
  if (!a) return;
  Vertex v;
  project_point(matrix_of(camera_block.camera_matrix), a->pos, v);
  if (v.z < NEAR_PLANE_Z) return;
  const BoxTypeBehaviour& box = a->behaviour.box;
  // One byte longer than the stored name and zeroed, so the copy is terminated even when the field
  // is full.
  char name[sizeof box.box_type_name + 1] = {};
  std::copy(std::begin(box.box_type_name), std::end(box.box_type_name), name);
  const Material* m = find_material(name);
  if (!m || !m->pixels || m->width <= 0 || m->height <= 0) return;
  // Must come before material_frame reads anim_frame below. It changes the Alien itself, so
  // drawing also moves its frame counter back into range.
  alien_sprite_frame_wrap(*a, material_frame_count(m->flags));
  const f32 reach = v.z * camera_block.zoom;
  if (!(reach > 0.0f)) return;
  const f32 across = 256.0f * f32(camera_block.viewport_width);
  SpriteDraw s{};
  s.width = m->width;
  s.height = m->height;
  s.centre_x = to_int_trunc(v.sx);
  s.centre_y = to_int_trunc(v.sy);
  // A box 10 wide at a reach of 100, in a 640-wide view with a 64-wide picture, gives 256 * 640 *
  // 10 / (100 * 64) = 256. Both axes use the viewport's width, which keeps the proportions.
  s.scale_x = to_int_trunc(across * box.box_size[0] / (reach * f32(m->width)));
  s.scale_y = to_int_trunc(across * box.box_size[2] / (reach * f32(m->height)));
  s.pixels = material_frame(*m, a->anim_frame);
  s.span = blit_span_masked;
  if (!is_d3dgame()) return draw_sprite_scaled(s);
  // d3dgame draws it from the set's atlas, made on its first use.
  build_alien_chunk_atlas(name);
  draw_sprite_d3d(s, v.z);
}

void alien_scene_object(Alien& a, u32 part_mask, SceneObject& o) {
  o = SceneObject{};
  o.model = &a;
  o.part_mask = part_mask;
  o.draw = a.type_index == ALIEN_NO_TYPE ? alien_draw_sprite : alien_draw_model;
  o.depth = (a.depth_near + a.depth_far) * 0.5f;
  for (int k = 0; k < 3; ++k) o.A[k] = a.bounds_min[k], o.B[k] = a.bounds_max[k];
  if (AlienType* t = a.type) {
    // The shape is stored in the type, so aliens that share a type share it too, and the object's
    // pointer to it lasts only as long as the type.
    t->shape = Model{t->parts, t->parts ? t->part_count : 0, t->body_part == NO_BODY_PART ? -1 : i32(t->body_part),
                     t->head_parts};
    o.shape = &t->shape;
  }
}
