// The arena pass of the level-event views: the scene's version of the
// arena drawing, which lists only what the scene shows (the hero after an
// air strike or in the finale, the chosen aliens, the chunks) and hands the
// arena and its objects to the scene walk.
#include <cmath>
#include <cstring>

#include "alien/alien.h"
#include "alien/actors/alien_draw.h"
#include "alien/actors/alien_frame.h"
#include "alien/actors/alien_pose.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/effects/chunk.h"
#include "level/hero/damp_anim.h"
#include "level/events/event_view.h"
#include "level/hero/hero.h"
#include "render/material.h"
#include "render/matrix.h"
#include "render/projection.h"
#include "render/vertex_stack.h"
#include "shell/run/error_log.h"
#include "shell/files/name_compare.h"
#include "shell/shell_state.h"

namespace {

// Aliens drawn in the scenes below mode 61 (the bolts move but are not drawn).
constexpr const char* kDrawnTypes[] = {"XM5_FLAP", "XBN", "SW_SBONE", "SW_SEAL"};
constexpr u32 kStillFlags = 0x1000u | 0x200000u;
// An Alien with this bit of its first flags byte is posed but not listed.
constexpr u8 kPoseOnly = 0x10;
// Bit of the second flags byte that keeps a model whole.
constexpr u8 kWholeModel = 0x80;

Matrix34 camera() {
  Matrix34 m;
  std::memcpy(m.m, camera_block.camera_matrix, sizeof m.m);
  return m;
}

bool drawn_in_scene(const Alien& a, i32 mode) {
  if (!a.alive) return false;
  if (mode < EVENT_VIEW_GUN) {
    if (!a.type) return false;
    for (const char* n : kDrawnTypes)
      if (name_equal(a.type->name, n)) return true;
    return false;
  }
  return !(alien_flags_word(a) & kStillFlags);
}

u32 all_parts(const Alien& a) {
  const i32 n = a.type && a.type->parts ? a.type->part_count : 0;
  return n >= 32 ? ~0u : (1u << n) - 1u;
}

// The list is full: the object is dropped, and in development mode the
// program stops.
bool full(i32 n, i32 room) {
  if (n < room) return false;
  if (shell.development_mode) error_fatal("Overflowed MaxObjects in draw_arena");
  return true;
}

// The hero as the scene's first object, with his screen position, depth
// and sprite height from his position and a point 1.0 above it.
void hero_object(SceneObject& o) {
  HeroDamp& d = hero_damp;
  hero_screen_position();
  o = SceneObject{};
  o.draw = damp_animate;
  o.flags = OBJECT_WHOLE;
  o.depth = d.pos_view.z;
  for (int k = 0; k < 3; ++k) o.A[k] = d.box[k], o.B[k] = d.box[3 + k];
}

// The Alien's object, and a second one for the parts the hero stands on
// when he rides it.
i32 alien_objects(Alien& a, SceneObject* objects, i32 n, i32 room) {
  const HeroDamp& d = hero_damp;
  const bool masked = PartSplitFlag && !(a.flags[1] & kWholeModel);
  SceneObject& o = objects[n];
  alien_scene_object(a, masked ? all_parts(a) & ~a.part_hidden : 0u, o);
  if (a.type_index == ALIEN_NO_TYPE || a.type_index == 0) {
    o.part_mask = 0;
    o.flags |= OBJECT_WHOLE;
  }
  if (&a == d.control_alien && (control_mode_of(d.control_mode) & 2)) o.flags |= OBJECT_HERO_LIST;
  ++n;
  if (!alien_carries_hero(a)) return n;
  const u32 parts = o.part_mask ? o.part_mask : all_parts(a);
  const u32 ridden = parts & d.ride_parts;
  if (ridden == 0 || ridden == parts || n > SCENE_OBJECTS_MAX - 2 || n >= room) {
    o.flags |= OBJECT_HERO_LIST;
    return n;
  }
  SceneObject& copy = objects[n];
  copy = o;
  copy.part_mask = ridden;
  copy.flags |= OBJECT_HERO_LIST;
  o.part_mask = parts & ~ridden;
  return n + 1;
}

void chunk_object(Chunk& c, SceneObject& o) {
  const Matrix34 m = camera();
  f32 p[3];
  chunk_position(c, p);
  o = SceneObject{};
  o.draw = c.draw;
  o.model = &c;
  o.flags = c.draw == chunk_draw_model ? 0u : u32(OBJECT_WHOLE);
  for (int k = 0; k < 3; ++k) o.A[k] = p[k] + c.box[k], o.B[k] = p[k] + c.box[3 + k];
  o.depth = m.m[8] * p[0] + m.m[9] * p[1] + m.m[10] * p[2] + m.m[11];
}

}  // namespace

i32 event_scene_objects(Arena* arena, SceneObject* objects, i32 room) {
  const i32 mode = hero_damp.EventViewMode;
  i32 n = 0;
  if ((mode == EVENT_VIEW_AIRSTRIKE || mode == EVENT_VIEW_FINALE) && !full(n, room)) hero_object(objects[n++]);
  for (Alien* a = arena->alien_chain; a; a = a->next) {
    if (!drawn_in_scene(*a, mode)) continue;
    const i32 on_screen = alien_pose(*a);
    if (a->flags[0] & kPoseOnly || !on_screen) continue;
    if (full(n, room)) break;
    n = alien_objects(*a, objects, n, room);
  }
  for (Chunk* c = arena->chunks.first; c; c = c->next) {
    if (!c->draw) continue;
    if (full(n, room)) break;
    chunk_object(*c, objects[n++]);
  }
  return n;
}

void draw_arena_event(Arena* arena) {
  const ArenaBlock& b = arena->block;
  if (!b.nodes || b.vertex_count <= 0) return;
  Vertex* v = vertex_stack_alloc(b.vertex_count);
  if (!v) return;
  const Matrix34 m = camera();
  for (i32 i = 0; i < b.vertex_count; ++i) {
    const f32 p[3] = {b.vertices[i].x, b.vertices[i].y, b.vertices[i].z};
    project_point(m, p, v[i]);
  }
  arena->projected_vertices = v;
  static SceneObject objects[SCENE_OBJECTS_MAX];
  const i32 n = event_scene_objects(arena, objects, SCENE_OBJECTS_MAX);
  Material** const saved_table = materials.current_table;
  const i32 saved_count = materials.current_count;
  materials.current_table = arena->materials;
  materials.current_count = b.material_count;
  render_scene(camera_block.position, {b.nodes, size_t(b.node_count)}, {b.faces, size_t(b.face_count)}, v, n,
               objects);
  materials.current_table = saved_table;
  materials.current_count = saved_count;
  arena->projected_vertices = nullptr;
  vertex_stack_release(v, b.vertex_count);
}
