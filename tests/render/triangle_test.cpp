#include "render/triangle.h"

#include <gtest/gtest.h>

#include <vector>

#include "level/traverse/camera.h"
#include "raster_support.h"

using namespace raster_test;

namespace {

Vertex corner(f32 sx, f32 sy, f32 z = 1.0f) { return Vertex{0, 0, z, sx, sy, 0}; }

// Records which slot each filler call went through, with the span or
// half-triangle state it was handed.
std::vector<int> slots_called;
std::vector<SpanState> spans_seen;
std::vector<AffineState> halves_seen;
template <int Slot>
void spy() {
  slots_called.push_back(Slot);
  if (Slot < SPAN_SLOT_HALF_TRIANGLE) spans_seen.push_back(span_state);
  else halves_seen.push_back(affine_state);
}

class Triangle : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectSpanFillers(0);
    DetailFlag = 1;
    AltSpanGroupFlag = {1, 0};
    camera_block.zoom = camera_block.second_zoom = 2.4f;
  }
  void TearDown() override {
    SelectSpanFillers(0);
    DetailFlag = 1;
    AltSpanGroupFlag = {1, 0};
  }
  void spy_on_fillers() {
    SpanFillerTable = {spy<0>, spy<1>, spy<2>, spy<3>, spy<4>, spy<5>, spy<6>, spy<7>, spy<8>, spy<9>, spy<10>, spy<11>};
    slots_called.clear();
    spans_seen.clear();
    halves_seen.clear();
  }
  std::vector<u8> draw(const Material& m, Vertex a, Vertex b, Vertex c, TexCoord ta, TexCoord tb, TexCoord tc) {
    std::fill(screen.memory.begin() + SCREEN_PITCH, screen.memory.end() - SCREEN_PITCH, BACKGROUND);
    DrawTriangle(m, a, b, c, ta, tb, tc);
    return {ScreenBuffer, ScreenBuffer + SCREEN_PITCH * SCREEN_H};
  }
  TestScreen screen;
  TestTexture grid{64, 64, MATERIAL_WRAP};
};

const TexCoord UV0{0, 0}, UV1{40, 3}, UV2{7, 50};

TEST_F(Triangle, SlotComesFromTheMaterialFlagsAndTheSpanGroup) {
  struct Case {
    u32 flags;
    int detail, alt;
    f32 threshold;
    int slot;
  };
  const Case cases[] = {
      {0, 1, 0, 0, 0},  {1, 1, 0, 0, 1},  {2, 1, 0, 0, 2},  {3, 1, 0, 0, 3},   // perspective
      {0, 1, 1, 0, 4},  {3, 1, 1, 0, 7},                                       // two-point
      {0, 0, 0, 0, 8},  {1, 0, 1, 0, 9},  {3, 0, 0, 0, 11},                    // affine: span group ignored
      {2, 0, 0, 100, 2},                                                      // threshold above every depth
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    TestTexture tex(16, 16, c.flags);
    tex.m.detail_threshold1 = c.threshold;
    DetailFlag = c.detail;
    AltSpanGroupFlag.per_face = c.alt;
    spy_on_fillers();
    DrawTriangle(tex.m, corner(10, 10), corner(50, 20), corner(20, 40), UV0, UV1, UV2);
    ASSERT_FALSE(slots_called.empty());
    for (int s : slots_called) EXPECT_EQ(s, c.slot);
    // Perspective spans: one call per row; affine: one per half.
    EXPECT_EQ(slots_called.size(), c.slot >= 8 ? 2u : 30u);
  }
}

