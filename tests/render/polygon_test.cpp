#include "render/polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster_support.h"
#include "render/backdrop.h"
#include "render/blend_table.h"
#include "render/effect_fills.h"
#include "render/flat_fill.h"
#include "render/projection.h"
#include "render/triangle.h"
#include "shell/run/frame_clock.h"
#include "shell/shell_state.h"

using namespace raster_test;

namespace {

const Matrix34 IDENTITY = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};

Vertex at(f32 x, f32 y, f32 z) {
  const f32 p[3] = {x, y, z};
  Vertex v{};
  project_point(IDENTITY, p, v);
  return v;
}

// A camera-space point made on a clip plane, projected (flags clear).
Vertex made(f64 x, f64 y, f64 z) {
  Vertex v{f32(x), f32(y), f32(z), 0, 0, 0};
  project_vertex(v);
  return v;
}

const TexCoord T0{0, 0}, T1{8, 0}, T2{0, 8};

class Polygon : public LoggedTest {
 protected:
  void SetUp() override {
    LoggedTest::SetUp();
    set_projector(0);
    SelectSpanFillers(0);
    DrawFrameFlag = 1;
    AltSpanGroupFlag = {1, 0};
    DetailFlag = 1;
    for (int k = 0; k < 8; ++k)
      for (int p = 0; p < 256; ++p) tables[size_t(k * 256 + p)] = u8(p + k + 1);
    BlendTables = tables.data();
    BlendTableCount = 8;
    materials = MaterialState{};
  }
  void TearDown() override {
    BlendTables = nullptr;
    BlendTableCount = 0;
    materials = MaterialState{};
    LoggedTest::TearDown();
  }
  std::vector<u8> view() const { return {ScreenBuffer, ScreenBuffer + SCREEN_PITCH * SCREEN_H}; }
  void clear() { std::fill(screen.memory.begin() + SCREEN_PITCH, screen.memory.end() - SCREEN_PITCH, BACKGROUND); }
  TestScreen screen;
  std::vector<u8> tables = std::vector<u8>(8 * 256);
};

TEST_F(Polygon, MaterialCodesChooseTheFill) {
  const Vertex a = at(-0.5f, -0.5f, 2), b = at(0.5f, -0.2f, 2), c = at(0, 0.5f, 2);
  struct Case {
    i32 code;
    u8 pixel;  // inside the triangle, over the background
  };
  const Case cases[] = {
      {-1, 1},          {-255, 255},
      {-300, 300 & 0xFF},                    // other negatives: low byte
      {-1024, BACKGROUND + 1},               // blend table 0
      {-1027, BACKGROUND + 4},               // blend table 3
      {-1029, BACKGROUND + 1},               // blend table 0 again
      {-1031, BACKGROUND + 3},               // blend table 2
      {-1023, 1023 & 0xFF},
  };
  for (const Case& c0 : cases) {
    SCOPED_TRACE(c0.code);
    clear();
    clip_polygon(a, b, c, T0, T1, T2, c0.code);
    EXPECT_EQ(screen.at(300, 180), c0.pixel);
    EXPECT_EQ(screen.at(10, 10), BACKGROUND);
  }
  // A blend table the block does not hold draws colour 255 and says so.
  clear();
  clip_polygon(a, b, c, T0, T1, T2, -1029 - 8);
  EXPECT_EQ(screen.at(300, 180), 255);
  EXPECT_NE(log().find("Bad blend table 8"), std::string::npos);
}

