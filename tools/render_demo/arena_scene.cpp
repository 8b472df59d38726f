/*
 * Builds two kinds of data, lists of materials and parsed arena blocks, and draws a chosen view of
 * them with a sky, crates and a beam. Creation fills the scene plus two file-level globals, the
 * images and the crate model, so a second scene would replace what the first one uses. A draw
 * points the renderer's globals at the scene, collects the objects, projects the arena's vertices
 * and hands everything to the scene walk, which calls back into the crate drawing. Under d3dgame
 * the textures must be made after creation and given back before destruction, because both steps
 * walk the material lists.
 */
#include "render_demo/arena_scene.h"

#include <cmath>
#include <cstring>

#include "d3d/back_surface.h"
#include "d3d/backdrop_surfaces.h"
#include "d3d/d3d_device.h"
#include "d3d/exec_batch.h"
#include "d3d/texture.h"
#include "level/traverse/camera.h"
#include "mkdata/sample_arenas.h"
#include "mkdata/sample_materials.h"
#include "render/backdrop.h"
#include "render/blend_table.h"
#include "render/line3d.h"
#include "render/material.h"
#include "render/projection.h"
#include "render/screen_buffer.h"
#include "render/sort_list.h"
#include "render/triangle.h"
#include "render/vertex_stack.h"
#include "render_demo/demo_scene.h"
#include "shell/memory/mem_heap.h"
#include "shell/program.h"
#include "shell/vec_maths.h"

