// The two fills that work on the picture already on the screen: the shimmer
// shifts each row's pixels sideways, the reflection mirrors the sky picture.
#include "render/effect_fills.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "raster_support.h"
#include "render/backdrop.h"
#include "render/raster_tables.h"
#include "shell/shell_state.h"

using namespace raster_test;

namespace {

Vertex corner(f32 sx, f32 sy) {
  Vertex v{};
  v.z = 1.0f, v.sx = sx, v.sy = sy;
  return v;
}

// The first shimmer table entry with offset d.
int entry_of(int d) {
  for (int i = 0; i < 1024; ++i)
    if (raster_tables.ShimmerTable[size_t(i)] == d) return i;
  return -1;
}

class EffectFills : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_state_clear();
    for (int y = 0; y < SCREEN_H; ++y)
      for (int x = 0; x < SCREEN_W; ++x) ScreenBuffer[y * SCREEN_PITCH + x] = u8(x);
  }
  void TearDown() override {
    shell_state_clear();
    backdrop = Backdrop{};
  }
  // One shimmer row (row 100) covering columns left .. right - 1, moved by
  // the table entry that gives offset d.
  void shimmer_row(int d, f32 left, f32 right) {
    const int entry = entry_of(d);
    ASSERT_GE(entry, 0);
    shell.frame_count = u32(entry - 100);
    DrawShimmerTriangle(corner(left, 100), corner(right, 100), corner(left, 101));
  }
  TestScreen screen;
};

TEST_F(EffectFills, ShimmerShiftsARowAndRepeatsTheEdgePixel) {
  shimmer_row(3, 500, 599);  // columns 500 .. 598
  for (int x = 500; x <= 596; ++x) EXPECT_EQ(screen.at(x, 100), u8(x + 3)) << x;
  EXPECT_EQ(screen.at(597, 100), u8(599));
  EXPECT_EQ(screen.at(598, 100), u8(599));
  EXPECT_EQ(screen.at(499, 100), u8(499));
  EXPECT_EQ(screen.at(599, 100), u8(599));

  shimmer_row(-2, 0, 51);  // columns 0 .. 50
  for (int x = 2; x <= 50; ++x) EXPECT_EQ(screen.at(x, 100), u8(x - 2)) << x;
  EXPECT_EQ(screen.at(0, 100), 0);
  EXPECT_EQ(screen.at(1, 100), 0);
  EXPECT_EQ(screen.at(51, 100), 51);
  EXPECT_EQ(screen.at(100, 99), 100);  // other rows untouched
  EXPECT_TRUE(screen.guards_intact());
}

TEST_F(EffectFills, ShimmerMovesDownTheTableRowByRowAndFrameByFrame) {
  // Rows 10 .. 13 of columns 200 .. 299 at frame 30: entries 40 .. 43.
  shell.frame_count = 30;
  DrawShimmerTriangle(corner(200, 10), corner(300, 10), corner(200, 14));
  for (int j = 0; j < 4; ++j) {
    const int d = raster_tables.ShimmerTable[size_t(40 + j)];
    EXPECT_EQ(screen.at(220, 10 + j), u8(220 + d)) << j;
  }
}

// Clipped corners lie on the screen; any other corner (broken geometry)
// leaves the view as it was, and returns at once however far off it lies.
TEST_F(EffectFills, CornersOffTheScreenDrawNothing) {
  const f32 nan = std::numeric_limits<f32>::quiet_NaN(), huge = 3e9f;
  const Vertex cases[][3] = {
      {corner(100, nan), corner(200, 100), corner(100, 200)},
      {corner(100, -huge), corner(200, 100), corner(100, huge)},
      {corner(-1, 10), corner(200, 10), corner(100, 200)},
      {corner(100, 10), corner(600, 10), corner(100, 200)},
      {corner(100, 10), corner(200, 10), corner(nan, 200)},
  };
  backdrop.start_column = 0;
  const std::vector<u8> before(screen.memory);
  for (const auto& c : cases) {
    shell.frame_count = 30;
    DrawShimmerTriangle(c[0], c[1], c[2]);
    DrawReflectionTriangle(0, c[0], c[1], c[2]);
  }
  EXPECT_EQ(screen.memory, before);
}

class Reflection : public EffectFills {
 protected:
  void SetUp() override {
    EffectFills::SetUp();
    // Two pictures of 256 x 300; byte (column, row) of picture p is
    // (5 row + column + 100 p) mod 256.
    picture.resize(size_t(W + 4) * H * 2);
    for (int p = 0; p < 2; ++p)
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W + 4; ++x) picture[size_t(p * H + y) * (W + 4) + x] = u8(5 * y + x + 100 * p);
    backdrop.picture = picture.data();
    backdrop.picture_bytes = picture.size();
    backdrop.W = W, backdrop.H = H;
    backdrop.picture_size = (W + 4) * H;
    backdrop.fill_above = 0x0A0A0A0A, backdrop.fill_below = 0x0B0B0B0B;
    backdrop.second_fill_a = 0x1A1A1A1A, backdrop.second_fill_b = 0x1B1B1B1B;
    backdrop.start_column = 7;
  }
  // Columns 100 .. at least 110 of every row of the view.
  void fill(i32 k) { DrawReflectionTriangle(k, corner(100, 0), corner(200, 0), corner(100, 360)); }
  u8 shown(int p, int row, int x) const { return u8(5 * row + 7 + x + 100 * p); }
  static constexpr int W = 256, H = 300;
  std::vector<u8> picture;
};

TEST_F(Reflection, ShowsThePictureUpsideDownWithItsFills) {
  fill(0);  // screen row y shows picture row 360 - y
  EXPECT_EQ(screen.at(105, 100), shown(0, 260, 105));
  EXPECT_EQ(screen.at(105, 101), shown(0, 259, 105));
  EXPECT_EQ(screen.at(105, 62), shown(0, 298, 105));
  EXPECT_EQ(screen.at(105, 61), 0x0B);  // row 299, the last, is never shown
  fill(-10);  // row 280 - y
  EXPECT_EQ(screen.at(105, 280), shown(0, 0, 105));
  EXPECT_EQ(screen.at(105, 281), 0x0A);
  backdrop.pitch_offset = 40;  // the pitch moves the rows the other way
  fill(0);
  EXPECT_EQ(screen.at(105, 100), shown(0, 220, 105));
  EXPECT_EQ(screen.at(99, 100), 99);
  EXPECT_TRUE(screen.guards_intact());
}

TEST_F(Reflection, TheSecondPictureAndFillsWhenPresent) {
  backdrop.second_fill = 1;
  fill(0);
  EXPECT_EQ(screen.at(105, 100), shown(1, 260, 105));
  EXPECT_EQ(screen.at(105, 61), 0x1B);
  fill(-10);
  EXPECT_EQ(screen.at(105, 281), 0x1A);
}

// Rows are read straight on past the end of a stored row, never past the
// end of the picture.
TEST_F(Reflection, ReadsStayInsideThePicture) {
  backdrop.start_column = 250;
  fill(-5);  // screen row 62 shows row 258: from column 350 on, two rows further
  EXPECT_EQ(screen.at(100, 62), picture[size_t(258) * (W + 4) + 350]);
  backdrop.picture_bytes = size_t(W + 4) * 259;  // only the first 259 rows are there
  fill(-5);
  EXPECT_EQ(screen.at(100, 62), 0x0B);
  EXPECT_TRUE(screen.guards_intact());
}

}  // namespace
