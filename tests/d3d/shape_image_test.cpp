/*
 * Checks how run-length coded shapes become a textured quad: codes are decoded into an 8-bit
 * staging buffer, which fills a texture, and six vertices go into the main batch. The first test
 * calls the decoder alone on a buffer of its own, while the others use a fixture with a started
 * device and an open scene. That fixture fills the staging buffer with 0xEE, so a pixel the code
 * left alone can be told from one it cleared to 0. Depth, options and the material table are
 * globals shared with the code under test.
 */
#include "d3d/shape_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "d3d/emit.h"
#include "d3d_fixture.h"
#include "render/rle_shape.h"

namespace {

// A shape image of `rows` rows, each a run of `width` pixels of `colour`.
std::vector<u8> block_shape(int width, int rows, u8 colour, i16 hot_x, i16 hot_y) {
  // The header is four 16-bit values, low byte first: width, rows, then the hot spot x and y.
  std::vector<u8> s = {u8(width), u8(width >> 8), u8(rows), u8(rows >> 8), u8(hot_x), u8(hot_x >> 8), u8(hot_y),
                       u8(hot_y >> 8)};
  for (int r = 0; r < rows; ++r) {
    for (int left = width; left > 0;) {
      const int n = std::min(left, RLE_MAX_RUN);
      // Runs of 4 or more take two bytes, a biased count and the colour. Shorter pieces are
      // written as literals, a count less one and then each pixel, so 3 pixels start with the byte
      // 2.
      if (n >= 4) {
        s.insert(s.end(), {u8(n + RLE_RUN_BIAS), colour});
      } else {
        s.push_back(u8(n - 1));
        s.insert(s.end(), size_t(n), colour);
      }
      left -= n;
    }
    s.push_back(RLE_ROW_END);
  }
  s.push_back(RLE_END);
  return s;
}

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. Each caller keeps
// the image in a named local for as long as it uses the shape.
RleShape shape_of(const std::vector<u8>& image) {
  RleShape s;
  EXPECT_TRUE(rle_shape_from(image, s));
  return s;
}

class ShapeImage : public D3DTest {
 protected:
  void SetUp() override {
    D3DTest::SetUp();
    ASSERT_EQ(start(), 1);
    ramp_palette();
    shape_image_init();
    ASSERT_NE(shape_image.material.texture, nullptr);
    // No shape here uses colour 0xEE, so finding it later proves that the pixel was not written.
    std::fill(std::begin(shape_image.staging), std::end(shape_image.staging), u8(0xEE));
    // A known table and count stand in for the scene's own, so a test can see that drawing put
    // them back.
    materials.current_table = previous_table;
    materials.current_count = 1;
    begin_scene();
    exec_lock(main_batch);
  }
  // Undoes SetUp in reverse: the batch is flushed while the scene is still open, and the shape
  // image is freed before the device goes. Depth and options are reset by hand because later tests
  // count on a depth of 0.
  void TearDown() override {
    exec_flush(main_batch);
    end_scene();
    shape_image_free();
    shape_image.depth = 0.0f;
    direct3d.D3DOptions = 0;
    D3DTest::TearDown();
  }
  static u8 staged(int x, int y) { return shape_image.staging[y * SHAPE_IMAGE_W + x]; }
  Material* previous_table[1]{};
};

}  // namespace

