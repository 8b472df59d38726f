/*
 * Encodes images as PNG and reads them back, to show that size, colour type, palette and pixels
 * survive. The encoder tests use png_decode or png_read_file; the test of captured frames sends
 * pages through headless_host.show_frame, which writes numbered files, and has ImageMagick read
 * those as an independent witness. That test needs the identify and convert commands on the path,
 * and its files live in a TempDir.
 */
#include "sys/png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/headless_fixture.h"
#include "support/png_read.h"
#include "support/temp_dir.h"

namespace {

// Stream buffer iterators copy each byte as it is, where formatted reading would skip white space.
// A file that can't be opened gives an empty vector, so the caller sees a mismatch in its
// comparison.
std::vector<u8> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What ImageMagick reads from a PNG file: "width height format" and the
// pixels as 8-bit RGB triples.
struct Seen {
  std::string identity;
  std::vector<u8> rgb;
};

// Both output files have fixed names in dir, so a call overwrites the results of the one before;
// they are read into memory before returning. The paths go to the shell in single quotes and must
// not contain one themselves.
Seen imagemagick_reads(const TempDir& dir, const std::string& png) {
  const std::string file = "'" + png + "'";
  const std::string identity = dir / "identity.txt", rgb = dir / "pixels.rgb";
  const std::string identify = "identify -format '%w %h %m' " + file + " > '" + identity + "'";
  // The rgb: prefix asks for bare samples without a header, so the file should hold exactly width
  // * height * 3 bytes.
  const std::string convert = "convert " + file + " -depth 8 'rgb:" + rgb + "'";
  EXPECT_EQ(std::system(identify.c_str()), 0) << "ImageMagick's identify (tools/setup.sh installs it)";
  EXPECT_EQ(std::system(convert.c_str()), 0) << "ImageMagick's convert (tools/setup.sh installs it)";
  const std::vector<u8> text = read_bytes(identity);
  return Seen{std::string(text.begin(), text.end()), read_bytes(rgb)};
}

}  // namespace

TEST(Png, PaletteImageRoundTripsWithRunsNoiseAndRowPitch) {
  // Each row has 20 bytes of 0xEE after its 300 pixels. An encoder that took the pitch for the
  // width, or the reverse, would shift the rows after the first.
  const int w = 300, h = 7, pitch = 320;
  std::vector<u8> pixels(size_t(pitch) * h, 0xEE);
  u32 seed = 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A fixed seed makes the noise the same in every run. The pixel takes the top byte, since
      // the low bits of such a generator repeat after short periods.
      seed = seed * 1103515245u + 12345u;
      // Long runs, short runs, a row equal to the one above, and noise.
      u8 v = y == 1 ? u8(x / 100) : y == 2 ? u8(x / 100) : y == 3 ? u8(x % 3) : y == 4 ? 0 : u8(seed >> 24);
      pixels[size_t(y) * pitch + x] = v;
    }
  u8 rgb[768];
  // The values wrap at 256, and since 7 is odd no two palette entries are alike: entry 0 is (0, 7,
  // 14), entry 1 is (21, 28, 35).
  for (int i = 0; i < 768; ++i) rgb[i] = u8(i * 7);
  PngImage img = png_decode(png_encode_indexed(pixels.data(), w, h, pitch, rgb));
  ASSERT_TRUE(img.ok) << img.error;
  EXPECT_EQ(img.width, w);
  EXPECT_EQ(img.height, h);
  EXPECT_EQ(img.colour_type, 3);
  EXPECT_EQ(img.palette, std::vector<u8>(rgb, rgb + 768));
  // Decoded rows are packed w bytes apart, while the source rows are pitch bytes apart.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(img.pixels[size_t(y) * w + x], pixels[size_t(y) * pitch + x]) << x << "," << y;
}

TEST(Png, RgbImageRoundTripsAndAFlatFrameIsSmall) {
  const int w = 640, h = 480;
  std::vector<u8> rgb(size_t(w) * h * 3, 0);
  // Sets the green byte of the pixel at x = 10, y = 100. The rest is black, so the 921600 raw
  // bytes must shrink below 8000, yet this one pixel has to survive.
  rgb[3 * (w * 100 + 10) + 1] = 200;
  auto bytes = png_encode_rgb(rgb.data(), w, h);
  EXPECT_LT(bytes.size(), 8000u);
  PngImage img = png_decode(bytes);
  ASSERT_TRUE(img.ok) << img.error;
  EXPECT_EQ(img.colour_type, 2);
  EXPECT_EQ(img.pixels, rgb);
}

