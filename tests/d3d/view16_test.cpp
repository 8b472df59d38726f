#include "d3d/view16.h"

#include <gtest/gtest.h>

#include "d3d_fixture.h"
#include "render/shade_run_list.h"

namespace {

class View16 : public D3DTest {
 protected:
  void SetUp() override {
    D3DTest::SetUp();
    ASSERT_EQ(start(), 1);
    ramp_palette();
    view16_clear();
  }
  // A pixel of the view.
  static u16 view(int x, int y) { return back_pixel(20 + x, 60 + y); }
};

std::vector<u8> words(std::initializer_list<int> items) {
  std::vector<u8> out;
  for (int w : items) {
    out.push_back(u8(w));
    out.push_back(u8(w >> 8));
  }
  return out;
}

}  // namespace

TEST_F(View16, ARunLengthPictureWrapsAtTheRowEnd) {
  u16 lookup[256];
  for (int i = 0; i < 256; ++i) lookup[i] = u16(1000 + i);
  // Skip 598, one literal, skip 5 (over the row end), one literal, a group
  // of four, the end.
  std::vector<u8> data = words({0x8000 | 598, 0xFF01});
  data.push_back(5);
  for (u8 b : words({0x8000 | 5, 0xFF01})) data.push_back(b);
  data.push_back(7);
  for (u8 b : words({1})) data.push_back(b);
  for (u8 b : {1, 2, 3, 4}) data.push_back(b);
  for (u8 b : words({0xFF00, 0xFF01})) data.push_back(b);
  data.push_back(9);  // after the end: never read
  u8* out;
  int pitch;
  ASSERT_EQ(backsurface_lock(&out, &pitch), DD_OK);
  rle_decode16(data, lookup, out, pitch);
  backsurface_unlock();
  EXPECT_EQ(view(598, 0), 1005);
  EXPECT_EQ(view(599, 0), ColourLookup16[0]);
  EXPECT_EQ(view(4, 1), 1007);  // the same column offset on the next row
  EXPECT_EQ(view(5, 1), 1001);
  EXPECT_EQ(view(8, 1), 1004);
  EXPECT_EQ(view(9, 1), ColourLookup16[0]);
}

TEST_F(View16, ARunLengthPictureNeverWritesPastTheView) {
  u16 lookup[256] = {};
  lookup[1] = 0x1234;
  // Skips to the last pixel (52 x 4095 + 3059 = 215999), then a group
  // count far larger than the view.
  std::vector<u8> data;
  for (int i = 0; i < 52; ++i)
    for (u8 b : words({0x8000 | 0x0FFF})) data.push_back(b);
  for (u8 b : words({0x8000 | 3059})) data.push_back(b);
  for (u8 b : words({0x7FFF})) data.push_back(b);
  data.insert(data.end(), 4 * 0x7FFF, 1);
  u8* out;
  int pitch;
  ASSERT_EQ(backsurface_lock(&out, &pitch), DD_OK);
  rle_decode16(data, lookup, out, pitch);
  rle_decode16(words({0x7FFF}), lookup, out, pitch);  // the data ends early
  backsurface_unlock();
  EXPECT_EQ(view(599, 359), 0x1234);
  EXPECT_EQ(back_pixel(620, 419), 0);  // right of the view
  EXPECT_EQ(back_pixel(0, 420), 0);    // below it
}

TEST_F(View16, TintsAddToTheInclusiveRectangleInsideTheView) {
  // Each channel read and written in the display's own format.
  for (bool rgb555 : {false, true}) {
    SCOPED_TRACE(rgb555 ? "5-5-5" : "5-6-5");
    if (rgb555) {
      restart();
      ddraw_config.rgb555 = true;
      ASSERT_EQ(start(), 1);
      ramp_palette();
      view16_clear();
    }
    TintTable[2][0] = 8;    // blue
    TintTable[2][1] = 12;   // green
    TintTable[2][2] = 255;  // red
    view16_fill_entry16();  // colour 16 = (16, 239, 8)
    tint_rect16(6, 10, 20, 10, 20);
    EXPECT_EQ(view(10, 20), rgb555 ? pack_rgb555(255, 232 + 12, 8 + 8) : pack_rgb565(255, 236 + 12, 8 + 8));
    EXPECT_EQ(view(11, 20), ColourLookup16[16]);
    EXPECT_EQ(view(10, 21), ColourLookup16[16]);
    tint_rect16(2, 590, 355, 5000, 5000);  // held to the view
    EXPECT_EQ(view(599, 359), view(10, 20));
    EXPECT_EQ(back_pixel(620, 100), 0);
    tint_rect16(2, 50, 50, 40, 60);  // inverted: nothing
    EXPECT_EQ(view(45, 55), ColourLookup16[16]);
  }
}

TEST_F(View16, PicturesAndSpansGoThroughTheLookup) {
  std::vector<u8> picture(600 * 360);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = u8(i % 251);
  view16_present(picture.data());
  EXPECT_EQ(view(0, 0), ColourLookup16[0]);
  EXPECT_EQ(view(599, 359), ColourLookup16[(600 * 360 - 1) % 251]);
  EXPECT_EQ(view(3, 1), ColourLookup16[603 % 251]);
  u16 row[7] = {};
  EXPECT_EQ(span16_fill(row, 42, 5), row + 5);
  EXPECT_EQ(row[4], ColourLookup16[42]);
  EXPECT_EQ(row[5], 0);
  u16 converted[7];
  const u8 indices[7] = {1, 2, 3, 4, 5, 6, 7};
  convert_row16(converted, indices, 7);
  EXPECT_EQ(converted[6], ColourLookup16[7]);
}

