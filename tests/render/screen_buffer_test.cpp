#include "render/screen_buffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "render/vertex.h"
#include "view_fixture.h"

namespace {

using ScreenBufferTest = ViewTest;

TEST_F(ScreenBufferTest, GuardRowsSurroundTheViewAndSurviveClears) {
  EXPECT_TRUE(guards_intact());
  clear_screen_16();
  EXPECT_EQ(count_not(16), 0);
  clear_screen();
  EXPECT_EQ(count_not(0), 0);
  EXPECT_TRUE(guards_intact());
}

TEST_F(ScreenBufferTest, BoxOutlines) {
  struct Case {
    const char* what;
    int x0, y0, x1, y1;
    std::vector<std::string> rows;  // rows y0-1 .. y0+rows-2, columns x0-1 .. x1+1
  };
  const Case cases[] = {
      {"one row high paints two rows", 10, 10, 13, 10, {"0 0 0 0 0 0", "0 7 7 7 7 0", "0 7 7 7 7 0", "0 0 0 0 0 0"}},
      {"two rows high", 10, 10, 13, 11, {"0 0 0 0 0 0", "0 7 7 7 7 0", "0 7 7 7 7 0", "0 0 0 0 0 0"}},
      {"four rows high", 10, 10, 13, 13,
       {"0 0 0 0 0 0", "0 7 7 7 7 0", "0 7 0 0 7 0", "0 7 0 0 7 0", "0 7 7 7 7 0", "0 0 0 0 0 0"}},
      {"one column wide", 10, 10, 10, 12, {"0 0 0", "0 7 0", "0 7 0", "0 7 0", "0 0 0"}},
  };
  for (const Case& c : cases) {
    clear_screen();
    draw_box(7, c.x0, c.y0, c.x1, c.y1);
    int width = c.x1 - c.x0 + 3;
    for (size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(row(c.y0 - 1 + int(i), c.x0 - 1, width), c.rows[i]) << c.what << ", row " << i;
  }
}

TEST_F(ScreenBufferTest, FillsAndPixelsStayInsideTheView) {
  fill_rect(5, 2, 3, 4, 4);
  EXPECT_EQ(row(3, 1, 5), "0 5 5 5 0");
  EXPECT_EQ(row(4, 1, 5), "0 5 5 5 0");
  EXPECT_EQ(row(5, 1, 5), "0 0 0 0 0");
  EXPECT_EQ(count_not(0), 6);

  // Out-of-view values (as a caller could compute from data) write only the
  // part inside the view.
  clear_screen();
  fill_rect(9, -5, 358, 2, 400);
  EXPECT_EQ(count_not(0), 3 * 2);
  draw_box(9, 590, -3, 700, 365);
  put_pixel(600, 0, 9);
  put_pixel(-1, 5, 9);
  put_pixel(0, 360, 9);
  draw_box(9, -2147483647, -2147483647, 2147483647, 2147483647);
  fill_rect(9, -2147483647, -2147483647, 2147483647, 2147483647);
  EXPECT_EQ(count_not(9), 0);
  EXPECT_TRUE(guards_intact());
}

TEST_F(ScreenBufferTest, FillRows16CoversItsBlockCutAtTheViewEdges) {
  fill_rows_16(ScreenBuffer + 2 * SCREEN_PITCH + 596, 8, 2);
  EXPECT_EQ(row(2, 594, 6), "0 0 16 16 16 16");
  EXPECT_EQ(row(3, 0, 2), "0 0");  // does not run on into the next row
  EXPECT_EQ(count_not(0), 8);
  fill_rows_16(ScreenBuffer + 358 * SCREEN_PITCH, 4, 10);
  EXPECT_EQ(count_not(0), 16);
  fill_rows_16(ScreenBuffer + SCREEN_PIXELS, 4, 1);  // not a pixel of the view
  fill_rows_16(ScreenBuffer - 1, 4, 1);
  EXPECT_EQ(count_not(0), 16);
  EXPECT_TRUE(guards_intact());
}

TEST_F(ScreenBufferTest, RemapAndCopyRectangles) {
  std::array<u8, 256> identity{}, plus1{};
  for (int i = 0; i < 256; ++i) {
    identity[i] = u8(i);
    plus1[i] = u8(i + 1);
  }
  for (int i = 0; i < SCREEN_PIXELS; ++i) ScreenBuffer[i] = u8(i * 7);
  std::vector<u8> before(ScreenBuffer, ScreenBuffer + SCREEN_PIXELS);
  remap_rect(identity.data(), 0, 0, SCREEN_W, SCREEN_H);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), ScreenBuffer));

  clear_screen();
  remap_rect(plus1.data(), 598, 1, 5, 2);
  EXPECT_EQ(row(1, 597, 3), "0 1 1");
  EXPECT_EQ(row(2, 597, 3), "0 1 1");
  EXPECT_EQ(count_not(0), 4);

  // Source rows are `width` apart; a block hanging over the left edge shows
  // its right-hand columns.
  clear_screen();
  const u8 src[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  copy_rect_to_screen(5, 7, 4, 3, src);
  EXPECT_EQ(row(7, 5, 4), "1 2 3 4");
  EXPECT_EQ(row(9, 5, 4), "9 10 11 12");
  clear_screen();
  copy_rect_to_screen(-2, 358, 4, 3, src);
  EXPECT_EQ(row(358, 0, 3), "3 4 0");
  EXPECT_EQ(row(359, 0, 3), "7 8 0");
  EXPECT_EQ(count_not(0), 4);
  EXPECT_TRUE(guards_intact());
}

