#include "d3d/sprite_quad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "alien/alien.h"
#include "alien/actors/alien_draw.h"
#include "alien/actors/alien_type.h"
#include "d3d/emit.h"
#include "d3d/texture.h"
#include "d3d_fixture.h"
#include "level/traverse/camera.h"
#include "level/effects/chunk.h"
#include "render/projection.h"
#include "render/scene_walk.h"
#include "shell/memory/mem_heap.h"

namespace {

// An image set of n images of w x h, image j filled with j + 1.
struct ImageSet {
  std::vector<u8> pixels;
  Material m{};
  ImageSet(std::string_view name, int n, int w, int h) : pixels(size_t(n * w * h)) {
    for (int j = 0; j < n; ++j) std::fill_n(pixels.begin() + j * w * h, w * h, u8(j + 1));
    m.width = w;
    m.height = h;
    m.flags = u32(n) << 16;
    m.pixels = pixels.data();
    m.image_bytes = u32(pixels.size());
    name.copy(m.name, MATERIAL_NAME_SIZE);
  }
};

// A projector with its centre at (300, 180) and 100 pixels per unit of x / z.
void test_projector(Vertex& v) {
  v.sx = 300.0f + 100.0f * v.x / v.z;
  v.sy = 180.0f + 100.0f * v.y / v.z;
}

struct Corner {
  f32 x, y, u, v;  // view pixels; texels of the atlas
};

class SpriteQuad : public D3DTest {
 protected:
  void SetUp() override {
    D3DTest::SetUp();
    ASSERT_EQ(start(), 1);
    ramp_palette();
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    saved_projector_ = CurrentProjector;
    CurrentProjector = test_projector;
    camera_block = CameraBlock{};
    const f32 identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::copy(std::begin(identity), std::end(identity), camera_block.camera_matrix);
    camera_block.zoom = 2.0f;
    camera_block.viewport_width = 600;
    camera_block.viewport_height = 360;
    materials.current_table = scene_table_;
    materials.current_count = 1;
    begin_scene();
    exec_lock(main_batch);
  }
  void TearDown() override {
    exec_flush(main_batch);
    end_scene();
    chunk_atlases_free();
    EXPECT_EQ(mem_heap.stats.current_allocs, 0u);
    mem_heap_forget();
    CurrentProjector = saved_projector_;
    camera_block = CameraBlock{};
    D3DTest::TearDown();
  }
  // The two triangles of the last quad: corners (0, 1, 2) and (0, 2, 3).
  void expect_quad(const ChunkAtlas& atlas, const Corner (&want)[4], f32 depth) {
    ASSERT_EQ(main_batch.vertex_count, 6u);
    const Texture* t = atlas.atlas.texture;
    ASSERT_NE(t, nullptr);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    const f32 ox = f32(back_surface.view_origin[0]), oy = f32(back_surface.view_origin[1]);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      const Corner& w = want[order[i]];
      const D3DTLVERTEX v = batch_vertex(main_batch, i);
      EXPECT_FLOAT_EQ(v.sx, ox + w.x);
      EXPECT_FLOAT_EQ(v.sy, oy + w.y);
      EXPECT_FLOAT_EQ(v.sz, depth);
      EXPECT_FLOAT_EQ(v.rhw, 1.0f / depth);
      EXPECT_EQ(v.color, 0xFFFFFFFFu);
      EXPECT_NEAR(v.tu, w.u * t->inv_width, 1e-6);
      EXPECT_NEAR(v.tv, w.v * t->inv_height, 1e-6);
    }
    // The scene's own material table is back.
    EXPECT_EQ(materials.current_table, scene_table_);
  }
  Material* scene_table_[1]{};
  Projector saved_projector_ = nullptr;
};

}  // namespace

TEST_F(SpriteQuad, AChunkSpriteIsItsFramesAtlasImageAtItsPlaceAndDepth) {
  // Five 8 x 4 images: a 3 x 2 atlas, image 1 at texel (8, 0).
  ImageSet set("BUBB", 5, 8, 4);
  ASSERT_NE(build_chunk_atlas(set.m, chunk_atlases.level[6]), nullptr);
  Chunk c{};
  c.matrix = Matrix34{{1, 0, 0, 1.0f, 0, 1, 0, 0.5f, 0, 0, 1, 4.0f}};
  c.sprite.picture = ChunkSprite{set.pixels.data(), 8, 4, 32, 5};
  // Scale trunc(600 x 8 / (4 x 2)) = 600.
  c.sprite.size = 8.0f;
  c.sprite.frame_rate = 1.0f;
  c.life = 3;  // frame (5 - 1) - (3 mod 5) = 1
  SceneObject o{};
  o.model = &c;
  chunk_draw_sprite(o);
  // Centre (325, 192.5) truncated to (325, 192); 8 x 600 = 4800 / 256 = 18
  // wide, 4 x 600 = 2400 / 256 = 9 high, half widths 9 and 4.
  const Corner want[4] = {{316, 188, 8.5f, 0.5f}, {334, 188, 15.5f, 0.5f}, {334, 197, 15.5f, 3.5f},
                          {316, 197, 8.5f, 3.5f}};
  expect_quad(chunk_atlases.level[6], want, 4.0f);
}