TEST(DrawRleStaging, RowsAreDecodedClippedAndColourZeroIsSkipped) {
  // Row 0: a run of 4 of colour 5, then literals 7, 0, 8. Row 1: a run of 4
  // of colour 0, then a literal 9.
  const std::vector<u8> codes = {128, 5, 2, 7, 0, 8, RLE_ROW_END, 128, 0, 0, 9, RLE_ROW_END, RLE_END};
  struct Pixel {
    int x, y;
    u8 value;
  };
  // The shape is 7 by 2, with pixels in columns 0 to 4 and 6 of row 0 and column 4 of row 1. At
  // (-3, -1) row 0 falls above the buffer and the 9 lands at x = -3 + 4 = 1. At (597, 359) the run
  // of 4 is cut after column 599, and row 1 falls below.
  struct Case {
    const char* name;
    int x, y;
    std::vector<Pixel> expect;  // every other pixel stays 0xEE
  } cases[] = {
      {"inside", 10, 20, {{10, 20, 5}, {11, 20, 5}, {12, 20, 5}, {13, 20, 5}, {14, 20, 7}, {16, 20, 8}, {14, 21, 9}}},
      {"bottom right corner", 597, 359, {{597, 359, 5}, {598, 359, 5}, {599, 359, 5}}},
      {"above and left", -3, -1, {{1, 0, 9}}},
      {"left of column 0", -6, 0, {{0, 0, 8}}},
      {"right of the buffer", 600, 0, {}},
      {"below the buffer", 0, 360, {}},
      {"wholly above", 0, -2, {}},
      {"wholly left", -7, 0, {}},
  };
  std::vector<u8> buffer(size_t(SHAPE_IMAGE_W) * SHAPE_IMAGE_H);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(buffer.begin(), buffer.end(), u8(0xEE));
    draw_rle_staging(c.x, c.y, 7, 2, codes, buffer.data(), SHAPE_IMAGE_W);
    // The whole buffer is compared, so a stray write anywhere shows up, such as one that wraps
    // into the next row. ASSERT stops at the first wrong pixel.
    std::vector<u8> want(buffer.size(), 0xEE);
    for (const Pixel& p : c.expect) want[size_t(p.y) * SHAPE_IMAGE_W + size_t(p.x)] = p.value;
    for (size_t i = 0; i < buffer.size(); ++i)
      ASSERT_EQ(buffer[i], want[i]) << "at " << i % SHAPE_IMAGE_W << ", " << i / SHAPE_IMAGE_W;
  }
  // Codes cut short end the shape without reading past them.
  std::fill(buffer.begin(), buffer.end(), u8(0xEE));
  // The count byte 3 promises four literals but only two follow. Those two are still drawn and the
  // third pixel keeps its fill.
  const std::vector<u8> cut = {3, 1, 2};
  draw_rle_staging(0, 0, 4, 1, cut, buffer.data(), SHAPE_IMAGE_W);
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(buffer[1], 2);
  EXPECT_EQ(buffer[2], 0xEE);
}