// The codes at the edges of the reflection band and the shimmer reach the
// screen-space fillers with the right parameter: each gives the same pixels
// as calling its filler directly, over a picture that every filler changes.
TEST_F(Polygon, DrawingBooksItsCyclesToTheDrawCounter) {
  const u32 cpu = shell.cpu_type;
  shell.cpu_type = 6;  // a processor with a cycle counter
  u32 draw = 0;
  DrawTime = &draw;
  clip_polygon(at(-0.5f, -0.5f, 2), at(0.5f, -0.2f, 2), at(0, 0.5f, 2), T0, T1, T2, -1);
  EXPECT_GT(draw, 0u);
  const u32 after_one = draw;
  clip_polygon(at(-0.5f, -0.5f, 2), at(0.5f, 0.5f, 2), at(-0.5f, 0.5f, 2), T0, T1, T2, -1);
  EXPECT_GT(draw, after_one);
  DrawTime = nullptr;
  shell.cpu_type = cpu;
}

TEST_F(Polygon, EffectCodesReachTheirFillers) {
  std::vector<u8> sky(size_t(260) * 300);
  for (size_t i = 0; i < sky.size(); ++i) sky[i] = u8(i / 260 * 5 + i % 260);
  backdrop.picture = sky.data();
  backdrop.picture_bytes = sky.size();
  backdrop.W = 256, backdrop.H = 300;
  backdrop.picture_size = i32(sky.size());
  backdrop.fill_above = 0x0A0A0A0A, backdrop.fill_below = 0x0B0B0B0B;
  const Vertex a = at(-0.5f, -0.5f, 2), b = at(0.5f, -0.2f, 2), c = at(0, 0.5f, 2);  // sorted by sy
  auto paint = [&] {
    for (int y = 0; y < SCREEN_H; ++y)
      for (int x = 0; x < SCREEN_W; ++x) ScreenBuffer[y * SCREEN_PITCH + x] = u8(7 * x + y);
  };
  enum Kind { FLAT, REFLECTION, SHIMMER };
  struct Case {
    i32 code;
    Kind kind;
    i32 parameter;
  };
  const Case cases[] = {
      {-989, FLAT, 989 & 0xFF}, {-990, REFLECTION, 10}, {-1000, REFLECTION, 0},
      {-1010, REFLECTION, -10}, {-1011, FLAT, 1011 & 0xFF}, {-1028, SHIMMER, 0},
  };
  paint();
  const std::vector<u8> painted = view();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    paint();
    draw_polygon(c, a, b, T0, T1, T2, k.code);
    const std::vector<u8> got = view();
    paint();
    if (k.kind == FLAT) fill_triangle_flat(k.parameter, a, b, c);
    else if (k.kind == REFLECTION) DrawReflectionTriangle(k.parameter, a, b, c);
    else DrawShimmerTriangle(a, b, c);
    EXPECT_EQ(got, view());
    EXPECT_NE(got, painted);
  }
  backdrop = Backdrop{};
}

TEST_F(Polygon, TexturedCodesThatCannotBeDrawnGiveColour255) {
  TestTexture tex(16, 16, 0);
  Material plain{};
  std::strcpy(plain.name, "DULL");
  plain.flags = MATERIAL_PLAIN;
  Material* table[3] = {&tex.m, nullptr, &plain};
  materials.current_table = table;
  materials.current_count = 3;
  const Vertex a = at(-0.5f, -0.5f, 2), b = at(0.5f, -0.2f, 2), c = at(0, 0.5f, 2);
  clip_polygon(a, b, c, T0, T1, T2, 0);
  EXPECT_NE(screen.at(300, 180), 255);
  EXPECT_NE(screen.at(300, 180), BACKGROUND);
  for (i32 code : {1, 2, 3}) {
    clear();
    clip_polygon(a, b, c, T0, T1, T2, code);
    EXPECT_EQ(screen.at(300, 180), 255) << code;
  }
  EXPECT_EQ(log(), "Bad OBA/OB3/BSP color DULL\nBad material code 3\n");
  // Without a table every textured code is out of range.
  materials.current_table = nullptr;
  clear();
  clip_polygon(a, b, c, T0, T1, T2, 0);
  EXPECT_EQ(screen.at(300, 180), 255);
}