// Corners (10.5, 10), (50.5, 20), (20.5, 40) at depth 2, (u, v) (0, 0),
// (40, 3), (7, 50): 1/z is 0.5 everywhere, u/z and v/z are (0, 0), (20, 1.5)
// and (3.5, 25). The truncated corners give twice the area -1100, biased to
// -1160, so du/z/dx = (3.5 x 10 + (0 - 20) x 30) / -1160 = 565 / 1160 and
// dv/z/dx = (25 x 10 + (0 - 1.5) x 30) / -1160 = -205 / 1160. The mirrored
// triangle (long edge on the right) has area +1100, biased to +1160.
TEST_F(Triangle, SpansFollowBothEdgesWithGradientsOverTheBiasedArea) {
  struct Case {
    const char* what;
    f32 xa, xb, xc;
    f64 duz_dx, dvz_dx;
    f64 (*left)(int row), (*right)(int row);              // edge x at each row from 10
    f64 (*left_uz)(int row), (*right_uz)(int row);        // u/z on the edges
  };
  auto long_x = [](int row) { return 10.5 + row / 3.0; };
  auto short_x = [](int row) { return row < 10 ? 10.5 + 4.0 * row : 50.5 - 1.5 * (row - 10); };
  auto mirrored_long_x = [](int row) { return 50.5 - row / 3.0; };
  auto mirrored_short_x = [](int row) { return row < 10 ? 50.5 - 4.0 * row : 10.5 + 1.5 * (row - 10); };
  auto long_uz = [](int row) { return row * 3.5 / 30.0; };
  auto short_uz = [](int row) { return row < 10 ? 2.0 * row : 20.0 - 0.825 * (row - 10); };
  const Case cases[] = {
      {"long edge on the left", 10.5f, 50.5f, 20.5f, 565.0 / 1160, -205.0 / 1160, long_x, short_x, long_uz, short_uz},
      {"long edge on the right", 50.5f, 10.5f, 40.5f, -565.0 / 1160, 205.0 / 1160, mirrored_short_x, mirrored_long_x,
       short_uz, long_uz},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestTexture tex(64, 64, 0);
    spy_on_fillers();
    DrawTriangle(tex.m, corner(c.xa, 10, 2), corner(c.xb, 20, 2), corner(c.xc, 40, 2), UV0, UV1, UV2);
    ASSERT_EQ(spans_seen.size(), 30u);
    for (int row = 0; row < 30; ++row) {
      SCOPED_TRACE(row);
      const SpanState& s = spans_seen[size_t(row)];
      EXPECT_EQ(s.diz_dx, 0.0f);
      EXPECT_FLOAT_EQ(s.duz_dx, f32(c.duz_dx));
      EXPECT_FLOAT_EQ(s.dvz_dx, f32(c.dvz_dx));
      EXPECT_EQ(s.duz_dx32, s.duz_dx * 32.0f);
      EXPECT_EQ(s.dvz_dx32, s.dvz_dx * 32.0f);
      const int left = int(c.left(row)), right = int(c.right(row));
      EXPECT_EQ(s.left_x, left);
      EXPECT_EQ(s.count, right - left);
      EXPECT_EQ(s.destination, ScreenBuffer + (10 + row) * SCREEN_PITCH + left);
      EXPECT_FLOAT_EQ(s.left_iz, 0.5f);
      EXPECT_FLOAT_EQ(s.right_iz, 0.5f);
      // The values belong to the edges' float x, not to the first pixel.
      EXPECT_NEAR(s.left_uz, c.left_uz(row), 1e-5);
      EXPECT_NEAR(s.right_uz, c.right_uz(row), 1e-5);
      EXPECT_EQ(s.pixels, tex.m.pixels);
      EXPECT_EQ(s.row_stride, 64);
    }
  }
}

// The affine set-up of the same triangle (64 x 64 texture, k = 6), in 16.16
// fix(x) = floor(x * 65536): area'' = 1100 + 2 x 30 = 1160, k1 = 30 / 1160,
// k2 = 10 / 1160. Per pixel du = 40 k1 - 7 k2 = 1130 / 1160 -> 63841 and
// dv = 3 k1 - 50 k2 = -410 / 1160 -> -23164; per row along the long edge
// du = 7 / 30 -> 15291 and dv = 50 / 30 -> 109226.
TEST_F(Triangle, AffineSetUpInFixedPoint) {
  TestTexture tex(64, 64, 0);
  tex.m.detail_threshold1 = tex.m.detail_threshold2 = 0.0f;
  DetailFlag = 0;
  spy_on_fillers();
  DrawTriangle(tex.m, corner(10.5f, 10, 2), corner(50.5f, 20, 2), corner(20.5f, 40, 2), UV0, UV1, UV2);
  ASSERT_EQ(halves_seen.size(), 2u);
  const AffineState& upper = halves_seen[0];
  EXPECT_EQ(upper.texel, 0);
  EXPECT_EQ(upper.u_fraction, 0u);
  EXPECT_EQ(upper.v_fraction, 0u);
  EXPECT_EQ(upper.x_step, -64);  // floor(du) 0 + floor(dv) -1 rows
  EXPECT_EQ(upper.x_step_carry, 0);
  EXPECT_EQ(upper.x_u_fraction_step, 63841u << 16);
  EXPECT_EQ(upper.x_v_fraction_step, u32(-23164) << 16);
  EXPECT_EQ(upper.edge_step, 64);  // floor(du) 0 + floor(dv) 1 row
  EXPECT_EQ(upper.edge_step_carry, 128);
  EXPECT_EQ(upper.edge_u_fraction_step, 15291u << 16);
  EXPECT_EQ(upper.edge_v_fraction_step, 109226u << 16);
  EXPECT_EQ(upper.long_x, 688128);  // 10.5
  EXPECT_EQ(upper.short_x, 688128);
  EXPECT_EQ(upper.long_slope, 21845);  // 10 / 30
  EXPECT_EQ(upper.short_slope, 262144);  // 40 / 10
  EXPECT_EQ(upper.rows, 11);
  EXPECT_EQ(upper.row_address, ScreenBuffer + 10 * SCREEN_PITCH);
  EXPECT_EQ(upper.wrap_mask, 0xFFFu);
  const AffineState& lower = halves_seen[1];
  EXPECT_EQ(lower.short_x, 3309568);  // 50.5
  EXPECT_EQ(lower.short_slope, -98304);  // -30 / 20
  EXPECT_EQ(lower.rows, 21);

  // Drawn for real, the second half continues the long edge: after 30 rows
  // it stands at u = 30 x 15291 / 65536 (6), v = 30 x 109226 / 65536 (49).
  SelectSpanFillers(0);
  DrawTriangle(tex.m, corner(10.5f, 10, 2), corner(50.5f, 20, 2), corner(20.5f, 40, 2), UV0, UV1, UV2);
  EXPECT_EQ(affine_state.long_x, 688128 + 30 * 21845);
  EXPECT_EQ(affine_state.row_address, ScreenBuffer + 40 * SCREEN_PITCH);
  EXPECT_EQ(affine_state.texel, 49 * 64 + 6);
  EXPECT_EQ(affine_state.u_fraction, u32((30 * 15291) & 0xFFFF) << 16);
  EXPECT_EQ(affine_state.v_fraction, u32((30 * 109226) & 0xFFFF) << 16);
  // Row 10 is the single pixel under a; row 39 starts on the long edge at
  // column 20 with the edge's texel of 29 rows down: u 29 x 15291 -> 6,
  // v 29 x 109226 -> 48.
  EXPECT_EQ(screen.at(10, 10), TestTexture::code(64, 0, 0));
  EXPECT_EQ(screen.at(11, 10), BACKGROUND);
  EXPECT_EQ(screen.at(20, 39), TestTexture::code(64, 6, 48));
}

