// Drawing one arena for the current camera: its vertices projected, the
// things that move in it gathered as scene objects, and both handed to the
// scene walk.
#include <array>

#include "alien/alien.h"
#include "alien/actors/alien_draw.h"
#include "alien/actors/alien_pose.h"
#include "alien/motion/alien_targeting.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/arena.h"
#include "level/traverse/arena_draw.h"
#include "level/hero/bullet.h"
#include "level/traverse/camera.h"
#include "level/effects/chunk.h"
#include "level/hero/damp_anim.h"
#include "level/effects/fan.h"
#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "level/traverse/traverse.h"
#include "render/line3d.h"
#include "render/material.h"
#include "render/matrix.h"
#include "render/projection.h"
#include "render/vertex_stack.h"
#include "shell/run/error_log.h"
#include "shell/shell_state.h"

namespace {

constexpr u32 RIDE_HIDES_HERO = 0x20;  // a ridden control alien with this first-byte flag hides the hero
constexpr f32 MARK_HALF_SIZE = 0.5f;    // hot spots that are points get a box this big
constexpr u32 HOT_SPOT_MOVE = 5;        // a move point of the aliens (patrol points are the other point kind)
constexpr u8 LINES_TO_ANCHORS = 0xFF;   // line flag: lines from reference points 1 to 4 to the four stored points

// The objects of the arena being drawn, and a slot beyond them that takes
// what does not fit.
struct ObjectList {
  std::array<SceneObject, SCENE_OBJECTS_MAX + 1> objects;
  i32 count;
};
ObjectList list;

const Matrix34& camera_matrix() { return *reinterpret_cast<const Matrix34*>(camera_block.camera_matrix); }

f32 camera_depth(const f32 a[3], const f32 b[3]) {
  const f32* m = camera_block.camera_matrix;
  const f32 c[3] = {(a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f};
  return m[8] * c[0] + m[9] * c[1] + m[10] * c[2] + m[11];
}

// The next free object; past the limit development mode stops the program,
// otherwise the object is written to the spare slot and dropped.
SceneObject& next_object() {
  if (list.count >= SCENE_OBJECTS_MAX) {
    if (shell.development_mode) error_fatal("Overflowed MaxObjects in draw_arena");
    return list.objects[SCENE_OBJECTS_MAX];
  }
  return list.objects[size_t(list.count++)];
}

bool hero_shown(const Arena& arena) {
  if (&arena != hero_damp.current_arena) return false;
  if (SniperView && hero_damp.sniper_state != 0) return false;
  const Alien* ride = hero_damp.control_alien;
  return !ride || !(ride->flags[0] & RIDE_HIDES_HERO);
}

void add_hero() {
  // Not while the END_LEVEL motion runs: it places the sprite itself.
  if (!hero_damp.end_level_motion) hero_screen_position();
  SceneObject& o = next_object();
  o = SceneObject{};
  o.draw = damp_animate;
  o.flags = OBJECT_WHOLE;
  for (int k = 0; k < 3; ++k) o.A[k] = hero_damp.box[k], o.B[k] = hero_damp.box[3 + k];
  o.depth = camera_depth(o.A, o.B);
}

// One line drawn with an alien, as a segment object that hangs on the tree
// by its ends. The far end's height is kept in the depth, which the drawing
// reads back; for hanging, that end is pulled halfway down (or up) toward
// the near end, so that a rope tied to a point high above the arena hangs
// where its lower part is.
void add_line(const f32 from[3], const f32 to[3]) {
  SceneObject& o = next_object();
  o = SceneObject{};
  o.draw = draw_segment_object;
  o.flags = OBJECT_SEGMENT;
  for (int k = 0; k < 3; ++k) o.A[k] = from[k], o.B[k] = to[k];
  o.B[2] = (from[2] + to[2]) * 0.5f;
  o.depth = to[2];
}

// The alien's lines: its two lines by the bits of its line flag, or with
// the flag 0xFF a line from each of its reference points 1 to 4 to the
// stored point of the same order (a point with y and z both 0 is unused).
void add_alien_lines(const Alien& a) {
  if (!a.line_flag || !a.line_on) return;
  if (a.line_flag == LINES_TO_ANCHORS) {
    const f32* anchors[4] = {a.lines[0].line_from, a.lines[0].line_to, a.lines[1].line_from, a.lines[1].line_to};
    for (int i = 0; i < 4; ++i)
      if (anchors[i][1] != 0.0f || anchors[i][2] != 0.0f) add_line(a.ref_world[i + 1], anchors[i]);
    return;
  }
  for (int k = 0; k < 2; ++k)
    if (a.line_flag & (1u << k)) add_line(a.lines[k].line_from, a.lines[k].line_to);
}

void add_alien(Alien& a) {
  alien_pose(a);
  add_alien_lines(a);
  SceneObject& o = next_object();
  alien_scene_object(a, 0, o);
  // A sprite is one picture: it takes its place among the sorted faces as a
  // whole.
  if (a.type_index == ALIEN_NO_TYPE) o.flags |= OBJECT_WHOLE;
  if (&a != hero_damp.platform_alien || !a.type) return;
  // The platform the hero stands on: the parts under him go to the hero's
  // list, so he is drawn after them.
  const i32 parts = a.type->part_count;
  const u32 all = parts >= 32 ? ~0u : (1u << parts) - 1;
  const u32 held = hero_damp.platform_part & all;
  if (held == all || list.count >= SCENE_OBJECTS_MAX - 1) {
    o.flags |= OBJECT_HERO_LIST;
    return;
  }
  o.part_mask = all & ~held;
  SceneObject& copy = next_object();
  copy = o;
  copy.part_mask = held;
  copy.flags |= OBJECT_HERO_LIST;
}

void add_chunks(Arena& arena) {
  for (Chunk* c = arena.chunks.first; c; c = c->next) {
    if (!c->draw) continue;
    SceneObject& o = next_object();
    o = SceneObject{};
    o.draw = c->draw;
    o.model = c;
    f32 p[3];
    chunk_position(*c, p);
    for (int k = 0; k < 3; ++k) o.A[k] = p[k] + c->box[k], o.B[k] = p[k] + c->box[3 + k];
    o.depth = camera_depth(o.A, o.B);
  }
}

// The special-weapon shots in flight that were fired in this arena.
void add_bullets(Arena& arena) {
  for (Bullet& b : bullets) {
    if (b.state != BULLET_FLYING || b.arena != &arena) continue;
    bullet_bounds(b);
    SceneObject& o = next_object();
    o = SceneObject{};
    o.draw = bullet_draw;
    o.model = &b;
    for (int k = 0; k < 3; ++k) o.A[k] = b.bounds[k], o.B[k] = b.bounds[3 + k];
    o.depth = (b.depth_range[0] + b.depth_range[1]) * 0.5f;
  }
}

void draw_hot_spots(const Arena& arena) {
  for (i32 k = 0; k < arena.hot_spot_count; ++k) {
    const HotSpot& h = arena.hot_spots[k];
    if (h.type == HOT_SPOT_MOVE || h.type == HOT_SPOT_PATROL) {
      f32 lo[3], hi[3];
      for (int i = 0; i < 3; ++i) lo[i] = h.box[i] - MARK_HALF_SIZE, hi[i] = h.box[i] + MARK_HALF_SIZE;
      draw_wire_box(lo, hi);
    } else if (h.type == HOT_SPOT_CONNECT || h.type == HOT_SPOT_SHOW || h.type == HOT_SPOT_PRELOAD) {
      draw_wire_box(h.box, h.box + 3);
    }
  }
}

}  // namespace

i32 draw_arena_object_count() { return list.count; }

void draw_arena(Arena& arena) {
  const ArenaBlock& b = arena.block;
  // An arena whose geometry is not (or no longer) in memory has nothing to
  // draw.
  if (!b.vertices || !b.nodes || b.node_count <= 0) return;
  Vertex* v = vertex_stack_alloc(b.vertex_count);
  if (!v) return;
  const Matrix34& cam = camera_matrix();
  for (i32 i = 0; i < b.vertex_count; ++i) {
    const f32 p[3] = {b.vertices[i].x, b.vertices[i].y, b.vertices[i].z};
    project_point(cam, p, v[i]);
  }
  arena.projected_vertices = v;

  list.count = 0;
  if (hero_shown(arena)) add_hero();
  if (hero_damp.aliens_on)
    for (Alien* a = arena.alien_chain; a; a = a->next)
      if (a->alive && !(a->flags[0] & AF0_NOT_TARGET)) add_alien(*a);
  add_chunks(arena);
  add_bullets(arena);

  // The arena's faces name their materials by index into its own list.
  const DrawMaterialTable saved{materials.current_table, materials.current_count};
  materials.current_table = arena.materials;
  materials.current_count = arena.materials ? b.material_count : 0;
  render_scene(camera_block.position, {b.nodes, size_t(b.node_count)}, {b.faces, size_t(b.face_count)}, v, list.count,
               {list.objects.data(), size_t(SCENE_OBJECTS_MAX)});
  materials.current_table = saved.table;
  materials.current_count = saved.count;
  vertex_stack_release(v, b.vertex_count);
  arena.projected_vertices = nullptr;

  if (shell.debug_boxes) {
    draw_hot_spots(arena);
    fans_draw_boxes(arena);
  }
}

void draw_world_line(const f32 a[3], const f32 b[3], i32 colour) {
  Vertex va{}, vb{};
  project_point(camera_matrix(), a, va);
  project_point(camera_matrix(), b, vb);
  draw_line_3d(va, vb, colour);
}

void draw_wire_box(const f32 min[3], const f32 max[3]) {
  f32 corner[8][3];
  for (int c = 0; c < 8; ++c)
    for (int k = 0; k < 3; ++k) corner[c][k] = ((c >> k) & 1) ? max[k] : min[k];
  // Corners that differ in one coordinate bit share an edge.
  for (int c = 0; c < 8; ++c)
    for (int k = 0; k < 3; ++k)
      if (!((c >> k) & 1)) draw_world_line(corner[c], corner[c | (1 << k)], WIRE_BOX_COLOUR);
}
