#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "raster_support.h"
#include "render/blend_table.h"
#include "render/line3d.h"
#include "render/projection.h"
#include "render/scene_walk.h"
#include "render/screen_line.h"
#include "level/traverse/camera.h"

using namespace raster_test;

namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels drawn(const TestScreen& screen) {
  Pixels p;
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x)
      if (screen.at(x, y) != BACKGROUND) p.insert({x, y});
  return p;
}

TEST(ScreenLine, RunsFollowTheSlope) {
  struct Case {
    const char* what;
    int x0, y0, x1, y1;
    Pixels want;
  };
  const std::vector<Case> cases = {
      {"one point", 5, 5, 5, 5, {{5, 5}}},
      {"horizontal, given right to left", 9, 3, 6, 3, {{6, 3}, {7, 3}, {8, 3}, {9, 3}}},
      // 4 columns of 10 rows: runs 3, 2, 3, 2.
      {"steep", 0, 0, 3, 9, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {2, 7}, {3, 8}, {3, 9}}},
      // 3 rows of 7 columns, going up: runs 2, 3, 2.
      {"shallow upward", 10, 12, 16, 10, {{10, 12}, {11, 12}, {12, 11}, {13, 11}, {14, 11}, {15, 10}, {16, 10}}},
      // The bottom frustum edge projects to row 360: held to 359.
      {"below the view", 20, 358, 20, 360, {{20, 358}, {20, 359}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestScreen screen;
    draw_line(7, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(drawn(screen), c.want);
    EXPECT_TRUE(screen.guards_intact());
  }
}

TEST(ScreenLine, TranslucentLineMapsThroughItsTable) {
  TestScreen screen;
  std::vector<u8> tables(2 * 256);
  for (int p = 0; p < 256; ++p) tables[size_t(256 + p)] = u8(p ^ 0x0F);
  BlendTables = tables.data();
  BlendTableCount = 2;
  draw_line_translucent(1, 0, 0, 3, 0);
  EXPECT_EQ(screen.at(0, 0), BACKGROUND ^ 0x0F);
  EXPECT_EQ(screen.at(3, 0), BACKGROUND ^ 0x0F);
  draw_line_translucent(2, 0, 1, 3, 1);  // no such table
  EXPECT_EQ(screen.at(0, 1), BACKGROUND);
  BlendTables = nullptr;
  BlendTableCount = 0;
}

const Matrix34 IDENTITY = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};

Vertex at(f32 x, f32 y, f32 z) {
  const f32 p[3] = {x, y, z};
  Vertex v{};
  project_point(IDENTITY, p, v);
  return v;
}

TEST(Line3d, ClippedToTheFrustum) {
  set_projector(0);
  {
    TestScreen screen;
    draw_line_3d(at(-3, 0, 1), at(-2, 0.5f, 1), 7);  // both left
    draw_line_3d(at(0, 0, -1), at(0.5f, 0, -2), 7);  // both behind
    // Ends that are not numbers pass every clip test, or are made by a cut
    // toward infinity; such segments draw nothing.
    draw_line_3d(at(0, 0, 1), at(std::nanf(""), 0, 1), 7);
    draw_line_3d(at(0, 0, 1), at(INFINITY, 0.5f, 1), 7);
    draw_segment_3d(at(0, std::nanf(""), 1), at(0.5f, 0, 1), 7, 9);
    EXPECT_TRUE(drawn(screen).empty());
  }
  {
    // One end behind the eye: cut at z = 0.05 (t = 0.475, x = 0.0475), which
    // projects to column trunc(1.95 * 299.95 + 0.05) = 584.
    TestScreen screen;
    const Vertex a = at(0, 0, 1), b = at(0.1f, 0, -1);
    draw_line_3d(a, b, 7);
    EXPECT_EQ(b.clip & CLIP_NEAR, u32(CLIP_NEAR));
    Pixels p = drawn(screen);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.begin()->first, 300);
    EXPECT_EQ(p.rbegin()->first, 584);
    for (auto [x, y] : p) EXPECT_EQ(y, 180);
    EXPECT_EQ(b.z, -1.0f);  // the caller's records are untouched
  }
  {
    // Across the view from the left edge to the right edge.
    TestScreen screen;
    draw_line_3d(at(-4, 0.3f, 2), at(4, 0.3f, 2), 300);
    Pixels p = drawn(screen);
    EXPECT_EQ(p.size(), 600u);
    EXPECT_EQ(screen.at(0, 207), 300 & 0xFF);
    EXPECT_EQ(screen.at(599, 207), 300 & 0xFF);
  }
  {
    // Colours -1024 and below draw through blend table -1024 - c.
    TestScreen screen;
    std::vector<u8> tables(256);
    for (int i = 0; i < 256; ++i) tables[size_t(i)] = u8(i + 1);
    BlendTables = tables.data();
    BlendTableCount = 1;
    draw_line_3d(at(-1, 0, 4), at(1, 0, 4), -1024);
    EXPECT_EQ(screen.at(300, 180), BACKGROUND + 1);
    BlendTables = nullptr;
    BlendTableCount = 0;
  }
}