// libpng's own refusals come back as an empty image, never a crash nor a
// file on disk; the pixels are not read.
TEST(Png, ImagesLibpngRefusesAreEmptyAndNotWritten) {
  TempDir dir;
  u8 pixel[3] = {1, 2, 3};
  u8 rgb[768] = {};
  EXPECT_TRUE(png_encode_rgb(pixel, 0, 1).empty());
  EXPECT_TRUE(png_encode_rgb(pixel, 2000000, 1).empty());  // wider than libpng allows
  EXPECT_TRUE(png_encode_indexed(pixel, 1, 1, 1, nullptr).empty());
  // An empty encoding counts as a failure to write, so callers can pass the encoder's result
  // straight on without checking it first.
  EXPECT_FALSE(png_write_file(dir / "none.png", png_encode_rgb(pixel, 0, 1)));
  EXPECT_FALSE(dir.exists("none.png"));
  EXPECT_TRUE(png_write_file(dir / "one.png", png_encode_indexed(pixel, 1, 1, 1, rgb)));
  EXPECT_TRUE(png_read_file(dir / "one.png").ok);
}

// The captured frames of both kinds of display, as another program reads
// them: 8-bit pages through their palette, 16-bit pages in both of their
// formats, every pixel exact.
TEST(Png, CapturedFramesReadBackExactlyInImageMagick) {
  TempDir dir;
  HeadlessConfig config;
  // The directory must be in the config before the reset, which is what hands it to the headless
  // host.
  config.shots_dir = dir.path();
  reset_headless(config);
  // The 8-bit page has 16 spare bytes at the end of each row; the 16-bit page has none, as 1280 is
  // 640 * 2.
  const int w = 640, h = 480, pitch8 = 656, pitch16 = 1280;
  std::vector<u8> indexed(size_t(pitch8) * h, 0xFF), wide(size_t(pitch16) * h);
  u8 palette[768];
  for (int i = 0; i < 256; ++i) {
    palette[3 * i] = u8(i);
    palette[3 * i + 1] = u8(255 - i);
    palette[3 * i + 2] = u8(i * 3);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      indexed[size_t(y) * pitch8 + x] = u8(x * 7 + y * 13);
      // The value wraps at 16 bits and is stored low byte first: x = 1, y = 1 gives 1052 = 0x041C,
      // stored as 1C 04.
      const u16 v = u16(x * 31 + y * 1021);
      wide[size_t(y) * pitch16 + 2 * x] = u8(v);
      wide[size_t(y) * pitch16 + 2 * x + 1] = u8(v >> 8);
    }
  // The two 16-bit cases share the same bytes and differ only in the last flag, so a capture that
  // ignored the flag would fail one of them.
  struct Case {
    HostFrame frame;
    const char* file;
  } cases[] = {
      {{indexed.data(), w, h, pitch8, 8, palette, false}, "frame_000000.png"},
      {{wide.data(), w, h, pitch16, 16, nullptr, false}, "frame_000001.png"},
      {{wide.data(), w, h, pitch16, 16, nullptr, true}, "frame_000002.png"},
  };
  // File numbers follow the order of the calls, starting from 0 after the reset, so the frames
  // must be shown in table order.
  for (const Case& c : cases) headless_host.show_frame(c.frame);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<u8> expected(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        u8* out = &expected[(size_t(y) * w + x) * 3];
        const u8* p = c.frame.pixels + size_t(y) * size_t(c.frame.pitch);
        if (c.frame.bits == 8) std::copy_n(&palette[3 * p[x]], 3, out);
        else host_pixel16_rgb(u32(p[2 * x]) | (u32(p[2 * x + 1]) << 8), c.frame.rgb555, out);
      }
    const Seen seen = imagemagick_reads(dir, dir / c.file);
    EXPECT_EQ(seen.identity, "640 480 PNG");
    // The sizes must agree before going on, because this form of std::mismatch doesn't check the
    // end of the second range.
    ASSERT_EQ(seen.rgb.size(), expected.size());
    EXPECT_TRUE(seen.rgb == expected) << "the first difference at byte "
                                      << (std::mismatch(seen.rgb.begin(), seen.rgb.end(), expected.begin()).first -
                                          seen.rgb.begin());
  }
  // The 8-bit page stays a palette image with the display's colours.
  const PngImage page = png_read_file(dir / "frame_000000.png");
  ASSERT_TRUE(page.ok) << page.error;
  EXPECT_EQ(page.colour_type, 3);
  EXPECT_EQ(page.palette, std::vector<u8>(palette, palette + 768));
}
