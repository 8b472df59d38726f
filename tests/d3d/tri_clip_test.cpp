/*
 * Checks that triangles given in camera space are cut to the view and reach main_batch with the
 * right positions and blended colours. Each test builds its corners with at, hands them to
 * clip_triangle and reads the batch before the fixture flushes it. A polygon of n corners goes out
 * as n vertices and n - 2 triangles.
 */
#include "d3d/tri_clip.h"

#include <gtest/gtest.h>

#include "d3d_fixture.h"
#include "render/projection.h"
#include "shell/run/frame_clock.h"

namespace {

class TriClip : public D3DTest {
 protected:
  void SetUp() override {
    D3DTest::SetUp();
    ASSERT_EQ(start(), 1);
    DrawFrameFlag = 1;
    set_projector(0);
    // The bytes are blue, green, red and level, so the last entry packs to 0x281E140A.
    const u8 tints[3][4] = {{0, 0, 0, 0}, {250, 250, 250, 250}, {10, 20, 30, 40}};
    std::memcpy(TintTable, tints, sizeof tints);
    begin_scene();
    exec_lock(main_batch);
  }
  void TearDown() override {
    // The flush has to come while the scene is still open, and both before the base class tears
    // down.
    exec_flush(main_batch);
    end_scene();
    D3DTest::TearDown();
  }
  // A camera-space point with its clip flags and screen position.
  static Vertex at(f32 x, f32 y, f32 z) {
    const Matrix34 identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};
    const f32 p[3] = {x, y, z};
    Vertex v;
    project_point(identity, p, v);
    return v;
  }
  static int triangles() {
    int n = 0;
    // One instruction can carry several triangles, so the counts are added up.
    for (const Instruction& i : batch_instructions(main_batch))
      if (i.opcode == D3DOP_TRIANGLE) n += i.count;
    return n;
  }
  // The codes run downwards: entry 0 of TintTable is -1029 and each further entry is one less.
  static constexpr i32 kTint0 = -1029, kTint1 = -1030, kTint2 = -1031;
};

}  // namespace

TEST_F(TriClip, AnUnclippedTriangleGoesOutWholeWithItsCornersColours) {
  clip_triangle(at(0, 0, 1), at(0.5f, 0, 1), at(0, 0.5f, 1), kTint1, kTint2, kTint0);
  ASSERT_EQ(main_batch.vertex_count, 3u);
  EXPECT_EQ(batch_vertex(main_batch, 0).color, 0xFAFAFAFAu);
  EXPECT_EQ(batch_vertex(main_batch, 1).color, 0x281E140Au);  // level, red, green, blue
  EXPECT_EQ(batch_vertex(main_batch, 2).color, 0u);
  EXPECT_EQ(triangles(), 1);
}

TEST_F(TriClip, NothingIsDrawnBehindTheViewOrWhileFramesAreNotDrawn) {
  // All three depths are under the near plane's 0.05. The last call below repeats the corners that
  // are drawn whole in the test above, so only the flag can hold it back.
  clip_triangle(at(0, 0, 0.01f), at(0.5f, 0, 0.02f), at(0, 0.5f, 0.0f), kTint0, kTint0, kTint0);
  clip_triangle(at(-5, 0, 1), at(-6, 1, 1), at(-7, 0, 1), kTint0, kTint0, kTint0);  // all left
  DrawFrameFlag = 0;
  clip_triangle(at(0, 0, 1), at(0.5f, 0, 1), at(0, 0.5f, 1), kTint0, kTint0, kTint0);
  DrawFrameFlag = 1;
  EXPECT_EQ(main_batch.vertex_count, 0u);
}

TEST_F(TriClip, ACornerBehindTheNearPlaneMakesAQuadOnThePlane) {
  // Only the first corner is too near. Its two edges are cut at z = 0.05 and the cuts take its
  // place, 3 - 1 + 2 = 4 corners.
  clip_triangle(at(0, 0, 0.0f), at(0.2f, 0, 1), at(0, 0.2f, 1), kTint0, kTint1, kTint1);
  ASSERT_EQ(main_batch.vertex_count, 4u);
  EXPECT_EQ(triangles(), 2);
  int on_plane = 0;
  for (int i = 0; i < 4; ++i) on_plane += batch_vertex(main_batch, i).sz == 0.05f;
  EXPECT_EQ(on_plane, 2);
}

TEST_F(TriClip, TheLeftPlaneCutsAtXEqualsMinusZWithColoursBlended) {
  // a lies left of the view; the edge a-b crosses x = -z at t = 0.4.
  clip_triangle(at(-2, 0, 1), at(0.5f, 0, 1), at(0.5f, 0.5f, 1), kTint0, kTint1, kTint2);
  ASSERT_EQ(main_batch.vertex_count, 4u);
  bool found = false;
  for (int i = 0; i < 4; ++i) {
    const D3DTLVERTEX v = batch_vertex(main_batch, i);
    // The cut on the edge from c to a blends tints 0 and 2 into 0x100C0804, so this colour picks
    // out the a-b cut alone.
    if (v.color != 0x64646464u) continue;  // 0.4 of the way from 0 to 250
    found = true;
    EXPECT_FLOAT_EQ(v.sx, 20.0f + 0.05f);  // x / z = -1: the view's left edge
    EXPECT_FLOAT_EQ(v.sy, 60.0f + 180.4f + 0.05f);
  }
  EXPECT_TRUE(found);
}

TEST_F(TriClip, ACornerBeyondTwoSidesIsCutByBothIntoAPentagon) {
  // The plane x = -z replaces the first corner by cuts at about y = 0.64 and y = 1.56. The second
  // is still beyond y = z, which replaces it by two more, making five corners.
  clip_triangle(at(-2, 2, 1), at(-0.9f, 0.5f, 1), at(0.5f, 0.9f, 1), kTint2, kTint1, kTint0);
  EXPECT_EQ(main_batch.vertex_count, 5u);
  EXPECT_EQ(triangles(), 3);
  for (int i = 0; i < 5; ++i) {
    const D3DTLVERTEX v = batch_vertex(main_batch, i);
    EXPECT_GE(v.sx, 20.0f);
    EXPECT_LE(v.sy, 60.0f + 361.0f);
  }
}