TEST_F(Triangle, DepthRangeLimitKeepsTheTrianglePerspective) {
  DetailFlag = 0;  // the affine path would be allowed
  grid.m.detail_threshold1 = grid.m.detail_threshold2 = 0.0f;
  spy_on_fillers();
  DrawTriangle(grid.m, corner(10, 10, 1), corner(50, 20, 100), corner(20, 40, 100), UV0, UV1, UV2);
  EXPECT_EQ(slots_called.front(), SPAN_SLOT_PERSPECTIVE + SPAN_SLOT_WRAP);
  SelectSpanFillers(0);
  DetailFlag = 1;
  // Corners nearer than zmax / 64 are moved back to it: 1 becomes 1.5625.
  auto limited = draw(grid.m, corner(10, 10, 1), corner(150, 40, 100), corner(40, 140, 100), UV0, UV1, UV2);
  auto moved = draw(grid.m, corner(10, 10, 1.5625f), corner(150, 40, 100), corner(40, 140, 100), UV0, UV1, UV2);
  auto unmoved = draw(grid.m, corner(10, 10, 2), corner(150, 40, 100), corner(40, 140, 100), UV0, UV1, UV2);
  EXPECT_EQ(limited, moved);
  EXPECT_NE(limited, unmoved);
  // A ratio of exactly 64 moves nothing; just above it moves the corner to 1.
  auto at_64 = draw(grid.m, corner(10, 10, 1), corner(150, 40, 64), corner(40, 140, 64), UV0, UV1, UV2);
  auto above_64 = draw(grid.m, corner(10, 10, 0.99f), corner(150, 40, 64), corner(40, 140, 64), UV0, UV1, UV2);
  EXPECT_EQ(at_64, above_64);
}

TEST_F(Triangle, RowsCoverTruncatedEdgesBothIncluded) {
  TestTexture flat(16, 16, MATERIAL_WRAP);
  std::fill(flat.buffer.begin(), flat.buffer.end(), 9);
  struct Case {
    const char* what;
    Vertex a, b, c;
    int first_row, last_row;
  };
  const Case cases[] = {
      {"flat top: lower half only", corner(10.5f, 20.2f), corner(60.7f, 20.9f), corner(30.1f, 60.5f), 20, 59},
      {"flat bottom: upper half only", corner(30.1f, 20.5f), corner(10.5f, 60.2f), corner(60.7f, 60.9f), 20, 59},
      {"one-pixel sliver", corner(100.2f, 5.0f), corner(100.3f, 30.0f), corner(101.5f, 50.0f), 5, 49},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    draw(flat.m, c.a, c.b, c.c, UV0, UV1, UV2);
    for (int y = 0; y < 100; ++y) {
      int n = 0;
      for (int x = 0; x < SCREEN_W; ++x) n += screen.at(x, y) == 9;
      if (y >= c.first_row && y <= c.last_row) EXPECT_GE(n, 1) << "row " << y;
      else EXPECT_EQ(n, 0) << "row " << y;
    }
  }
  // Nothing for one row or for truncated corners in a line.
  draw(flat.m, corner(10, 20.1f), corner(50, 20.5f), corner(30, 20.9f), UV0, UV1, UV2);
  EXPECT_EQ(screen.count_not(BACKGROUND), 0);
  draw(flat.m, corner(10.2f, 10.1f), corner(20.7f, 20.5f), corner(30.1f, 30.9f), UV0, UV1, UV2);
  EXPECT_EQ(screen.count_not(BACKGROUND), 0);
}

