/*
 * Checks how a point becomes screen coordinates and clip flags. project_point takes it through a
 * 3x4 matrix and then projects it, while project_vertex projects a vertex whose x, y and z are
 * already set. Scale and centre come from the view last chosen with set_projector, which is state
 * shared by the tests, so each one chooses its view before projecting.
 */
#include "render/projection.h"

#include <gtest/gtest.h>

namespace {

const Matrix34 IDENTITY = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};

Vertex projected(f32 x, f32 y, f32 z) {
  const f32 p[3] = {x, y, z};
  Vertex v{};
  project_point(IDENTITY, p, v);
  return v;
}

TEST(Projection, ClipFlagsAtTheFrustumEdges) {
  set_projector(0);
  struct Case {
    const char* what;
    f32 x, y, z;
    u32 clip;
  };
  // A side flag needs the coordinate to pass the depth, as 5.01 passes 5, and y grows downwards.
  // At (0, 0, -1) just one flag of each opposite pair is expected.
  const Case cases[] = {
      {"inside", 0, 0, 5, 0},
      {"on the corner (tests are strict)", 5, 5, 5, 0},
      {"on the other corner", -5, -5, 5, 0},
      {"below", 0, 5.01f, 5, CLIP_BOTTOM},
      {"above", 0, -5.01f, 5, CLIP_TOP},
      {"right", 5.01f, 0, 5, CLIP_RIGHT},
      {"left", -5.01f, 0, 5, CLIP_LEFT},
      {"below and left", -6, 6, 5, CLIP_BOTTOM | CLIP_LEFT},
      {"behind: every side test sees the negative depth", 0, 0, -1, CLIP_BOTTOM | CLIP_RIGHT | CLIP_NEAR},
      {"just inside the near plane", 0, 0, 0.05f, 0},
      {"nearer than the near plane", 0, 0, 0.01f, CLIP_NEAR},
      {"at the eye", 0, 0, 0, CLIP_NEAR},
  };
  for (const Case& c : cases) EXPECT_EQ(projected(c.x, c.y, c.z).clip, c.clip) << c.what;
}

TEST(Projection, NearPointsAreStillProjectedExceptAtDepthZero) {
  set_projector(0);
  Vertex at_eye = projected(3, 4, 0);
  EXPECT_EQ(at_eye.sx, 0.0f);
  EXPECT_EQ(at_eye.sy, 0.0f);
  Vertex near = projected(0.005f, 0, 0.01f);
  // x / z is 0.5, and 300 + 0.5 * 299.95 is the same as this 1.5 * 299.95 + 0.05.
  EXPECT_FLOAT_EQ(near.sx, 1.5f * 299.95f + 0.05f);
  // Negative zero equals zero, so it must take the depth zero path too; the 7s show that zeros are
  // written, not left over.
  Vertex made{1, 1, -0.0f, 7, 7, 0};
  project_vertex(made);
  EXPECT_EQ(made.sx, 0.0f);
  EXPECT_EQ(made.sy, 0.0f);
}

TEST(Projection, EachViewSpreadsThePyramidOverItsRectangle) {
  struct Case {
    int view;
    f32 left, right, top, bottom;
  };
  // sx for x = -z and x = z, sy for y = -z and y = z.
  const Case cases[] = {
      {0, 0.05f, 599.95f, 0.05f, 360.85f},
      {1, 108.05f, 491.95f, 80.05f, 359.95f},
      {2, 72.05f, 211.95f, 10.05f, 79.95f},
      {3, 228.05f, 367.95f, 0.05f, 69.95f},
      {4, 384.05f, 523.95f, 10.05f, 79.95f},
      {7, 0.05f, 599.95f, 0.05f, 360.85f},  // any other value: the main view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    set_projector(c.view);
    // At depth 2 these corners have ratios of -1 and 1. View 1, centred on column 300, gives 300 -
    // 191.95 = 108.05 and 300 + 191.95 = 491.95.
    EXPECT_FLOAT_EQ(projected(-2, -2, 2).sx, c.left);
    EXPECT_FLOAT_EQ(projected(2, 2, 2).sx, c.right);
    EXPECT_FLOAT_EQ(projected(-2, -2, 2).sy, c.top);
    EXPECT_FLOAT_EQ(projected(2, 2, 2).sy, c.bottom);
  }
  set_projector(0);
}

TEST(Projection, TransformsByTheMatrixFirst) {
  set_projector(0);
  // Each row ends in its offset: x = -2 + 1 = -1, y = 1 + 2 = 3, z = 2 * 3 + 3 = 9.
  const Matrix34 m = {{0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 2, 3}};
  const f32 p[3] = {1, 2, 3};
  Vertex v{};
  project_point(m, p, v);
  EXPECT_EQ(v.x, -1.0f);
  EXPECT_EQ(v.y, 3.0f);
  EXPECT_EQ(v.z, 9.0f);
}

}  // namespace