// The hot spot is the point of the image that lands on the given position, so the left edge is 100
// - 20 = 80 and the top is 200 - 30 = 170.
TEST_F(ShapeImage, AShapeIsOneQuadAtTheShapeDepthOverAtLeast128Texels) {
  const auto image = block_shape(40, 30, 5, 20, 30);
  const RleShape shape = shape_of(image);
  shape_image.depth = 4.0f;
  draw_image_d3d(100, 200, &shape, nullptr, 0, 0);
  // The box: (80, 170) to (120, 200); the staging picture holds it at (0, 0).
  const Texture* t = shape_image.material.texture;
  EXPECT_EQ(t->width, 128);
  EXPECT_EQ(t->height, 128);
  EXPECT_NE(t->surface, nullptr);
  EXPECT_EQ(staged(0, 0), 5);
  EXPECT_EQ(staged(39, 29), 5);
  EXPECT_EQ(staged(40, 0), 0xEE);
  ASSERT_EQ(main_batch.vertex_count, 6u);
  const f32 ox = f32(back_surface.view_origin[0]), oy = f32(back_surface.view_origin[1]);
  // Two triangles share the diagonal from top left to bottom right. Texture coordinates run
  // between texel centres, so 40 pixels span 0.5 to 39.5, and they are divided by the texture side
  // of 128, not by the picture size.
  struct Corner {
    f32 x, y, u, v;
  } want[6] = {{80, 170, 0.5f, 0.5f},   {120, 170, 39.5f, 0.5f}, {120, 200, 39.5f, 29.5f},
               {80, 170, 0.5f, 0.5f},   {120, 200, 39.5f, 29.5f}, {80, 200, 0.5f, 29.5f}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const D3DTLVERTEX v = batch_vertex(main_batch, i);
    EXPECT_FLOAT_EQ(v.sx, ox + want[i].x);
    EXPECT_FLOAT_EQ(v.sy, oy + want[i].y);
    EXPECT_FLOAT_EQ(v.sz, 4.0f);
    EXPECT_FLOAT_EQ(v.rhw, 0.25f);
    EXPECT_EQ(v.color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(v.tu, want[i].u / 128.0f);
    EXPECT_FLOAT_EQ(v.tv, want[i].v / 128.0f);
  }
  // The material table of the scene is back.
  EXPECT_EQ(materials.current_table, previous_table);
  EXPECT_EQ(materials.current_count, 1);
}

// Staging positions are relative to the merged box, whose corner is (80, 165). The first shape
// covers columns 0 to 39 and rows 5 to 34, the second columns 35 to 44 and rows 0 to 9, so they
// overlap in columns 35 to 39 and rows 5 to 9.
TEST_F(ShapeImage, TheSecondShapeIsMergedIntoTheBoxAndDrawnUnderTheFirst) {
  const auto first_image = block_shape(40, 30, 5, 20, 30);
  const auto second_image = block_shape(10, 10, 9, 0, 0);
  const RleShape first = shape_of(first_image), second = shape_of(second_image);
  // The second at (115, 165): the box grows to (80, 165) - (125, 200).
  draw_image_d3d(100, 200, &first, &second, 15, -35);
  EXPECT_EQ(staged(0, 0), 0);     // cleared, and no shape there
  EXPECT_EQ(staged(44, 0), 9);    // the second alone
  EXPECT_EQ(staged(36, 5), 5);    // both: the first on top
  EXPECT_EQ(staged(0, 34), 5);
  EXPECT_EQ(staged(45, 0), 0xEE);  // right of the box: left alone
  EXPECT_EQ(staged(0, 35), 0xEE);  // below it
  // Vertex 2 is the bottom right corner, the one that shows the box has grown to the right.
  const D3DTLVERTEX corner = batch_vertex(main_batch, 2);
  EXPECT_FLOAT_EQ(corner.sx, f32(back_surface.view_origin[0]) + 125.0f);
  EXPECT_FLOAT_EQ(corner.sy, f32(back_surface.view_origin[1]) + 200.0f);
  // Before the hero's depth is set the quad has a usable reciprocal.
  EXPECT_FLOAT_EQ(corner.rhw, 1.0f);
}

TEST_F(ShapeImage, NothingIsDrawnForAShapeWithNoPixelOnScreen) {
  const auto image = block_shape(40, 30, 0, 0, 0);
  const auto off_image = block_shape(40, 30, 5, 0, 0);
  const RleShape empty = shape_of(image), off = shape_of(off_image);
  draw_image_d3d(100, 100, &empty, nullptr, 0, 0);
  draw_image_d3d(700, 100, &off, nullptr, 0, 0);
  // The second shape would be visible at this place by itself, but without a first shape nothing
  // is drawn.
  draw_image_d3d(100, 100, nullptr, &off, 0, 0);
  EXPECT_EQ(main_batch.vertex_count, 0u);
  // Still the fill and not 0, so the calls returned before clearing a box in the staging buffer.
  EXPECT_EQ(staged(0, 0), 0xEE);
}

TEST_F(ShapeImage, TheShapeDrawerChoosesTextureOrSoftwareByTheHeroOption) {
  const auto image = block_shape(8, 8, 5, 0, 0);
  const RleShape shape = shape_of(image);
  running_program = Program::d3dgame;
  direct3d.D3DOptions = D3DOPT_HERO_TEXTURE;
  draw_shape(50, 60, &shape, nullptr, 0, 0);
  EXPECT_EQ(main_batch.vertex_count, 6u);
  // The quad is only queued in the batch, so the back surface does not show the colour yet.
  EXPECT_NE(back_pixel(back_surface.view_origin[0] + 50, back_surface.view_origin[1] + 60), ColourLookup16[5]);
  // Blitted: the scene's batch is flushed and opened again around it.
  direct3d.D3DOptions = 0;
  draw_shape(50, 60, &shape, nullptr, 0, 0);
  EXPECT_EQ(main_batch.vertex_count, 0u);
  // The last pixel of the 8 by 8 block, at 50 + 7 and 60 + 7.
  EXPECT_EQ(back_pixel(back_surface.view_origin[0] + 57, back_surface.view_origin[1] + 67), ColourLookup16[5]);
  EXPECT_EQ(exec_state.current, &main_batch);
}