TEST_F(View16, ScaledSpansSkipColourZeroWhenMasked) {
  // A 2 x 2 sprite doubled into 4 x 4 pixels.
  const u8 sprite[4] = {0, 1, 2, 3};
  u16 out[4 * 4] = {};
  for (bool masked : {true, false}) {
    SCOPED_TRACE(masked);
    for (u16& p : out) p = 0xAAAA;
    SpanBlit16Params p{};
    p.span.source = sprite;
    p.span.dest = reinterpret_cast<u8*>(out);
    p.span.dest_line_add = 0;
    p.span.source_pitch = 2;
    p.span.width = 4;
    p.span.lines = 4;
    p.span.x_step_fraction = 0x80000000u;  // half a pixel a step
    p.span.y_step_fraction = 0x80000000u;
    for (int i = 0; i < 256; ++i) p.lookup[i] = u16(100 + i);
    if (masked) scale_blit16_masked(p);
    else scale_blit16(p);
    EXPECT_EQ(out[0], masked ? 0xAAAA : 100);
    EXPECT_EQ(out[2], 101);
    EXPECT_EQ(out[3 * 4 + 3], 103);
  }
}

TEST_F(View16, ShadedRunListsWriteTheWholeView) {
  // Every line pair: one shaded group (shades 0, 1, 2, 3), then unshaded
  // groups to the end of the row.
  std::vector<u8> list;
  for (int k = 0; k < 180; ++k) {
    for (u8 b : {1, 0, 0, 0, 0, 1, 2, 3}) list.push_back(b);
    for (u8 b : {149, 0, 0, 0}) list.push_back(b);
    for (u8 b : {0, 0, 0, 0}) list.push_back(b);
  }
  std::vector<u8> source(1024 * 400, 5);
  std::vector<u16> shades(65536), colours(256);
  for (int i = 0; i < 65536; ++i) shades[size_t(i)] = u16(i);
  for (int i = 0; i < 256; ++i) colours[size_t(i)] = u16(7000 + i);
  u8* out;
  int pitch;
  ASSERT_EQ(backsurface_lock(&out, &pitch), DD_OK);
  ShadeScaled16Params p{};
  p.x_step_whole = 1;
  p.source = source.data();
  p.dest = out;
  p.dest_pitch = pitch;
  p.list = list;
  p.shade_table = shades.data();
  p.colour_table = colours.data();
  shade_run_list_scaled16(p);
  backsurface_unlock();
  EXPECT_EQ(view(0, 0), 5);            // shade 0, colour 5
  EXPECT_EQ(view(3, 359), 3 * 256 + 5);
  EXPECT_EQ(view(4, 200), 7005);       // unshaded
  EXPECT_EQ(view(599, 359), 7005);
  EXPECT_EQ(back_pixel(620, 100), 0);
}

TEST_F(View16, ScaledRunListsShowTheColoursOfTheEightBitList) {
  // A varied picture sampled at a step and two fifths across and down, shaded by
  // line records of every kind (some cut short, one past the row's end):
  // each pixel must be the colour of the index the 8-bit list writes there
  // (or, where a record leaves a pixel, of what was there).
  std::vector<u8> list;
  auto word = [&list](u32 v) {
    for (int i = 0; i < 4; ++i) list.push_back(u8(v >> (8 * i)));
  };
  for (u32 k = 0; k < 180; ++k) {
    const u32 first = (k * 7) % 40, middle = k == 90 ? 200 : (k * 13) % 60, last = (k * 5) % 30;
    word(first);
    for (u32 i = 0; i < 4 * first; ++i) list.push_back(u8((i + k) % 4));
    word(middle);
    word(last);
    for (u32 i = 0; i < 4 * last; ++i) list.push_back(u8((i * 3 + k) % 4));
  }
  std::vector<u8> source(1024 * 600);
  for (size_t i = 0; i < source.size(); ++i) source[i] = u8((i * 37) ^ (i >> 10));
  std::vector<u8> table(4 * 256);
  for (size_t i = 0; i < table.size(); ++i) table[i] = u8(i * 7 + (i >> 8) * 13);
  std::vector<u16> shades(table.size()), colours(256);
  for (size_t i = 0; i < table.size(); ++i) shades[i] = u16(table[i] * 257);
  for (int i = 0; i < 256; ++i) colours[size_t(i)] = u16(i * 257);
  const u32 x_start = 0x9C000000u, y_start = 0xE0000000u, step = 0x6A000000u;

  std::vector<u8> eight(600 * 360);
  ShadeScaledParams p8{x_start, y_start, step, step, 1, 1024, source.data(), eight.data(), list, table.data()};
  shade_run_list_scaled(p8);
  u8* out;
  int pitch;
  ASSERT_EQ(backsurface_lock(&out, &pitch), DD_OK);
  for (int y = 0; y < 360; ++y) std::memset(out + size_t(y) * size_t(pitch), 0, 1200);  // what a short record leaves: colour 0
  ShadeScaled16Params p16{x_start, y_start, step, step, 1, 1024, source.data(), out, pitch, list, shades.data(),
                          colours.data()};
  shade_run_list_scaled16(p16);
  backsurface_unlock();
  int differ = 0;
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 600; ++x) differ += view(x, y) != colours[eight[size_t(y) * 600 + size_t(x)]];
  EXPECT_EQ(differ, 0);
}