TEST_F(Triangle, SharedEdgeIsWrittenByBothTriangles) {
  TestTexture one(16, 16, MATERIAL_WRAP), two(16, 16, MATERIAL_WRAP);
  std::fill(one.buffer.begin(), one.buffer.end(), 1);
  std::fill(two.buffer.begin(), two.buffer.end(), 2);
  const Vertex top = corner(100.5f, 10.5f), bottom = corner(140.5f, 90.5f);
  auto left = draw(one.m, top, corner(60.2f, 50.5f), bottom, UV0, UV1, UV2);
  auto right = draw(two.m, top, corner(180.7f, 40.5f), bottom, UV0, UV1, UV2);
  int shared = 0;
  for (size_t i = 0; i < left.size(); ++i) shared += left[i] == 1 && right[i] == 2;
  EXPECT_GE(shared, 80);  // at least one pixel on every row of the edge
}

TEST_F(Triangle, RightmostColumnOfTheView) {
  TestTexture flat(16, 16, MATERIAL_WRAP);
  std::fill(flat.buffer.begin(), flat.buffer.end(), 9);
  draw(flat.m, corner(550, 100), corner(599.95f, 150), corner(560, 200), UV0, UV1, UV2);
  EXPECT_EQ(screen.at(599, 150), 9);
  for (int y = 100; y < 200; ++y) EXPECT_EQ(screen.at(0, y + 1), BACKGROUND) << y;
  EXPECT_TRUE(screen.guards_intact());
}

TEST_F(Triangle, AffinePathWhenDetailIsLow) {
  TestTexture tex(64, 64, 0);
  const Vertex a = corner(300.5f, 10.5f, 2), b = corner(200.5f, 50.5f, 3), c = corner(300.5f, 90.5f, 4);
  const TexCoord ta{25.125f, 1.5f}, tb{0.125f, 20.5f}, tc{25.125f, 40.5f};
  DetailFlag = 1;
  auto perspective = draw(tex.m, a, b, c, ta, tb, tc);
  std::fill(screen.memory.begin() + SCREEN_PITCH, screen.memory.end() - SCREEN_PITCH, BACKGROUND);
  DrawTriangleAffine(tex.m, a, b, c, ta, tb, tc);
  std::vector<u8> affine(ScreenBuffer, ScreenBuffer + SCREEN_PITCH * SCREEN_H);
  EXPECT_NE(perspective, affine);
  DetailFlag = 0;
  EXPECT_EQ(draw(tex.m, a, b, c, ta, tb, tc), affine);
  // The long edge a-c is on the right: every row starts there with the long
  // edge's texel (u 25) and is walked to the left.
  for (int y = 12; y < 90; y += 7) EXPECT_EQ(screen.at(300, y) & 63, 25) << "row " << y;
  // A camera zoom ratio that makes the depth test fail keeps it perspective.
  tex.m.detail_threshold2 = 10.0f;
  camera_block.zoom = 0.1f;
  EXPECT_EQ(draw(tex.m, a, b, c, ta, tb, tc), perspective);
}

TEST_F(Triangle, RefusesWhatItCannotDrawSafely) {
  Material plain{};
  plain.flags = MATERIAL_PLAIN;
  spy_on_fillers();
  const Vertex ok1 = corner(10, 10), ok2 = corner(50, 20), ok3 = corner(20, 40);
  DrawTriangle(plain, ok1, ok2, ok3, UV0, UV1, UV2);
  DrawTriangle(grid.m, corner(-5, 10), ok2, ok3, UV0, UV1, UV2);
  DrawTriangle(grid.m, ok1, corner(600, 20), ok3, UV0, UV1, UV2);
  DrawTriangle(grid.m, ok1, ok2, corner(20, 400), UV0, UV1, UV2);
  DrawTriangle(grid.m, ok1, ok2, corner(20, 40, 0), UV0, UV1, UV2);
  DrawTriangle(grid.m, ok1, ok2, corner(std::nanf(""), 40), UV0, UV1, UV2);
  EXPECT_TRUE(slots_called.empty());
  // Unsorted corners are sorted first.
  DrawTriangle(grid.m, ok3, ok1, ok2, UV2, UV0, UV1);
  EXPECT_EQ(slots_called.size(), 30u);
}

}  // namespace
