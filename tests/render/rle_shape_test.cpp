/*
 * Checks run-length coded shapes: plain, clipped and mirrored drawing, and the bounds of their
 * pixels. An image is an eight-byte head with size and hot spot, followed by row codes;
 * rle_shape_from turns it into the RleShape that the drawing calls take. The draw_ functions place
 * the hot spot at the given point, the shape_blit ones the corner of the box. Colour 0 is
 * transparent, so tests count the pixels that differ from a cleared view.
 */
#include "render/rle_shape.h"

#include <gtest/gtest.h>

#include <vector>

#include "mkdata/shape_writer.h"
#include "view_fixture.h"

namespace {

// A 7 x 3 shape:
//   row 0: literal 1, 0 (transparent), 2; then a run of four 3s
//   row 1: a run of four transparent pixels, then literal 5
//   row 2: empty
const std::vector<u8> kShape = {7, 0, 3, 0, 0, 0, 0, 0,  // width 7, height 3, hot (0, 0)
                                2, 1, 0, 2, 128, 3, 254, 128, 0, 0, 5, 254, 254, 255};

// Keeps the image bytes of its shapes in the fixture, so they last until the test ends whatever a
// shape still refers to.
class RleShapeTest : public ViewTest {
 protected:
  // Works on a copy of the image and overwrites its hot spot, low byte first, even when the
  // arguments are left at 0. The image needs its full eight-byte head.
  RleShape shape_of(const std::vector<u8>& image, int hot_x = 0, int hot_y = 0) {
    images_.push_back(image);
    std::vector<u8>& img = images_.back();
    img[4] = u8(hot_x);
    img[5] = u8(hot_x >> 8);
    img[6] = u8(hot_y);
    img[7] = u8(hot_y >> 8);
    RleShape s{};
    EXPECT_TRUE(rle_shape_from(img, s));
    return s;
  }
  std::vector<std::vector<u8>> images_ = std::vector<std::vector<u8>>();
  void SetUp() override {
    ViewTest::SetUp();
    // Up to 16 images can be added without moving those already stored.
    images_.reserve(16);
  }
};

TEST_F(RleShapeTest, DrawsAtItsHotSpotWithTransparentZeros) {
  RleShape s = shape_of(kShape, 2, 1);
  // The box starts at (12 - 2, 21 - 1). Its seven visible pixels are 1, 2, four 3s and the 5.
  draw_shape_at(12, 21, &s);  // box at (10, 20)
  EXPECT_EQ(row(20, 9, 9), "0 1 0 2 3 3 3 3 0");
  EXPECT_EQ(row(21, 9, 9), "0 0 0 0 0 5 0 0 0");
  EXPECT_EQ(count_not(0), 7);
  // A null shape draws nothing, so the count stays the same.
  draw_shape_at(0, 0, nullptr);
  EXPECT_EQ(count_not(0), 7);
}

TEST_F(RleShapeTest, ASecondShapeIsDrawnFirstAtItsOffsetAndTheShapeOverIt) {
  // Two solid 4 x 1 shapes, the second two columns to the right: where they
  // overlap the first one's colour shows.
  RleShape first = shape_of({4, 0, 1, 0, 0, 0, 0, 0, 128, 6, 254, 255});
  // It covers columns 12 to 15 and the first shape 10 to 13, so 12 and 13 show 6.
  RleShape second = shape_of({4, 0, 1, 0, 0, 0, 0, 0, 128, 9, 254, 255});
  draw_shape(10, 20, &first, &second, 2, 0);
  EXPECT_EQ(row(20, 9, 8), "0 6 6 6 6 9 9 0");
  clear_screen();
  draw_shape(10, 20, &first, nullptr, 2, 0);
  EXPECT_EQ(row(20, 9, 8), "0 6 6 6 6 0 0 0");
}

TEST_F(RleShapeTest, ClippedBlitAtTheEdges) {
  RleShape s = shape_of(kShape);
  struct Case {
    const char* what;
    int x, y;
    int drawn;  // pixels written
    int check_y, check_x;
    const char* check;  // 6 pixels from (check_x, check_y)
  };
  // Left, top and bottom cut the shape, but one that starts inside the view and passes column 600
  // is refused: 594 + 7 = 601 draws nothing, 593 + 7 = 600 draws everything. At x = -2 the leading
  // 1 and 0 fall away, which leaves 2, four 3s and the 5, six pixels.
  const Case cases[] = {
      {"left of column 0: clipped", -2, 5, 6, 5, 0, "2 3 3 3 3 0"},
      {"at column 0: whole", 0, 5, 7, 5, 0, "1 0 2 3 3 3"},
      {"rows above the view are skipped", 30, -1, 1, 0, 30, "0 0 0 0 5 0"},
      {"reaching past column 600: not drawn at all", 594, 5, 0, 5, 594, "0 0 0 0 0 0"},
      {"ending at column 600: drawn", 593, 5, 7, 5, 594, "0 2 3 3 3 3"},
      {"bottom rows cut at row 360", 30, 359, 6, 359, 30, "1 0 2 3 3 3"},
      {"right of the view", 600, 5, 0, 5, 594, "0 0 0 0 0 0"},
      {"below the view", 30, 360, 0, 359, 30, "0 0 0 0 0 0"},
      {"left of the view", -7, 5, 0, 5, 0, "0 0 0 0 0 0"},
      {"above the view", 30, -3, 0, 0, 30, "0 0 0 0 0 0"},
  };
  for (const Case& c : cases) {
    clear_screen();
    shape_blit_clipped(c.x, c.y, s);
    EXPECT_EQ(count_not(0), c.drawn) << c.what;
    EXPECT_EQ(row(c.check_y, c.check_x, 6), c.check) << c.what;
    EXPECT_TRUE(guards_intact()) << c.what;
  }
  // The four-sided blit clips at the right edge instead.
  clear_screen();
  // Six of the seven columns fit. The top row loses its last 3, and the 5 lands at 594 + 4 = 598.
  shape_blit(594, 5, s);
  EXPECT_EQ(row(5, 594, 6), "1 0 2 3 3 3");
  EXPECT_EQ(at(598, 6), 5);
  EXPECT_EQ(count_not(0), 6);
}

TEST_F(RleShapeTest, AWideShapeLeftOfColumnZeroIsCutAtTheRightEdge) {
  std::vector<u8> pixels(700 * 2, 9);
  RleShape s = shape_of(mkdata::write_rle_shape(700, 2, 0, 0, pixels));
  // With a negative x the right side is cut as well, not refused: the shape spans -10 to 689 and
  // fills all 600 columns of both rows.
  shape_blit_clipped(-10, 358, s);
  EXPECT_EQ(count_not(0), 600 * 2);
  EXPECT_TRUE(guards_intact());
  clear_screen();
  shape_blit_clipped(-10, 0, s);
  EXPECT_EQ(at(0, 2), 0);  // nothing runs on into the next row
  EXPECT_EQ(count_not(0), 600 * 2);
}

TEST_F(RleShapeTest, LongestLiteralAndShortestRun) {
  // Code 127 announces 128 literals, the most one code can carry, and code 128 a run of four. The
  // width byte is set to 128 further down.
  std::vector<u8> image = {0, 0, 2, 0, 0, 0, 0, 0, 127};
  for (int i = 1; i <= 128; ++i) image.push_back(u8(i));
  image.insert(image.end(), {254, 128, 7, 254, 255});
  image[0] = 128;
  RleShape s = shape_of(image);
  shape_blit(0, 0, s);
  EXPECT_EQ(row(0, 126, 3), "127 128 0");
  EXPECT_EQ(row(1, 0, 5), "7 7 7 7 0");
  EXPECT_EQ(count_not(0), 128 + 4);
}

TEST_F(RleShapeTest, ShapesCutShortStopAtTheirEnd) {
  // Each cut of the shape's bytes (in a buffer of exactly that size, so a
  // read past it would be caught) draws a prefix of the whole shape.
  for (size_t n = 0; n <= kShape.size(); ++n) {
    std::vector<u8> cut(kShape.begin(), kShape.begin() + long(n));
    RleShape s{};
    if (!rle_shape_from(cut, s)) {
      // A cut may be refused only when it lacks a full head; a longer one must load, even with no
      // codes behind the head.
      EXPECT_LT(n, RLE_SHAPE_HEAD);
      continue;
    }
    clear_screen();
    draw_shape_at(10, 10, &s);
    draw_shape_mirrored(10, 10, 1, 1, &s);
    ShapeRect r{};
    shape_bounds(10, 10, r, s.width, s.height, s.codes);
  }
  EXPECT_TRUE(guards_intact());
}

TEST_F(RleShapeTest, Mirrors) {
  RleShape s = shape_of(kShape, 1, 1);
  struct Case {
    int mx, my;
    const char* rows[3];  // rows 20..22, columns 10..16
  };
  const Case cases[] = {
      {0, 0, {"1 0 2 3 3 3 3", "0 0 0 0 5 0 0", "0 0 0 0 0 0 0"}},
      {1, 0, {"3 3 3 3 2 0 1", "0 0 5 0 0 0 0", "0 0 0 0 0 0 0"}},
      {0, 1, {"0 0 0 0 0 0 0", "0 0 0 0 5 0 0", "1 0 2 3 3 3 3"}},
      {1, 1, {"0 0 0 0 0 0 0", "0 0 5 0 0 0 0", "3 3 3 3 2 0 1"}},
  };
  for (const Case& c : cases) {
    clear_screen();
    // The hot spot (1, 1) is mirrored with the shape: (width - 1, height - 1)
    // from the mirrored box's left and top.
    draw_shape_mirrored(c.mx ? 16 : 11, c.my ? 22 : 21, c.mx, c.my, &s);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row(20 + i, 10, 7), c.rows[i]) << c.mx << c.my << " row " << i;
    EXPECT_EQ(count_not(0), 7);
  }
  // Mirrored blits clip at all four edges.
  clear_screen();
  // This call takes the left edge of the box and ignores the hot spot. Columns -3 to -1 lose three
  // of the 3s, and the 5 of the next row falls on column -1.
  shape_blit_mirror_x(-3, 0, s);
  EXPECT_EQ(row(0, 0, 5), "3 2 0 1 0");
  clear_screen();
  // Flipped upside down, the empty row comes first at 358, the row with the 5 lands on 359 and the
  // full row falls below the view.
  shape_blit_mirror_xy(596, 358, s);
  EXPECT_EQ(row(359, 596, 4), "0 0 5 0");
  EXPECT_EQ(count_not(0), 1);
  EXPECT_TRUE(guards_intact());
}

