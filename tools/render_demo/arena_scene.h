// The sample arenas drawn through the scene walk: each arena's geometry
// block parsed by the game's reader, its materials resolved the way the game
// resolves them (the level list, then the arena's own list), the sky behind
// it and a few objects in it (crates that go through the depth sort list, a
// beam that is cut at the planes it crosses).
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "level/traverse/arena_block.h"
#include "render/matrix.h"
#include "render/model.h"

struct Material;

namespace render_demo {

// The game's normal view from `eye`: heading in degrees (0 looks along +x,
// 90 along +y), pitch in degrees (up positive), with the projection factors
// of the normal zoom.
Matrix34 view_matrix(const f32 eye[3], f32 heading, f32 pitch);

struct ArenaView {
  const char* arena;
  f32 eye[3];
  f32 heading;
  f32 pitch;
};

// The views of the golden images, written as arena_NN.png.
constexpr std::array<ArenaView, 6> ARENA_GOLDEN_VIEWS = {{
    {"ROOM1", {4.0f, 4.0f, 7.0f}, 35.0f, -12.0f},
    {"ROOM1", {58.0f, 36.0f, 12.0f}, 215.0f, -20.0f},
    {"ROOM1", {30.0f, 20.0f, 3.0f}, 0.0f, 25.0f},
    {"HALL1", {88.0f, 26.0f, 6.0f}, -10.0f, -5.0f},
    {"HALL1", {140.0f, 66.0f, 9.0f}, 250.0f, -15.0f},
    {"HALL1", {130.0f, 24.0f, 4.0f}, 180.0f, 0.0f},
}};

struct DemoArena {
  std::string name;
  ArenaBlock block;
  Material** table;  // the resolved materials, one per name of the block
  Material* own_list;
  i32 own_count;
};

struct ArenaScene {
  std::vector<DemoArena> arenas;
  Material* level_list;
  i32 level_count;
  std::vector<u8> sky;
  std::array<u8, 768> palette;
  std::vector<u8> blend;  // one table: a darker shade of each colour
};

// The arenas of the sample level data of level directory 1. The memory heap
// must be set up; one scene at a time.
ArenaScene* arena_scene_create();
void arena_scene_destroy(ArenaScene* scene);
const DemoArena* arena_find(const ArenaScene* scene, const std::string& name);

// d3dgame's textures of the scene's materials and its sky, made on a
// started device from the scene's palette, and given back.
void arena_scene_d3d_make(ArenaScene* scene);
void arena_scene_d3d_free(ArenaScene* scene);

// Draws the view: the sky, then the arena with its objects and the extra
// objects given; in d3dgame through its device into the back surface.
void arena_scene_draw(ArenaScene* scene, const ArenaView& view, std::span<const SceneObject> extra = {});
// Draws only the arena's geometry (and the objects given) for the camera,
// under its material table.
void arena_draw(const DemoArena& arena, const Matrix34& camera, const f32 eye[3], std::span<SceneObject> objects,
                i32 object_count);
// The objects of the view's arena: crates and a beam.
i32 arena_objects(const ArenaView& view, const Matrix34& camera, std::span<SceneObject> objects);

}  // namespace render_demo
