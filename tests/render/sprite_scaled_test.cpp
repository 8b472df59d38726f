#include "render/sprite_scaled.h"

#include <gtest/gtest.h>

#include <vector>

#include "level/traverse/camera.h"
#include "render/shade_run_list.h"
#include "shell/bytes.h"
#include "view_fixture.h"

namespace {

// A small target buffer with a margin that must stay untouched.
struct Target {
  static constexpr int W = 40, H = 20, pitch = 48;
  std::vector<u8> bytes = std::vector<u8>(pitch * (H + 2), 0xEE);
  u8* base() { return bytes.data() + pitch; }
  std::string row(int y, int x0, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + std::to_string(base()[y * pitch + x0 + i]);
    return s;
  }
  void clear() {
    for (int y = 0; y < H; ++y) std::fill(base() + y * pitch, base() + y * pitch + W, 0);
  }
  bool margin_intact() {
    for (int y = -1; y <= H; ++y)
      for (int x = 0; x < pitch; ++x)
        if ((y < 0 || y >= H || x >= W) && bytes[size_t((y + 1) * pitch + x)] != 0xEE) return false;
    return true;
  }
};

// Source pixel value = column + 1 (+ 10 per row), so each sample names itself.
std::vector<u8> numbered(int w, int h) {
  std::vector<u8> p(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[size_t(y * w + x)] = u8(x + 1 + 10 * y);
  return p;
}

SpriteDraw sprite(const std::vector<u8>& pixels, int w, int h, int cx, int cy, int scale_x, int scale_y) {
  return SpriteDraw{cx, cy, scale_x, scale_y, w, h, pixels.data(), blit_span_masked, nullptr};
}

TEST(SpriteScaled, SamplesBySixteenSixteenSteps) {
  std::vector<u8> px = numbered(4, 2);
  struct Case {
    const char* what;
    int scale_x, scale_y, cx;
    const char* row0;
    const char* row_last;
    int last;  // last drawn row
  };
  const Case cases[] = {
      {"natural size", 256, 256, 10, "0 1 2 3 4 0 0", "0 11 12 13 14 0 0", 1},
      {"twice the size", 512, 512, 11, "1 1 2 2 3 3 4", "11 11 12 12 13 13 14", 3},
      {"one and a half: steps of 43690/65536", 384, 256, 10, "1 1 2 2 3 4 0", "11 11 12 12 13 14 0", 1},
      {"half width", 128, 256, 9, "0 1 3 0 0 0 0", "0 11 13 0 0 0 0", 1},
  };
  for (const Case& c : cases) {
    Target t;
    t.clear();
    draw_sprite_scaled_to(sprite(px, 4, 2, c.cx, 1 + (c.scale_y >> 8), c.scale_x, c.scale_y), Target::W, Target::H,
                          Target::pitch, t.base());
    EXPECT_EQ(t.row(1, 7, 7), c.row0) << c.what;
    EXPECT_EQ(t.row(1 + c.last, 7, 7), c.row_last) << c.what;
    EXPECT_TRUE(t.margin_intact()) << c.what;
  }
}

TEST(SpriteScaled, NothingIsDrawnForAnEmptySize) {
  std::vector<u8> px(100, 5);
  for (int scale : {0, 1, -256}) {
    Target t;
    t.clear();
    draw_sprite_scaled_to(sprite(px, 100, 1, 20, 5, scale, 256), Target::W, Target::H, Target::pitch, t.base());
    EXPECT_EQ(t.row(5, 0, 3), "0 0 0") << scale;
  }
}

TEST(SpriteScaled, ClippedDrawingShowsTheMatchingPartOfTheUnclippedOne) {
  // Draw each sprite once far from any edge and once hanging over each edge
  // of the clip rectangle; the clipped picture must be the corresponding
  // window of the unclipped one.
  std::vector<u8> px = numbered(7, 5);
  for (int scale : {256, 384, 700, 150}) {
    for (int cx : {-3, 0, 2, 37, 41}) {
      for (int cy : {-2, 1, 18, 21}) {
        const int big = 100;
        std::vector<u8> ref(big * big, 0);
        draw_sprite_scaled_to(sprite(px, 7, 5, cx + 30, cy + 30, scale, scale), big, big, big, ref.data());
        Target t;
        t.clear();
        draw_sprite_scaled_to(sprite(px, 7, 5, cx, cy, scale, scale), Target::W, Target::H, Target::pitch, t.base());
        for (int y = 0; y < Target::H; ++y)
          for (int x = 0; x < Target::W; ++x)
            ASSERT_EQ(t.base()[y * Target::pitch + x], ref[size_t((y + 30) * big + x + 30)])
                << "scale " << scale << " centre " << cx << "," << cy << " at " << x << "," << y;
        ASSERT_TRUE(t.margin_intact());
      }
    }
  }
}

// Sprites drawn into the view, clipped to the camera's viewport.
class SpriteInView : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    saved_ = camera_block;
    viewport(0, 0, SCREEN_W, SCREEN_H);
  }
  void TearDown() override {
    camera_block = saved_;
    ViewTest::TearDown();
  }
  static void viewport(int x, int y, int w, int h) {
    camera_block.viewport_origin_x = x;
    camera_block.viewport_origin_y = y;
    camera_block.viewport_width = w;
    camera_block.viewport_height = h;
  }
  CameraBlock saved_{};
};

