#include "sys/png.h"

#include <gtest/gtest.h>

#include "support/png_read.h"

TEST(Png, Crc32OfTheStandardCheckString) {
  const char* s = "123456789";
  EXPECT_EQ(png_crc32(reinterpret_cast<const u8*>(s), 9), 0xCBF43926u);
}

TEST(Png, PaletteImageRoundTripsWithRunsNoiseAndRowPitch) {
  const int w = 300, h = 7, pitch = 320;
  std::vector<u8> pixels(size_t(pitch) * h, 0xEE);
  u32 seed = 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      // Long runs, short runs, a row equal to the one above, and noise.
      u8 v = y == 1 ? u8(x / 100) : y == 2 ? u8(x / 100) : y == 3 ? u8(x % 3) : y == 4 ? 0 : u8(seed >> 24);
      pixels[size_t(y) * pitch + x] = v;
    }
  u8 rgb[768];
  for (int i = 0; i < 768; ++i) rgb[i] = u8(i * 7);
  PngImage img = png_decode(png_encode_indexed(pixels.data(), w, h, pitch, rgb));
  ASSERT_TRUE(img.ok) << img.error;
  EXPECT_EQ(img.width, w);
  EXPECT_EQ(img.height, h);
  EXPECT_EQ(img.colour_type, 3);
  EXPECT_EQ(img.palette, std::vector<u8>(rgb, rgb + 768));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(img.pixels[size_t(y) * w + x], pixels[size_t(y) * pitch + x]) << x << "," << y;
}

TEST(Png, RgbImageRoundTripsAndAFlatFrameIsSmall) {
  const int w = 640, h = 480;
  std::vector<u8> rgb(size_t(w) * h * 3, 0);
  rgb[3 * (w * 100 + 10) + 1] = 200;
  auto bytes = png_encode_rgb(rgb.data(), w, h);
  EXPECT_LT(bytes.size(), 8000u);  // runs of equal bytes cost almost nothing
  PngImage img = png_decode(bytes);
  ASSERT_TRUE(img.ok) << img.error;
  EXPECT_EQ(img.colour_type, 2);
  EXPECT_EQ(img.pixels, rgb);
}