TEST_F(Polygon, NothingWhileFramesAreNotDrawnOrWhenAllCornersShareASide) {
  DrawFrameFlag = 0;
  clip_polygon(at(-0.5f, -0.5f, 2), at(0.5f, -0.2f, 2), at(0, 0.5f, 2), T0, T1, T2, -7);
  DrawFrameFlag = 1;
  clip_polygon(at(-5, -0.5f, 2), at(-3, -0.2f, 2), at(-4, 0.5f, 2), T0, T1, T2, -7);  // all left
  clip_polygon(at(0, 0, -1), at(1, 0, -2), at(0, 1, -1), T0, T1, T2, -7);             // all behind
  EXPECT_EQ(screen.count_not(BACKGROUND), 0);
}

// The polygon the clipper makes, drawn by hand as a fan, gives the same
// picture as the clipper's own drawing.
TEST_F(Polygon, CrossingEachSidePlane) {
  struct Case {
    const char* what;
    Vertex a, b, c;
    std::vector<Vertex> clipped;
  };
  const std::vector<Case> cases = {
      // Left: a-b cut at t = 0.4, c-a at t = 0.6.
      {"left", at(-2, 0, 1), at(0.5f, -0.5f, 1), at(0.5f, 0.5f, 1),
       {made(-1, -0.2, 1), at(0.5f, -0.5f, 1), at(0.5f, 0.5f, 1), made(-1, 0.2, 1)}},
      {"right", at(2, 0, 1), at(-0.5f, 0.5f, 1), at(-0.5f, -0.5f, 1),
       {made(1, 0.2, 1), at(-0.5f, 0.5f, 1), at(-0.5f, -0.5f, 1), made(1, -0.2, 1)}},
      {"bottom", at(0, 2, 1), at(-0.5f, -0.5f, 1), at(0.5f, -0.5f, 1),
       {made(-0.2, 1, 1), at(-0.5f, -0.5f, 1), at(0.5f, -0.5f, 1), made(0.2, 1, 1)}},
      {"top", at(0, -2, 1), at(0.5f, 0.5f, 1), at(-0.5f, 0.5f, 1),
       {made(0.2, -1, 1), at(0.5f, 0.5f, 1), at(-0.5f, 0.5f, 1), made(-0.2, -1, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    clip_polygon(c.a, c.b, c.c, T0, T1, T2, -9);
    const std::vector<u8> clipped = view();
    clear();
    for (size_t i = 2; i < c.clipped.size(); ++i) draw_polygon(c.clipped[0], c.clipped[i - 1], c.clipped[i], T0, T1, T2, -9);
    EXPECT_EQ(clipped, view());
    EXPECT_GT(screen.count_not(BACKGROUND), 1000);
    EXPECT_TRUE(screen.guards_intact());
  }
}

// A triangle wider than the view on both sides is clipped twice and fills
// whole rows.
TEST_F(Polygon, StraddlingLeftAndRight) {
  clip_polygon(at(-3, -0.5f, 1), at(3, -0.5f, 1), at(0, 0.9f, 1), T0, T1, T2, -9);
  for (int x = 0; x < SCREEN_W; ++x) EXPECT_EQ(screen.at(x, 100), 9) << x;
  EXPECT_TRUE(screen.guards_intact());
}

// A corner behind the eye: the near plane cuts two edges at z = 0.05 and
// the quadrilateral is drawn as two triangles whose new corners carry the
// interpolated (u, v).
TEST_F(Polygon, CrossingTheNearPlane) {
  TestTexture tex(16, 16, MATERIAL_WRAP);
  Material* table[1] = {&tex.m};
  materials.current_table = table;
  materials.current_count = 1;
  const Vertex a = at(0, -0.05f, -0.5f), b = at(0.2f, 0.1f, 3), c = at(-0.2f, 0.1f, 3);
  ASSERT_TRUE(a.clip & CLIP_NEAR);
  clip_polygon(a, b, c, T0, T1, T2, 0);
  const std::vector<u8> clipped = view();
  EXPECT_GT(screen.count_not(BACKGROUND), 1000);
  // a-b is cut at t1 from a, c-a at t2 from c.
  const f64 t1 = (0.05 - -0.5) / (3 - -0.5), t2 = (0.05 - 3) / (-0.5 - 3);
  const Vertex ab = made(0.2 * t1, -0.05 + 0.15 * t1, 0.05), ca = made(-0.2 + 0.2 * t2, 0.1 - 0.15 * t2, 0.05);
  const TexCoord tab{f32(8 * t1), 0}, tca{0, f32(8 - 8 * t2)};
  clear();
  draw_polygon(ab, b, c, tab, T1, T2, 0);
  draw_polygon(ab, c, ca, tab, T2, tca, 0);
  EXPECT_EQ(clipped, view());
}

// Geometry that is not a number (broken model data, or a corner at infinity
// that the clipper turns into one) passes every clip test; its triangles
// draw nothing, whatever fills them.
TEST_F(Polygon, CornersThatAreNotNumbersDrawNothing) {
  TestTexture tex(16, 16, MATERIAL_WRAP);
  Material* table[1] = {&tex.m};
  materials.current_table = table;
  materials.current_count = 1;
  const f32 nan = std::nanf(""), inf = INFINITY;
  for (i32 code : {0, -9, -1024, -1028, -1000}) {
    SCOPED_TRACE(code);
    Vertex a = made(0, -0.5, 2), b = made(0.5, -0.2, 2), c = made(0, 0.5, 2);
    a.sy = nan;
    draw_polygon(a, b, c, T0, T1, T2, code);
    a = made(0, -0.5, 2);
    a.sx = nan;
    draw_polygon(a, b, c, T0, T1, T2, code);
    clip_polygon(at(0, -0.5f, 2), at(inf, -0.2f, 2), at(0, 0.5f, 2), T0, T1, T2, code);
    clip_polygon(at(nan, nan, 2), at(0.5f, -0.2f, 2), at(0, 0.5f, 2), T0, T1, T2, code);
    EXPECT_EQ(screen.count_not(BACKGROUND), 0);
  }
  EXPECT_TRUE(screen.guards_intact());
}

TEST_F(Polygon, DegenerateTrianglesAndSlivers) {
  // Zero height: nothing; a one-pixel-wide sliver: one pixel per row.
  Vertex a = made(0, 0, 1), b = made(0.1, 0, 1), c = made(0.2, 0, 1);
  draw_polygon(a, b, c, T0, T1, T2, -9);
  EXPECT_EQ(screen.count_not(BACKGROUND), 0);
  a.sx = 200.2f, a.sy = 10.5f;
  b.sx = 200.6f, b.sy = 40.5f;
  c.sx = 200.4f, c.sy = 70.5f;
  draw_polygon(a, b, c, T0, T1, T2, -9);
  for (int y = 10; y < 70; ++y) EXPECT_EQ(screen.at(200, y), 9) << y;
  EXPECT_EQ(screen.count_not(BACKGROUND), 60);
}

// The flat filler's halves: flat top and flat bottom draw only their one
// half, rows ya .. yc - 1, both ends of each row included.
TEST_F(Polygon, FlatFillRowsAndEnds) {
  Vertex a = made(0, 0, 1), b = a, c = a;
  a.sx = 10.9f, a.sy = 5.2f;
  b.sx = 30.1f, b.sy = 5.9f;
  c.sx = 20.5f, c.sy = 9.0f;
  draw_polygon(a, b, c, T0, T1, T2, -9);
  // Rows 5..8: the long edge from (10.5, 5) steps 2.5 a row, the short edge
  // from (30.5, 5) steps -2.5.
  const int lefts[] = {10, 13, 15, 18}, rights[] = {30, 28, 25, 23};
  for (int r = 0; r < 4; ++r) {
    for (int x = 0; x < 40; ++x) EXPECT_EQ(screen.at(x, 5 + r), x >= lefts[r] && x <= rights[r] ? 9 : BACKGROUND) << r << "," << x;
  }
  EXPECT_EQ(screen.count_not(BACKGROUND), 21 + 16 + 11 + 6);

  // Both halves, floored corners (10, 100), (20, 102), (4, 105): the long
  // edge steps (-6 << 16) / 5 = -78643 a row, the upper short edge
  // (10 << 16) / 2, the lower one from (20.5, 102) by (-16 << 16) / 3 =
  // -349525; the long edge is left of b at row 102. The translucent filler
  // walks the same rows but stops before the right edge's column.
  a.sx = 10.2f, a.sy = 100.5f;
  b.sx = 20.7f, b.sy = 102.3f;
  c.sx = 4.9f, c.sy = 105.1f;
  const int row_left[] = {10, 9, 8, 6, 5}, row_right[] = {10, 15, 20, 15, 9};
  struct Fill {
    i32 code;
    int colour, short_of_right;
    int pixels;
  };
  for (const Fill f : {Fill{-9, 9, 0, 1 + 7 + 13 + 10 + 5}, Fill{-1024, BACKGROUND + 1, 1, 0 + 6 + 12 + 9 + 4}}) {
    SCOPED_TRACE(f.code);
    clear();
    draw_polygon(a, b, c, T0, T1, T2, f.code);
    for (int r = 0; r < 5; ++r)
      for (int x = 0; x < 40; ++x)
        EXPECT_EQ(screen.at(x, 100 + r), x >= row_left[r] && x <= row_right[r] - f.short_of_right ? f.colour : BACKGROUND)
            << r << "," << x;
    EXPECT_EQ(screen.count_not(BACKGROUND), f.pixels);
  }
}

// Two translucent triangles that share an edge, as the quads of a tube's
// wall or a fanned glass pane do, blend every pixel under them once: no
// seam of pixels blended twice along the edge, and no gap. A triangle
// reaching past the view's right side still blends its last column.
TEST_F(Polygon, TranslucentNeighboursBlendTheirSharedEdgeOnce) {
  Vertex a = made(0, 0, 1), b = a, c = a, d = a;
  a.sx = 100.3f, a.sy = 50.2f;   // the shared edge a-c leans right
  c.sx = 140.8f, c.sy = 120.6f;
  b.sx = 60.1f, b.sy = 90.4f;    // the triangle left of it
  d.sx = 190.6f, d.sy = 80.9f;   // and the one right of it
  draw_polygon(a, b, c, T0, T1, T2, -1024);
  draw_polygon(a, d, c, T0, T1, T2, -1024);
  int once = 0;
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x) {
      const int p = screen.at(x, y);
      ASSERT_TRUE(p == BACKGROUND || p == BACKGROUND + 1) << x << "," << y << " blended more than once";
      once += p == BACKGROUND + 1;
    }
  // Every row between the outer edges is covered without a gap.
  for (int y = 51; y < 120; ++y) {
    int first = -1, last = -1, covered = 0;
    for (int x = 0; x < SCREEN_W; ++x)
      if (screen.at(x, y) != BACKGROUND) {
        covered++;
        last = x;
        if (first < 0) first = x;
      }
    if (covered) {
      EXPECT_EQ(covered, last - first + 1) << "row " << y;
    }
  }
  EXPECT_GT(once, 3000);
  clear();
  Vertex e = a, f = a, g = a;
  e.sx = 560.2f, e.sy = 10.5f;
  f.sx = 599.9f, f.sy = 12.5f;
  g.sx = 570.5f, g.sy = 30.5f;
  draw_polygon(e, f, g, T0, T1, T2, -1024);
  EXPECT_EQ(screen.at(599, 12), BACKGROUND + 1);
}

}  // namespace