TEST_F(ScreenBufferTest, ShadedLines) {
  draw_line_shaded(4, 9, 10, 10, 10, 10);
  EXPECT_EQ(at(10, 10), 4);
  EXPECT_EQ(count_not(0), 1);

  clear_screen();
  draw_line_shaded(0, 10, 0, 0, 9, 0);
  EXPECT_EQ(row(0, 0, 10), "0 1 2 3 4 5 6 7 8 9");

  // Drawn from the end with the smaller x, starting from that end's colour.
  clear_screen();
  draw_line_shaded(10, 0, 9, 1, 0, 1);
  EXPECT_EQ(row(1, 0, 10), "0 1 2 3 4 5 6 7 8 9");

  // A shallow line steps y half-way along (error starts at 2dy - dx).
  clear_screen();
  draw_line_shaded(20, 20, 0, 5, 4, 7);
  EXPECT_EQ(row(5, 0, 5), "20 0 0 0 0");
  EXPECT_EQ(row(6, 0, 5), "0 20 20 0 0");
  EXPECT_EQ(row(7, 0, 5), "0 0 0 20 20");

  // A steep line upward is drawn from its top end, with colour b there.
  clear_screen();
  draw_line_shaded(2, 6, 3, 13, 3, 10);
  EXPECT_EQ(at(3, 10), 6);
  EXPECT_EQ(at(3, 11), 5);
  EXPECT_EQ(at(3, 12), 4);
  EXPECT_EQ(at(3, 13), 3);

  // An end one row below the view (the projector can give y = 360) never
  // reaches the guard row.
  clear_screen();
  draw_line_shaded(1, 1, 100, 355, 104, 360);
  draw_line_shaded(1, 1, 599, 0, 700, 0);
  EXPECT_TRUE(guards_intact());
  EXPECT_EQ(count_not(0), 5 + 1);
}