TEST_F(RleShapeTest, BoundsOfTheDrawnPixels) {
  RleShape s = shape_of(kShape);
  struct Case {
    int x, y;
    int result;
    ShapeRect rect;
  };
  // The right edge is exclusive and the bottom inclusive: 10 + 7 = 17, but 21 is the last row
  // holding a pixel, as the empty third row does not count. The box of the whole shape is found
  // first and then cut to the view, so at (-3, -1) it still reaches column -3 + 7 = 4, although
  // the row that sets this width is hidden.
  const Case cases[] = {
      {10, 20, 1, {10, 20, 17, 21}},
      {-3, -1, 1, {0, 0, 4, 0}},
      {596, 359, 1, {596, 359, 600, 359}},
      {-7, 20, 0, {}},
      {10, 360, 0, {}},
  };
  for (const Case& c : cases) {
    ShapeRect r{-1, -1, -1, -1};
    EXPECT_EQ(shape_bounds(c.x, c.y, r, s.width, s.height, s.codes), c.result) << c.x << "," << c.y;
    // The rectangle is compared only when some part of the shape is in view.
    if (c.result) {
      EXPECT_EQ(r.left, c.rect.left);
      EXPECT_EQ(r.top, c.rect.top);
      EXPECT_EQ(r.right, c.rect.right);
      EXPECT_EQ(r.bottom, c.rect.bottom);
    }
  }
  // One row end and the shape end: no pixel at all, so there are no bounds to report.
  const std::vector<u8> empty = {254, 255};
  ShapeRect r{};
  EXPECT_EQ(shape_bounds(0, 0, r, 4, 1, empty), 0);
}

TEST_F(RleShapeTest, WrittenShapesDrawTheirPicture) {
  const int w = 300, h = 5;
  std::vector<u8> pixels(w * h);
  // Mixes transparent stretches, repeated 40s and changing colours in rows of 300, longer than one
  // literal code can cover and wide enough to need both width bytes.
  for (int i = 0; i < w * h; ++i) pixels[i] = u8((i / 7) % 3 == 0 ? 0 : (i % 11 < 6 ? 40 : i % 256));
  RleShape s = shape_of(mkdata::write_rle_shape(w, h, 0, 0, pixels));
  shape_blit(100, 50, s);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(at(100 + x, 50 + y), pixels[y * w + x]) << x << "," << y;
}

}  // namespace