TEST_F(SpriteQuad, AQuadIsClippedToTheViewportWithItsTextureCut) {
  ImageSet set("TRAIL", 1, 10, 10);
  ASSERT_NE(build_chunk_atlas(set.m, chunk_atlases.level[0]), nullptr);
  camera_block.viewport_origin_x = 20;
  SpriteDraw d{};
  d.width = d.height = 10;
  d.scale_x = d.scale_y = 512;  // 20 x 20 pixels
  d.centre_x = 20;              // half of it left of the viewport
  d.centre_y = 50;
  d.pixels = set.pixels.data();
  draw_sprite_d3d(d, 2.0f);
  const Corner want[4] = {{20, 40, 5.0f, 0.5f}, {30, 40, 9.5f, 0.5f}, {30, 60, 9.5f, 9.5f}, {20, 60, 5.0f, 9.5f}};
  expect_quad(chunk_atlases.level[0], want, 2.0f);

  // Wholly outside, behind the eye, or from pixels no atlas holds: nothing.
  exec_flush(main_batch);
  exec_lock(main_batch);
  d.centre_x = 5;
  draw_sprite_d3d(d, 2.0f);
  d.centre_x = 300;
  draw_sprite_d3d(d, 0.01f);
  std::vector<u8> other(100, 1);
  d.pixels = other.data();
  draw_sprite_d3d(d, 2.0f);
  d.pixels = set.pixels.data() + 100;  // just past the set's one image
  draw_sprite_d3d(d, 2.0f);
  EXPECT_EQ(main_batch.vertex_count, 0u);
}

TEST_F(SpriteQuad, AnAlienSpriteGetsItsAtlasOnFirstUseAndDrawsItsFrame) {
  // Four 16 x 8 images: a 2 x 2 atlas, image 3 at texel (16, 8).
  ImageSet set("SPRITEA", 4, 16, 8);
  materials.main_list = &set.m;
  materials.main_count = 1;
  auto a = std::make_unique<Alien>();
  a->pos[0] = 0.0f;
  a->pos[1] = 0.0f;
  a->pos[2] = 5.0f;
  a->anim_frame = 7;  // wraps to 3
  a->anim_pos = 7.0f;
  BoxTypeBehaviour& box = a->behaviour.box;
  box.box_size[0] = 2.0f;
  box.box_size[2] = 1.0f;
  std::string_view("SPRITEA").copy(box.box_type_name, sizeof box.box_type_name);
  SceneObject o{};
  o.model = a.get();
  alien_draw_sprite(o);
  const ChunkAtlas* atlas = chunk_atlas_of(&set.m);
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(chunk_atlases.aliens, atlas);
  EXPECT_EQ(atlas->next, nullptr);
  EXPECT_EQ(a->anim_frame, 3);
  // Scale x trunc(256 x 600 x 2 / (5 x 2 x 16)) = 1920: 120 pixels wide;
  // scale y trunc(256 x 600 x 1 / (5 x 2 x 8)) = 1920: 60 high; centred on
  // (300, 180).
  const Corner want[4] = {{240, 150, 16.5f, 8.5f}, {360, 150, 31.5f, 8.5f}, {360, 210, 31.5f, 15.5f},
                          {240, 210, 16.5f, 15.5f}};
  expect_quad(*atlas, want, 5.0f);
  // A second drawing uses the same atlas.
  alien_draw_sprite(o);
  EXPECT_EQ(chunk_atlases.aliens, atlas);
  EXPECT_EQ(atlas->next, nullptr);
  materials.main_list = nullptr;
  materials.main_count = 0;
}

TEST_F(SpriteQuad, AnExplosionFrameIsDrawnWithThatFramesOwnTexture) {
  // Three 16 x 16 frames of "EXPLODE", each a texture of its own.
  ImageSet set("EXPLODE", 3, 16, 16);
  materials.main_list = &set.m;
  materials.main_count = 1;
  texture_acquire(set.m);
  explosion_textures_init();
  ASSERT_EQ(d3d_textures.explosion_count, 3);
  // One triangle facing the eye, in the explosion type's material 0.
  const f32 corners[3][3] = {{-1, -1, 5}, {1, -1, 5}, {0, 1, 5}};
  Face face{};
  face.vertex[0] = 0, face.vertex[1] = 1, face.vertex[2] = 2;
  face.uv[0] = {1, 1}, face.uv[1] = {14, 1}, face.uv[2] = {7, 14};
  ModelPart part{};
  part.vertex_count = 3;
  part.face_count = 1;
  part.vertices = corners;
  part.faces = &face;
  Material* table[1] = {&set.m};
  AlienType& t = enemy_table.entries[0];
  const AlienType saved = t;
  t.parts = &part;
  t.part_count = 1;
  t.materials = table;
  t.material_count = 1;
  auto a = std::make_unique<Alien>();
  a->type = &t;
  const f32 identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  std::copy(std::begin(identity), std::end(identity), a->view_matrix);
  SceneObject o{};
  o.model = a.get();
  // The texture each frame draws with: the texture state its face set.
  auto drawn_with = [&](i16 frame) {
    exec_state.texture_handle = 0;
    const u32 before = main_batch.vertex_count;
    a->anim_frame = frame;
    alien_draw_model(o);
    EXPECT_EQ(main_batch.vertex_count, before + 3);
    return exec_state.texture_handle;
  };
  EXPECT_EQ(drawn_with(2), d3d_textures.explosion_frames[2]->texture->handle);
  EXPECT_EQ(drawn_with(1), d3d_textures.explosion_frames[1]->texture->handle);
  EXPECT_EQ(drawn_with(0), set.m.texture->handle);
  EXPECT_EQ(drawn_with(7), set.m.texture->handle);  // not in the picture: the first
  EXPECT_NE(d3d_textures.explosion_frames[2]->texture->handle, set.m.texture->handle);
  // The type's table is its own again.
  EXPECT_EQ(table[0], &set.m);
  t = saved;
  explosion_textures_free();
  texture_release(set.m);
  materials.main_list = nullptr;
  materials.main_count = 0;
}