TEST_F(SpriteInView, ClippedToTheViewport) {
  std::vector<u8> px(16 * 16, 9);
  viewport(108, 80, 384, 280);  // the sniper view
  // Centre at the viewport's bottom-right corner: only the top-left quarter
  // of the 16 x 16 sprite lies inside.
  draw_sprite_scaled(sprite(px, 16, 16, 108 + 384, 80 + 280, 256, 256));
  EXPECT_EQ(count_not(0), 8 * 8);
  EXPECT_EQ(at(108 + 383, 80 + 279), 9);
  EXPECT_EQ(at(108 + 376, 80 + 272), 9);
  EXPECT_EQ(at(108 + 375, 80 + 272), 0);
  // A sprite wholly left of the viewport's origin draws nothing.
  clear_screen();
  draw_sprite_scaled(sprite(px, 16, 16, -8, 100, 256, 256));
  EXPECT_EQ(count_not(0), 0);
}

TEST_F(SpriteInView, MaskedAndBlendedSpans) {
  std::vector<u8> px = {0, 3, 4, 0};
  std::vector<u8> table(256 * 256);
  for (int s = 0; s < 256; ++s)
    for (int d = 0; d < 256; ++d) table[size_t(s * 256 + d)] = u8(s == 3 ? d : s + d);
  for (int x = 0; x < 8; ++x) put_pixel(x, 0, 100);
  SpriteDraw sd = sprite(px, 4, 1, 4, 0, 256, 256);
  draw_sprite_scaled(sd);
  EXPECT_EQ(row(0, 1, 6), "100 100 3 4 100 100");
  sd.span = blit_span_blend;
  sd.blend_table = table.data();
  draw_sprite_scaled(sd);
  // Colour 3's row of the table is the identity; colour 4 adds itself.
  EXPECT_EQ(row(0, 1, 6), "100 100 3 8 100 100");
}

TEST_F(SpriteInView, ShadeRunLists) {
  std::vector<u8> table(256 * 256);
  for (int k = 0; k < 256; ++k)
    for (int p = 0; p < 256; ++p) table[size_t(k * 256 + p)] = u8(p + k);
  for (int i = 0; i < SCREEN_PIXELS; ++i) ScreenBuffer[i] = 50;
  ByteWriter w;
  // Record 0: one shaded group, one group skipped, one shaded group.
  w.u32_(1);
  w.bytes(std::vector<u8>{1, 2, 3, 4});
  w.u32_(1);
  w.u32_(1);
  w.bytes(std::vector<u8>{10, 10, 10, 10});
  // Record 1: a count that lies (far more groups than the list holds or a
  // row can take): the 600 pixels of the row get what the list has.
  w.u32_(0xFFFFFFFF);
  for (int i = 0; i < 200; ++i) w.bytes(std::vector<u8>{1, 1, 1, 1});
  shade_run_list(ScreenBuffer, w.out, table.data());
  for (int y : {0, 1}) {
    EXPECT_EQ(row(y, 0, 13), "51 52 53 54 50 50 50 50 60 60 60 60 50") << y;
  }
  EXPECT_EQ(row(2, 597, 3), "51 51 51");
  EXPECT_EQ(row(3, 0, 1), "51");
  EXPECT_EQ(row(4, 0, 1), "50");
  EXPECT_TRUE(guards_intact());
}

TEST_F(SpriteInView, ScaledShadeRunListSamplesItsSource) {
  std::vector<u8> table(256 * 256);
  for (int k = 0; k < 256; ++k)
    for (int p = 0; p < 256; ++p) table[size_t(k * 256 + p)] = u8(p ^ k);
  std::vector<u8> source(1024 * 200);
  for (size_t i = 0; i < source.size(); ++i) source[i] = u8((i % 1024) / 2 + 7 * (i / 1024));
  ByteWriter w;
  for (int k = 0; k < SHADE_LINE_RECORDS; ++k) {
    w.u32_(1);
    w.bytes(std::vector<u8>{0x80, 0, 0, 0});
    w.u32_(148);
    w.u32_(1);
    w.bytes(std::vector<u8>{0, 0, 0, 0x40});
  }
  // Half a source pixel per view pixel; a source row every second view row.
  ShadeScaledParams p{0, 0, 0x80000000u, 0x80000000u, 0, 0, source.data(), ScreenBuffer, w.out, table.data()};
  shade_run_list_scaled(p);
  // Pixel x samples source column x / 2, whose value is x / 4 (+ 7 per row).
  EXPECT_EQ(row(0, 0, 6), std::to_string(0 ^ 0x80) + " 0 0 0 1 1");
  EXPECT_EQ(row(0, 596, 4), "149 149 149 " + std::to_string(149 ^ 0x40));
  EXPECT_EQ(row(1, 4, 2), "1 1");
  EXPECT_EQ(row(2, 4, 2), "8 8");
  EXPECT_EQ(row(359, 4, 1), std::to_string(u8(1 + 7 * 179)));
  EXPECT_TRUE(guards_intact());
}

}  // namespace