TEST_F(ScreenBufferTest, CheckedTrianglesAreDrawnOnlyWhenWhollyInsideTheView) {
  auto v = [](f32 sx, f32 sy) { return Vertex{0, 0, 1, sx, sy, 0}; };
  struct Case {
    const char* what;
    Vertex a, b, c;
    bool drawn;
  };
  const Case cases[] = {
      {"inside, given in any order", v(50, 40), v(10, 10), v(90, 10), true},
      {"a corner at x = 600", v(10, 10), v(600, 10), v(50, 40), false},
      {"a corner at y = 360", v(10, 10), v(90, 10), v(50, 360), false},
      {"a corner left of the view", v(-0.5f, 10), v(90, 10), v(50, 40), false},
      {"a corner above the view", v(10, -1), v(90, 10), v(50, 40), false},
      {"not a number", v(10, 10), v(90, 10), v(std::nanf(""), 40), false},
      {"corners at the last column and row", v(599.9f, 0), v(0, 0), v(300, 359.9f), true},
  };
  for (const Case& c : cases) {
    clear_screen();
    flat_triangle_checked(33, c.a, c.b, c.c);
    EXPECT_EQ(count_not(0) > 0, c.drawn) << c.what;
    EXPECT_TRUE(guards_intact()) << c.what;
  }
  // The filler gets the corners sorted by sy: the top corner's row is drawn.
  clear_screen();
  flat_triangle_checked(33, v(50, 40), v(90, 10), v(10, 10));
  EXPECT_EQ(at(50, 10), 33);
  EXPECT_EQ(at(50, 9), 0);
}

class BackdropCopy : public ViewTest {
 protected:
  static constexpr int W = 16, H = 3, stride = W + 4;
  std::vector<u8> picture;
  BackdropRowSource source{};
  void SetUp() override {
    ViewTest::SetUp();
    picture.assign(stride * H + 4, 0);
    for (int r = 0; r < H; ++r)
      for (int c = 0; c < stride; ++c) picture[r * stride + c] = u8(100 + r * 20 + c);
    picture[stride * H] = 99;  // padding after the last stored row
    source = {picture.data(), picture.size(), W, H, 0x01010101, 0x02020202};
  }
};

TEST_F(BackdropCopy, FillsAboveCopiesRowsAndFillsBelow) {
  const i32 pos[2] = {2, -2};
  const i32 size[2] = {8, 6};
  backdrop_rows_copy(ScreenBuffer + 10 * SCREEN_PITCH + 40, source, pos, size);
  EXPECT_EQ(row(10, 40, 8), "1 1 1 1 1 1 1 1");
  EXPECT_EQ(row(11, 40, 8), "1 1 1 1 1 1 1 1");
  EXPECT_EQ(row(12, 40, 8), "102 103 104 105 106 107 108 109");
  EXPECT_EQ(row(14, 40, 8), "142 143 144 145 146 147 148 149");
  EXPECT_EQ(row(15, 40, 8), "2 2 2 2 2 2 2 2");
  EXPECT_EQ(count_not(0), 6 * 8);
}

TEST_F(BackdropCopy, WrapsAtTheEndOfTheStoredRowInWholeWords) {
  // Column 17 of a 20-byte stored row: the first piece takes 4 bytes
  // (columns 17-19 and the first byte of the next stored row), the second
  // continues with 4 bytes from the start of the same row.
  const i32 pos[2] = {17, 1};
  const i32 size[2] = {8, 2};
  backdrop_rows_copy(ScreenBuffer, source, pos, size);
  EXPECT_EQ(row(0, 0, 8), "137 138 139 140 120 121 122 123");
  EXPECT_EQ(row(1, 0, 8), "157 158 159 99 140 141 142 143");
}

TEST_F(BackdropCopy, LyingSizesStayInsideViewAndPicture) {
  const i32 pos[2] = {-3, 1};  // a column left of the stored row is taken modulo its length
  const i32 size[2] = {8, 1000};
  source.bytes = stride * H;  // no padding: the last row's overreach is not read
  backdrop_rows_copy(ScreenBuffer + 356 * SCREEN_PITCH + 596, source, pos, size);
  EXPECT_EQ(row(356, 596, 4), "137 138 139 140");
  EXPECT_EQ(row(357, 596, 4), "157 158 159 0");
  EXPECT_EQ(row(358, 596, 4), "2 2 2 2");
  EXPECT_EQ(at(0, 357), 0);
  EXPECT_TRUE(guards_intact());
}

}  // namespace
