// The tornado's particles drawn by the scene walk: a torn triangle is hung
// in a leaf of its arena's tree and drawn there with its face's material,
// while the face it was torn from is hidden.
#include <gtest/gtest.h>

#include <array>

#include "level/effects/chunk_fixture.h"
#include "level/events/end_level.h"
#include "level/traverse/geometry_fixture.h"
#include "platform/sound.h"

namespace {

class TornadoDrawTest : public ChunkTest {
 protected:
  void SetUp() override {
    ChunkTest::SetUp();
    SndSetup(0);
    set_projector(0);
  }
  void TearDown() override {
    end_level_free();
    ChunkTest::TearDown();
  }
  // Draws arena A's tree as the scene walk does (its own faces through
  // `vertices`, projected by the identity camera).
  void draw(TestGeometry& g) {
    std::vector<Vertex> vertices(g.vertices_.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
      const f32 p[3] = {g.vertices_[i].x, g.vertices_[i].y, g.vertices_[i].z};
      Matrix34 identity{};
      std::memcpy(identity.m, camera_block.camera_matrix, sizeof identity.m);
      project_point(identity, p, vertices[i]);
    }
    clear_screen();
    const f32 eye[3] = {0, 0, 0};
    std::array<SceneObject, SCENE_OBJECTS_MAX> objects{};
    render_scene(eye, g.nodes_, g.faces_, vertices.data(), 0, objects);
  }
  int count(u8 colour) {
    int n = 0;
    for (int i = 0; i < SCREEN_PIXELS; ++i) n += ScreenBuffer[i] == colour;
    return n;
  }
};

TEST_F(TornadoDrawTest, TornTriangleIsDrawnInsteadOfItsFace) {
  // One triangle 10 ahead, facing the viewer, in palette colour 5; the
  // plane of its node lies behind it, the viewer on its front side.
  TestGeometry g;
  g.plane({0, 0, -1}, 20, {{Vec3{-2, -2, 10}, Vec3{2, -2, 10}, Vec3{0, 2, 10}}});
  g.faces_[0].code = -5;
  A.block = g.block();
  draw(g);
  const int face_pixels = count(5);
  ASSERT_GT(face_pixels, 100) << "the face itself";

  const f32 centre[3] = {0, 0, 0};
  end_level_start(centre);
  while (end_level.pending) end_level_effect_update();
  ASSERT_NE(end_level.active, nullptr);
  EXPECT_EQ(g.faces_[0].flags & 0x30, 0x30u);
  draw(g);
  EXPECT_NEAR(count(5), face_pixels, face_pixels / 20) << "the particle, where the face was";

  // Another arena's tree does not draw it.
  TestGeometry other;
  other.plane({0, 0, -1}, 20, {{Vec3{-2, -2, 10}, Vec3{2, -2, 10}, Vec3{0, 2, 10}}}, false, FACE_HIDDEN);
  draw(other);
  EXPECT_EQ(count(5), 0);
}

}  // namespace