// A vertical segment through the top and the bottom planes at x = 0.5,
// z = 2: each cut end lies on its plane at depth 2 again, so the line stays
// in column trunc(1.25 x 299.95 + 0.05) = 374, from row 0 to row 359 (the
// bottom plane projects to 360.85). A wrong cut moves an end's depth and so
// its column.
TEST(Line3d, CutAtTheTopAndBottomPlanes) {
  set_projector(0);
  TestScreen screen;
  draw_line_3d(at(0.5f, -4, 2), at(0.5f, 4, 2), 7);
  Pixels want;
  for (int y = 0; y < SCREEN_H; ++y) want.insert({374, y});
  EXPECT_EQ(drawn(screen), want);
  EXPECT_TRUE(screen.guards_intact());
}

// A shaded segment cut at the right plane: t = 1 / 3 from the inside end,
// so the cut end takes 10 + 20 / 3, truncated: 16, and the ramp of 300
// pixels ends on 10 + 6 x 299 / 300, truncated: 15.
TEST(Line3d, ShadedSegmentCutAtASidePlane) {
  set_projector(0);
  TestScreen screen;
  draw_segment_3d(at(0, 0, 1), at(3, 0, 1), 10, 30);
  Pixels p = drawn(screen);
  ASSERT_EQ(p.size(), 300u);  // columns 300..599 of row 180
  EXPECT_EQ(p.begin()->first, 300);
  EXPECT_EQ(screen.at(300, 180), 10);
  EXPECT_EQ(screen.at(599, 180), 15);
}

// A shaded segment cut at the near plane: the cut end takes the colour of
// the point where it was cut (t = 0.475 of the way from 10 to 30: 19).
TEST(Line3d, ShadedSegmentCarriesItsColoursThroughTheCut) {
  set_projector(0);
  TestScreen screen;
  draw_segment_3d(at(0, 0, 1), at(0.1f, 0, -1), 10, 30);
  Pixels p = drawn(screen);
  ASSERT_EQ(p.size(), 285u);  // columns 300..584 of row 180
  EXPECT_EQ(screen.at(300, 180), 10);
  EXPECT_EQ(screen.at(584, 180), 18);  // 10 + 9 x 284 / 285, truncated
  for (auto [x, y] : p) {
    EXPECT_GE(screen.at(x, y), 10);
    EXPECT_LE(screen.at(x, y), 19);
  }
}

}  // namespace

namespace {

// A beam keeps its second end's height in its depth (its B only places it
// on the tree); it is drawn with the camera, from colour 17 to colour 37.
TEST(Line3d, BeamObjectEndsAtTheHeightKeptInItsDepth) {
  TestScreen screen;
  const CameraBlock saved = camera_block;
  const f32 identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  std::copy(identity, identity + 12, camera_block.camera_matrix);
  SceneObject beam{};
  beam.A[2] = 5.0f;
  beam.B[0] = 2.0f, beam.B[2] = 99.0f;
  beam.depth = 10.0f;
  draw_segment_object(beam);
  camera_block = saved;
  const Matrix34 m = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};
  const f32 a[3] = {0, 0, 5}, b[3] = {2, 0, 10};
  Vertex va, vb;
  project_point(m, a, va);
  project_point(m, b, vb);
  EXPECT_EQ(screen.at(int(va.sx), int(va.sy)), 17);
  const int n = int(vb.sx) - int(va.sx);  // the ramp's last pixel: 17 + 20 n / (n + 1), truncated
  EXPECT_EQ(screen.at(int(vb.sx), int(vb.sy)), 17 + 20 * n / (n + 1));
  EXPECT_EQ(screen.at(int(vb.sx) + 1, int(vb.sy)), BACKGROUND);
}

}  // namespace