namespace render_demo {

namespace {

constexpr int SKY_W = 1800;  // five columns a degree: one turn
constexpr int SKY_H = 240;
constexpr i32 SKY_VERTICAL_OFFSET = 190;  // the hills' line at the middle of the view

// The images the material lists point into.
struct Images {
  std::vector<u8> level;
  // One buffer per arena with materials of its own. When the outer vector grows, the inner vectors
  // are moved and keep their storage, so pointers into the pixels stay good.
  std::vector<std::vector<u8>> own;
};
Images images;

// A crate: a cube two units wide, drawn through the depth sort list.
struct Crate {
  const char* arena;
  f32 position[3];
  f32 yaw;
};
// Positions are cube centres: z = 1 puts the bottom at height 0, and z = 5 spans heights 4 to 6.
constexpr Crate CRATES[] = {
    {"ROOM1", {24.0f, 20.0f, 1.0f}, 20.0f},
    {"ROOM1", {8.0f, 34.0f, 1.0f}, 0.0f},
    {"ROOM1", {47.0f, 33.0f, 5.0f}, 65.0f},
    {"HALL1", {112.0f, 24.0f, 1.0f}, 45.0f},
    {"HALL1", {136.0f, 62.0f, 1.0f}, 10.0f},
};

constexpr f32 CUBE_CORNERS[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Each side's corners counter-clockwise seen from outside.
constexpr int CUBE_SIDES[6][4] = {{4, 5, 6, 7}, {0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

struct CrateModel {
  Face faces[12];
  ModelPart part;
  Material* table[1];
};
CrateModel crate_model;
// Set by arena_draw before the walk, because a draw callback receives nothing but its object.
Matrix34 current_camera;

// Fills the shared model with two triangles per side. Side {4, 5, 6, 7} becomes 4, 6, 5 and 4, 7,
// 6. The same index picks corner and texture coordinate, so reversing the winding leaves the
// picture in place on the side.
void build_crate_model(Material* material) {
  const TexCoord uv[4] = {{0, 0}, {32, 0}, {32, 32}, {0, 32}};
  for (int s = 0; s < 6; ++s) {
    // Turned so that a side facing the viewer runs clockwise on the screen.
    const int tri[2][3] = {{0, 2, 1}, {0, 3, 2}};
    for (int t = 0; t < 2; ++t) {
      Face& f = crate_model.faces[2 * s + t];
      f = Face{};
      for (int k = 0; k < 3; ++k) {
        f.vertex[k] = u16(CUBE_SIDES[s][tri[t][k]]);
        f.uv[k] = uv[tri[t][k]];
      }
      f.code = 0;
    }
  }
  crate_model.part = ModelPart{};
  crate_model.part.vertex_count = 8;
  crate_model.part.face_count = 12;
  crate_model.part.vertices = CUBE_CORNERS;
  crate_model.part.faces = crate_model.faces;
  crate_model.table[0] = material;
}

// Places the cube in the world first and then applies the camera. The sort list takes the crate's
// table as an argument; the direct path has to swap it into the global materials and put the
// arena's table back, since the walk goes on drawing arena faces with it.
void draw_crate(SceneObject& object) {
  const Crate& c = *static_cast<const Crate*>(object.model);
  Matrix34 place, m;
  matrix_from_two_angles(0.0f, c.yaw, c.position[0], c.position[1], c.position[2], place);
  matrix_mul34(current_camera, place, m);
  const DrawMaterialTable table{crate_model.table, 1};
  if (ObjectSortFlag) {
    sort_list_add_model(&crate_model.part, 1, m, table, 0);
    return;
  }
  const DrawMaterialTable saved{materials.current_table, materials.current_count};
  materials.current_table = table.table, materials.current_count = table.count;
  draw_model_sorted(&crate_model.part, 1, m, 0);
  materials.current_table = saved.table, materials.current_count = saved.count;
}

// Applies just the third row of the matrix. view_matrix leaves that row unscaled, so the result is
// the distance along the view direction in world units.
f32 camera_depth(const Matrix34& camera, const f32 p[3]) {
  return camera.m[8] * p[0] + camera.m[9] * p[1] + camera.m[10] * p[2] + camera.m[11];
}

// Repeats the colour index in all four bytes: 0x12 gives 0x12121212.
u32 fill_word(u8 colour) { return colour * 0x01010101u; }

// The scene's sky as the level's backdrop.
void sky_set(const ArenaScene* s) {
  // Starts from a blank backdrop so nothing of the previous one remains. The picture pointer
  // borrows the scene's sky, which is why both callers save the global first and restore it
  // afterwards.
  backdrop = Backdrop{};
  backdrop.picture = s->sky.data();
  backdrop.picture_bytes = s->sky.size();
  backdrop.W = SKY_W;
  backdrop.H = SKY_H;
  backdrop.picture_size = (SKY_W + 4) * SKY_H;
  backdrop.fill_above = fill_word(mkdata::RAMP_WATER.base + 1);
  backdrop.fill_below = fill_word(mkdata::RAMP_SLIME.base + 2);
  backdrop.vertical_offset = SKY_VERTICAL_OFFSET;
}

// Every material of the scene, the level's and the arenas' own.
template <class Fn>
void each_material(ArenaScene* s, Fn fn) {
  // Walks the lists that own the materials, not the arenas' resolved tables, where a shared level
  // material could turn up more than once. This keeps acquire and release in step.
  for (i32 i = 0; i < s->level_count; ++i) fn(s->level_list[i]);
  for (DemoArena& d : s->arenas)
    for (i32 i = 0; i < d.own_count; ++i) fn(d.own_list[i]);
}

Material* find_in_list(Material* list, i32 count, const char* name) {
  for (i32 i = 0; i < count; ++i)
    if (std::strcmp(list[i].name, name) == 0) return &list[i];
  return nullptr;
}

}  // namespace

// Builds the rows right, down and forward. Heading 0 and pitch 0 give right (0, -1, 0), down (0,
// 0, -1) and forward (1, 0, 0). Right comes from the heading alone, so it keeps unit length even
// when looking straight up.
Matrix34 view_matrix(const f32 eye[3], f32 heading, f32 pitch) {
  f32 sh, ch, sp, cp;
  sin_cos(heading, sh, ch);
  sin_cos(pitch, sp, cp);
  const f64 forward[3] = {f64(cp) * ch, f64(cp) * sh, sp};
  const f64 right[3] = {sh, -ch, 0.0};
  const f64 down[3] = {forward[1] * right[2] - forward[2] * right[1], forward[2] * right[0] - forward[0] * right[2],
                       forward[0] * right[1] - forward[1] * right[0]};
  // The normal view's projection factors: 1 / (zoom x 0.5) across and
  // 1 / (zoom x 360 / 600 x 0.5) down, for the zoom of 2.4.
  const f64 scale[3] = {1.0 / 1.2, 1.0 / 0.72, 1.0};
  const f64* rows[3] = {right, down, forward};
  Matrix34 m;
  for (int i = 0; i < 3; ++i) {
    f64 t = 0.0;
    for (int j = 0; j < 3; ++j) {
      m.m[4 * i + j] = f32(rows[i][j] * scale[i]);
      t += rows[i][j] * eye[j];
    }
    // Moves the eye to the origin. The dot product is summed unscaled, so it needs the same factor
    // as the rest of its row.
    m.m[4 * i + 3] = f32(-t * scale[i]);
  }
  return m;
}

ArenaScene* arena_scene_create() {
  using namespace mkdata;
  auto* s = new ArenaScene{};
  images = Images{};
  images.level = material_image("LEVEL1S.MTI", sample_level_materials(1));
  build_materials(images.level, s->level_count, s->level_list, nullptr, "LEVEL1S.MTI");

  // The name lookup works on the global lists, so they are lent to this scene for the loop and
  // restored after it.
  const MaterialState saved = materials;
  materials.main_list = s->level_list;
  materials.main_count = s->level_count;
  for (const SampleArena& a : sample_arenas(1)) {
    DemoArena d{a.name, {}, nullptr, nullptr, 0};
    const Bytes block = arena_block_bytes(sample_arena_geometry(a));
    arena_block_parse(block, a.name, d.block);
    if (!a.own_materials.empty()) {
      images.own.push_back(material_image(a.name, a.own_materials));
      build_materials(images.own.back(), d.own_count, d.own_list, nullptr, a.name);
    }
    // Set for every arena, also with a null list and count 0, so that names are not resolved
    // against the previous arena's materials.
    materials.overlay_list = d.own_list;
    materials.overlay_count = d.own_count;
    lookup_materials_quiet(d.block.material_count,
                           {d.block.material_names, size_t(d.block.material_count) * ARENA_NAME_BYTES}, &d.table);
    // Copies the raw pointers; from here the scene's entry owns the table, the list and the block,
    // and arena_scene_destroy frees them.
    s->arenas.push_back(d);
  }
  materials = saved;
  build_crate_model(find_in_list(s->level_list, s->level_count, "STRIPE1"));

  s->sky = sky_panorama(SKY_W, SKY_H);
  const Palette p = sample_level_palette();
  std::copy(p.begin(), p.end(), s->palette.begin());
  s->blend = darker_shades_table();
  return s;
}

void arena_scene_destroy(ArenaScene* s) {
  for (DemoArena& d : s->arenas) {
    if (d.table) MemFree(d.table);
    if (d.own_list) MemFree(d.own_list);
    arena_block_free(d.block);
  }
  if (s->level_list) MemFree(s->level_list);
  // Dropped after the lists that point into it. The crate model still refers to the freed level
  // list until the next creation, so crates can be drawn only while a scene exists.
  images = Images{};
  delete s;
}

void arena_scene_d3d_make(ArenaScene* s) {
  texture_palette_set(s->palette.data(), 3);
  each_material(s, [](Material& m) { texture_acquire(m); });
  // The blend table's darker shades: black a third of the way.
  for (int k = 0; k < 4; ++k) tint_set(k, 0, 0, 0, 85);
  // The backdrop calls read the global, so the scene's sky stands in for it while the surfaces are
  // made.
  const Backdrop saved = backdrop;
  sky_set(s);
  backdrop_texture_init();
  backdrop_surfaces_make();
  backdrop = saved;
}

void arena_scene_d3d_free(ArenaScene* s) {
  backdrop_surfaces_free();
  backdrop_texture_free();
  each_material(s, [](Material& m) { texture_release(m); });
}

const DemoArena* arena_find(const ArenaScene* s, const std::string& name) {
  for (const DemoArena& d : s->arenas)
    if (d.name == name) return &d;
  return nullptr;
}

// Projects every vertex once, so faces sharing a corner share the result. If the vertex stack has
// no room it returns before touching any global, and nothing is drawn.
void arena_draw(const DemoArena& arena, const Matrix34& camera, const f32 eye[3], std::span<SceneObject> objects,
                i32 object_count) {
  const ArenaBlock& b = arena.block;
  Vertex* v = vertex_stack_alloc(b.vertex_count);
  if (!v) return;
  for (i32 i = 0; i < b.vertex_count; ++i) {
    const f32 p[3] = {b.vertices[i].x, b.vertices[i].y, b.vertices[i].z};
    project_point(camera, p, v[i]);
  }
  const DrawMaterialTable saved{materials.current_table, materials.current_count};
  materials.current_table = arena.table;
  materials.current_count = b.material_count;
  current_camera = camera;
  render_scene(eye, {b.nodes, size_t(b.node_count)}, {b.faces, size_t(b.face_count)}, v, object_count, objects);
  materials.current_table = saved.table;
  materials.current_count = saved.count;
  vertex_stack_release(v, b.vertex_count);
}

// Fills the span from the front and returns the number used; objects that no longer fit are left
// out. Both sample arenas yield three: ROOM1 three crates, HALL1 two crates and the beam.
i32 arena_objects(const ArenaView& view, const Matrix34& camera, std::span<SceneObject> objects) {
  i32 n = 0;
  for (const Crate& c : CRATES) {
    if (std::strcmp(c.arena, view.arena) != 0 || n >= i32(objects.size())) continue;
    SceneObject& o = objects[size_t(n++)];
    o = SceneObject{};
    o.draw = draw_crate;
    o.model = const_cast<Crate*>(&c);
    o.depth = camera_depth(camera, c.position);
    // The half width of 1.5 covers the cube at any yaw: turned by 45 degrees, its corners reach
    // 1.414 from the centre.
    for (int k = 0; k < 3; ++k) o.A[k] = c.position[k] - 1.5f, o.B[k] = c.position[k] + 1.5f;
  }
  if (std::strcmp(view.arena, "HALL1") == 0 && n < i32(objects.size())) {
    SceneObject& beam = objects[size_t(n++)];
    beam = SceneObject{};
    beam.draw = draw_segment_object;
    beam.flags = OBJECT_SEGMENT_SPLIT;
    // A segment object keeps its two end points in A and B, where a crate keeps the corners of its
    // box.
    const f32 a[3] = {90.0f, 26.0f, 7.0f}, b[3] = {146.0f, 26.0f, 7.0f};
    std::copy(a, a + 3, beam.A);
    std::copy(b, b + 3, beam.B);
    beam.depth = b[2];  // the second end's height
  }
  return n;
}

void arena_scene_draw(ArenaScene* s, const ArenaView& view, std::span<const SceneObject> extra) {
  const DemoArena* arena = arena_find(s, view.arena);
  if (!arena) return;
  const CameraBlock saved_camera = camera_block;
  const Backdrop saved_backdrop = backdrop;
  u8* const saved_blend = BlendTables;
  const i32 saved_blend_count = BlendTableCount;

  const Matrix34 camera = view_matrix(view.eye, view.heading, view.pitch);
  std::copy(std::begin(camera.m), std::end(camera.m), camera_block.camera_matrix);
  // Turns an angle counted from +x towards +y into one counted from +y towards +x: heading 35
  // gives 55, and -10 gives 100.
  camera_block.backdrop_heading = 90.0f - view.heading;
  camera_block.view_pitch_sine = sin_deg(-view.pitch);  // the game's view pitch is positive looking down
  camera_block.zoom = camera_block.second_zoom = 2.4f;
  sky_set(s);
  BlendTables = s->blend.data();
  BlendTableCount = 1;
  set_projector(0);
  DetailFlag = 1;
  AltSpanGroupFlag = {1, 0};

  // d3dgame blits the sky's surfaces and draws the scene through its
  // execute buffer.
  const i32 view_size[2] = {SCREEN_W, SCREEN_H};
  const bool d3d = is_d3dgame();
  if (d3d) {
    backdrop_blit(nullptr, view_size);
    begin_scene();
    exec_lock(main_batch);
  } else {
    draw_backdrop(nullptr, view_size);
  }
  // Extra objects are taken until half the array is in use and the rest are dropped. The walk
  // receives the whole array with n as the used count, so free slots remain behind the objects.
  SceneObject objects[SCENE_OBJECTS_MAX];
  i32 n = arena_objects(view, camera, objects);
  for (const SceneObject& o : extra)
    if (n < SCENE_OBJECTS_MAX / 2) objects[n++] = o;
  arena_draw(*arena, camera, view.eye, objects, n);
  if (d3d) {
    // The batch is flushed while the scene is still open, and before the blend table and camera
    // are put back below.
    exec_flush(main_batch);
    end_scene();
  }

  camera_block = saved_camera;
  backdrop = saved_backdrop;
  BlendTables = saved_blend;
  BlendTableCount = saved_blend_count;
}

}  // namespace render_demo
