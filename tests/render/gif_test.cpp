/*
 * Checks GIF reading and writing from three sides: pictures from the encoder are read back, files
 * made by other programs are compared with colour formulas, and files assembled byte by byte reach
 * cases the encoder does not produce. literal_stream and sub_blocks feed hand_made, which builds a
 * whole file from a list of codes. A successful read hands over memory in a GifImage, which the
 * test must give back with gif_free, because the fixture counts live allocations after each test.
 * Tests that draw random pixels seed the generator first, so their pictures are repeatable.
 */
#include "render/gif.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "scratch_dir.h"
#include "shell/bytes.h"
#include "shell/memory/mem_heap.h"
#include "shell/random.h"

namespace {

using Palette = std::array<u8, 768>;

class Gif : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_state_clear();
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
  }
  // The count is read before the heap is forgotten, while it still describes this test. A test
  // that leaves out one gif_free therefore fails here and not at the read.
  void TearDown() override {
    EXPECT_EQ(mem_heap.stats.current_allocs, 0u);  // every read frees what it does not return
    mem_heap_forget();
  }
};

// 256 entries of three bytes. Entry 0 is 0, 37, 74 and entry 1 is 112, 149, 186, so a table stored
// one byte off does not match. The i / 3 term keeps the bytes from repeating after 256: byte 256
// is 85, not 0 again.
Palette test_palette() {
  Palette p;
  for (int i = 0; i < 768; ++i) p[i] = u8(i * 37 + i / 3);
  return p;
}

// A file that cannot be opened gives an empty vector, so the caller's own check on the contents is
// what fails.
std::vector<u8> file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(f), {});
}

// The colour of pixel i of a read image.
std::array<int, 3> rgb_at(const GifImage& g, size_t i) {
  // Palette entries are three bytes, so index 5 starts at byte 15.
  const u8* c = g.palette + g.pixels[i] * 3;
  return {c[0], c[1], c[2]};
}

// An LZW stream of literal codes only, with the code width a decoder keeps
// (it grows as the decoder's table fills); for hand-made files of any code
// size.
std::vector<u8> literal_stream(int min_bits, const std::vector<int>& codes) {
  std::vector<u8> out;
  u32 acc = 0;
  // The first free code lies after the clear and end codes: with min_bits 2 those are 4 and 5,
  // codes start 3 bits wide and the table grows from 6.
  int bits = 0, width = min_bits + 1, next_free = (1 << min_bits) + 2;
  auto put = [&](int code) {
    // Codes are packed from the lowest bit up. Fewer than 8 bits remain between calls and a code
    // has at most 12, so the accumulator cannot overflow.
    acc |= u32(code) << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(u8(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  put(1 << min_bits);
  for (size_t i = 0; i < codes.size(); ++i) {
    put(codes[i]);
    // A decoder adds one entry for each code after the first, so the width must change at the same
    // moment here. With min_bits 2, codes 0 to 2 take 3 bits; the third brings next_free to 8, and
    // code 3 is written with 4 bits. Growth stops at 12 bits and 4096 entries.
    if (i > 0 && next_free < 4096 && ++next_free == (1 << width) && width < 12) ++width;
  }
  put((1 << min_bits) + 1);
  // The end code rarely finishes on a byte boundary; the last bits go out with zeros above them.
  if (bits > 0) out.push_back(u8(acc));
  return out;
}

// Appends data as sub-blocks of at most 255 bytes and the terminator.
void sub_blocks(ByteWriter& w, const std::vector<u8>& data, size_t block = 255) {
  // The length must fit one byte, so block may be 1 to 255. No data block gets length 0, which
  // would read as the terminator; empty data gives the terminator alone.
  for (size_t i = 0; i < data.size(); i += block) {
    size_t n = std::min(block, data.size() - i);
    w.u8_(u8(n));
    w.bytes(std::span<const u8>(data.data() + i, n));
  }
  w.u8_(0);
}

TEST_F(Gif, WrittenPicturesReadBackWithTheirPaletteAndPixels) {
  game_srand(7);
  struct Case {
    const char* what;
    int w, h;
    std::function<u8(int, int)> pixel;
  };
  // The cases strain the encoder differently: random pixels give few repeats and use up codes
  // quickly, a single colour lets each string grow by one byte, and one pixel leaves a single
  // literal between the clear and end codes.
  const Case cases[] = {
      {"a 600 x 360 view", 600, 360, [](int x, int y) { return u8((x / 10) ^ (y / 7) ^ ((x * y) >> 9)); }},
      {"noise, which fills the code table many times", 300, 200, [](int, int) { return u8(game_rand()); }},
      {"one colour: long strings of the same byte", 257, 3, [](int, int) { return u8(9); }},
      {"one pixel", 1, 1, [](int, int) { return u8(200); }},
  };
  const Palette pal = test_palette();
  for (const Case& c : cases) {
    std::vector<u8> pixels(size_t(c.w * c.h));
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) pixels[size_t(y * c.w + x)] = c.pixel(x, y);
    std::vector<u8> bytes;
    gif_encode(c.w, c.h, pal, pixels.data(), bytes);
    GifImage g{};
    ASSERT_EQ(gif_read_bytes(bytes, g), GIF_OK) << c.what;
    EXPECT_EQ(g.width, c.w);
    EXPECT_EQ(g.height, c.h);
    EXPECT_EQ(g.left, 0);
    EXPECT_TRUE(std::equal(pal.begin(), pal.end(), g.palette)) << c.what;
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), g.pixels)) << c.what;
    gif_free(g);
  }
}

TEST_F(Gif, WriterLayout) {
  const Palette pal = test_palette();
  std::vector<u8> pixels(100 * 80);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = u8(i * 7 + i / 100);
  std::vector<u8> b;
  gif_encode(100, 80, pal, pixels.data(), b);
  // Sizes are little-endian. In 0xE7 the top bit announces a global table and the low three bits,
  // 7, give its size as 2 to the power 7 + 1, which is 256 colours.
  const u8 head[] = {'G', 'I', 'F', '8', '7', 'a', 100, 0, 80, 0, 0xE7, 0, 0};
  // 13 bytes of header, 768 of palette, then 10 of image descriptor and the code size byte.
  ASSERT_GT(b.size(), 13u + 768 + 11);
  EXPECT_TRUE(std::equal(std::begin(head), std::end(head), b.begin()));
  EXPECT_TRUE(std::equal(pal.begin(), pal.end(), b.begin() + 13));
  const u8 image[] = {0x2C, 0, 0, 0, 0, 100, 0, 80, 0, 0, 8};
  EXPECT_TRUE(std::equal(std::begin(image), std::end(image), b.begin() + 13 + 768));
  // Sub-blocks of at most 254 bytes, then the terminator and the trailer.
  size_t at = 13 + 768 + 11;
  int full = 0;
  // b.at throws if a wrong block length leads past the end, which ends the test instead of reading
  // beyond the vector.
  while (b.at(at) != 0) {
    EXPECT_LE(b[at], 254);
    full += b[at] == 254;
    at += size_t(b[at]) + 1;
  }
  // Without one full block the limit of 254 would hold for short data and prove nothing.
  EXPECT_GT(full, 0);
  // Here at stands on the terminator, so exactly one byte, the trailer, may follow.
  EXPECT_EQ(at + 2, b.size());
  EXPECT_EQ(b.back(), 0x3B);
  // The data starts with a clear code (256, 9 bits).
  EXPECT_EQ(b[13 + 768 + 11 + 1], 0x00);
  // Packed from the lowest bit, 256 leaves eight zero bits in the first data byte and its single
  // one in bit 0 of the second. The extra 1 in the offset steps over the block length.
  EXPECT_EQ(b[13 + 768 + 11 + 2] & 1, 1);
}

// Colours are compared, not indices, because another program may order its palette as it likes. In
// the interlaced picture red and green depend on the row (row 36 has 216 and 39), so a row put in
// the wrong place shows.
TEST_F(Gif, OtherProgramsFiles) {
  struct Case {
    const char* file;
    int w, h;
    std::function<std::array<int, 3>(int, int)> colour;
  };
  const Case cases[] = {
      {"two_colours_87a.gif", 13, 7,
       [](int x, int y) { return (x + y) % 2 ? std::array<int, 3>{255, 255, 255} : std::array<int, 3>{0, 0, 0}; }},
      {"colours_256.gif", 16, 16, [](int x, int y) { return std::array<int, 3>{x * 16 + 8, y * 16 + 8, (x ^ y) * 16}; }},
      {"interlaced.gif", 20, 37, [](int x, int y) { return std::array<int, 3>{y * 6, 255 - y * 6, x < 10 ? 40 : 200}; }},
      {"four_colours_89a.gif", 9, 5,
       [](int x, int y) {
         const std::array<int, 3> c[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
         return c[(x * 2 + y) % 4];
       }},
  };
  for (const Case& c : cases) {
    GifImage g{};
    std::string path = std::string(ZUL_SOURCE_DIR) + "/tests/render/fixtures/" + c.file;
    ASSERT_EQ(gif_load(path.c_str(), g), GIF_OK) << c.file;
    ASSERT_EQ(g.width, c.w) << c.file;
    ASSERT_EQ(g.height, c.h) << c.file;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) ASSERT_EQ(rgb_at(g, size_t(y * c.w + x)), c.colour(x, y)) << c.file << " " << x << "," << y;
    gif_free(g);
  }
}

TEST_F(Gif, LargerPicturesOfAnotherProgramAtEveryCodeSize) {
  // Pictures big enough that the other program's code table fills and
  // starts again, with 2 to 256 colours (code sizes 2 to 8), interlaced or
  // not, made from a PPM by ImageMagick's convert.
  ScratchDir dir;
  struct Case {
    int colours;
    bool interlaced;
  };
  const Case cases[] = {{2, false}, {8, true}, {16, false}, {32, false}, {64, true}, {256, false}};
  const int w = 300, h = 170;
  for (const Case& c : cases) {
    game_srand(u32(c.colours));
    std::vector<std::array<int, 3>> colours(size_t(c.colours));
    // Red rises strictly from 0 to 255, so no two entries are the same colour. The division needs
    // at least two colours.
    for (int i = 0; i < c.colours; ++i) colours[size_t(i)] = {i * 255 / (c.colours - 1), (i * 97) % 256, 255 - (i * 41) % 256};
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    std::vector<int> index(size_t(w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Runs, stripes and noise side by side.
        const int i = x < 100 ? (x / 7 + y / 5) : x < 200 ? ((x ^ y) >> 2) : int(game_rand());
        index[size_t(y * w + x)] = i % c.colours;
        for (int k = 0; k < 3; ++k) ppm += char(colours[size_t(i % c.colours)][size_t(k)]);
      }
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before convert opens it.
    std::ofstream("in.ppm", std::ios::binary) << ppm;
    const std::string command = std::string("convert in.ppm ") + (c.interlaced ? "-interlace GIF " : "") + "out.gif";
    ASSERT_EQ(std::system(command.c_str()), 0) << "ImageMagick's convert (tools/setup.sh installs it)";
    std::vector<u8> bytes = file_bytes("out.gif");
    GifImage g{};
    ASSERT_EQ(gif_read_bytes(bytes, g), GIF_OK) << c.colours;
    ASSERT_EQ(g.width, w);
    ASSERT_EQ(g.height, h);
    for (size_t i = 0; i < index.size(); ++i)
      ASSERT_EQ(rgb_at(g, i), colours[size_t(index[i])]) << c.colours << " colours, pixel " << i;
    gif_free(g);
  }
}

// A GIF89a with every kind of extension before the image, bytes that
// introduce nothing, no global table, a local table of four colours and
// code size 2.
std::vector<u8> hand_made(int w, int h, const std::vector<int>& codes) {
  ByteWriter b;
  b.bytes(std::span<const u8>(reinterpret_cast<const u8*>("GIF89a"), 6));
  b.u16_(u16(w));
  b.u16_(u16(h));
  b.u8_(0x00);
  b.u8_(0);
  b.u8_(0);
  b.bytes(std::vector<u8>{0x21, 0xF9, 4, 0x01, 10, 0, 3, 0});         // graphic control
  b.bytes(std::vector<u8>{0x21, 0xFE, 3, 'h', 'i', '!', 0});          // comment
  b.bytes(std::vector<u8>{0x21, 0xFF, 11});                            // application
  b.bytes(std::span<const u8>(reinterpret_cast<const u8*>("NETSCAPE2.0"), 11));
  b.bytes(std::vector<u8>{3, 1, 0, 0, 0});
  b.bytes(std::vector<u8>{0x21, 0x01, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 'x', 'y', 0});  // plain text
  b.bytes(std::vector<u8>{0x00, 0x17});                                // stray bytes
  b.u8_(0x2C);
  b.u16_(3);
  b.u16_(4);
  b.u16_(u16(w));
  b.u16_(u16(h));
  // The top bit announces a local table; the low bits, 1, give 2 to the power 1 + 1 colours, the
  // 12 bytes that follow.
  b.u8_(0x81);  // local table of 4 colours
  b.bytes(std::vector<u8>{10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42});
  b.u8_(2);
  // Blocks of 5 cut the 12-byte stream of a 20-code picture into 5, 5 and 2, and one code runs
  // across from the second block into the third.
  sub_blocks(b, literal_stream(2, codes), 5);
  b.u8_(0x3B);
  // A member is not moved out of a local object by itself; without std::move the vector would be
  // copied.
  return std::move(b.out);
}

TEST_F(Gif, ExtensionsLocalTablesAndSmallCodes) {
  std::vector<int> codes;
  for (int i = 0; i < 5 * 4; ++i) codes.push_back((i * 3 + i / 5) % 4);
  std::vector<u8> bytes = hand_made(5, 4, codes);
  GifImage g{};
  ASSERT_EQ(gif_read_bytes(bytes, g), GIF_OK);
  EXPECT_EQ(g.left, 3);
  EXPECT_EQ(g.top, 4);
  for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(g.pixels[i], codes[i]) << i;
  EXPECT_EQ(g.palette[3], 20);
  EXPECT_EQ(g.palette[11], 42);
  EXPECT_EQ(g.palette[12], 0);  // beyond the file's colours
  gif_free(g);
}

// Twelve codes are given for 4 x 2 = 8 pixels, so the last four have nowhere to go, yet the read
// still succeeds.
TEST_F(Gif, DataThatOverrunsThePixelBlockStopsAtItsEnd) {
  std::vector<int> codes(12);
  for (int i = 0; i < 12; ++i) codes[size_t(i)] = i % 4;
  GifImage g{};
  ASSERT_EQ(gif_read_bytes(hand_made(4, 2, codes), g), GIF_OK);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g.pixels[i], i % 4);
  gif_free(g);

  // With strings: the string that would cross the end is left out.
  Palette pal{};
  std::vector<u8> pixels(64, 5), bytes;
  gif_encode(8, 8, pal, pixels.data(), bytes);
  // Only the descriptor shrinks; the stream still codes 64 pixels for a picture that now has 9.
  bytes[13 + 768 + 5] = 3;  // width 3
  bytes[13 + 768 + 7] = 3;  // height 3
  ASSERT_EQ(gif_read_bytes(bytes, g), GIF_OK);
  // Strings of 1, 2, 3 bytes fill 6 pixels; the next (4 bytes) would pass 9.
  EXPECT_EQ(std::count(g.pixels, g.pixels + 9, 5), 6);
  gif_free(g);
}

TEST_F(Gif, BrokenFiles) {
  Palette pal{};
  std::vector<u8> pixels(30, 1), good;
  gif_encode(6, 5, pal, pixels.data(), good);
  auto with = [&](size_t at, u8 v) {
    std::vector<u8> b = good;
    b[at] = v;
    return b;
  };
  // Offset of the image separator: width starts at + 5, height at + 7, and the code size is at +
  // 10.
  const size_t image = 13 + 768;
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    int result;
  };
  std::vector<Case> cases = {
      {"not a GIF", with(0, 'P'), GIF_NOT_GIF},
      {"shorter than its signature", std::vector<u8>(good.begin(), good.begin() + 5), GIF_BAD_FILE},
      {"trailer before any image", with(image, 0x3B), GIF_NO_IMAGE},
      {"ends without trailer or image", std::vector<u8>(good.begin(), good.begin() + long(image)), GIF_BAD_FILE},
      {"code size 0", with(image + 10, 0), GIF_BAD_FILE},
      {"code size 9", with(image + 10, 9), GIF_BAD_FILE},
      {"width 0", with(image + 5, 0), GIF_BAD_FILE},
      {"a picture too large to hold", [&] {
         std::vector<u8> b = good;
         b[image + 5] = b[image + 6] = b[image + 7] = b[image + 8] = 0xFF;
         return b;
       }(), GIF_NO_MEMORY},
      {"a 89a file reads like an 87a one", with(4, '9'), GIF_OK},
  };
  // Every cut inside the header, the palette and the image's data blocks.
  for (size_t n = 6; n < good.size() - 1; n += (n < image ? 97 : 1))
    cases.push_back({"cut", std::vector<u8>(good.begin(), good.begin() + long(n)), GIF_BAD_FILE});
  // The cuts step by 97 through header and palette, then byte by byte. The longest one lacks both
  // terminator and trailer; losing the trailer alone is not tried.
  for (const Case& c : cases) {
    GifImage g{};
    EXPECT_EQ(gif_read_bytes(c.bytes, g), c.result) << c.what << " (" << c.bytes.size() << " bytes)";
    // A failed read must leave pixels null, and the fixture's count shows whether it kept any
    // memory.
    if (c.result == GIF_OK) gif_free(g);
    else EXPECT_EQ(g.pixels, nullptr);
  }
  GifImage g{};
  EXPECT_EQ(gif_load("/nonexistent/x.gif", g), -1);
}

TEST_F(Gif, ScreenshotsTakeTheNextFreeNumber) {
  ScratchDir dir;
  const Palette pal = test_palette();
  std::vector<u8> pixels(600 * 360, 3);
  auto shoot = [&] { return screenshot_next_name("vuda_", 600, 360, pal, pixels.data()); };
  auto exists = [](const char* name) { return std::filesystem::exists(name); };

  EXPECT_TRUE(shoot());
  EXPECT_TRUE(exists("vuda_001.gif"));
  EXPECT_TRUE(shoot());
  EXPECT_TRUE(exists("vuda_002.gif"));

  std::filesystem::remove("vuda_001.gif");
  std::filesystem::remove("vuda_002.gif");
  // The next number is one above the highest, not the first gap: 001 and 007 give 008 although 002
  // is free. A name without a number, another extension and another prefix do not count, or 050 or
  // 099 would win.
  for (const char* name : {"vuda_001.gif", "vuda_007.gif", "vuda_abc.gif", "vuda_050.txt", "other_099.gif"})
    std::ofstream(name) << "x";
  EXPECT_TRUE(shoot());
  EXPECT_TRUE(exists("vuda_008.gif"));
  std::ofstream("VUDA_010.GIF") << "x";  // names are compared without regard to case
  EXPECT_TRUE(shoot());
  EXPECT_TRUE(exists("vuda_011.gif"));

  // The file holds the picture, and no temporary file is left behind.
  GifImage g{};
  ASSERT_EQ(gif_load("vuda_011.gif", g), GIF_OK);
  EXPECT_EQ(g.width, 600);
  EXPECT_EQ(g.pixels[600 * 360 - 1], 3);
  gif_free(g);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(".")) files += e.path().extension() == ".tmp";
  EXPECT_EQ(files, 0);
}

TEST_F(Gif, AnotherProgramDecodesTheWrittenFile) {
  ScratchDir dir;
  Palette pal = test_palette();
  std::vector<u8> pixels(600 * 360);
  game_srand(3);
  // The left half is noise and the right half a pattern with repeats, so each row mixes short and
  // long strings.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = u8(i % 600 < 300 ? game_rand() : (i / 600) ^ (i % 600 / 3));
  FILE* f = std::fopen("shot.gif", "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(gif_write(f, 600, 360, pal, pixels.data()));
  // Closing writes out what stdio still buffers; convert must find the whole file.
  std::fclose(f);
  ASSERT_EQ(std::system("convert shot.gif -depth 8 shot.ppm"), 0) << "ImageMagick's convert (tools/setup.sh installs it)";
  std::vector<u8> ppm = file_bytes("shot.ppm");
  const std::string head = "P6\n600 360\n255\n";
  // Depth 8 gives one byte per sample, hence three per pixel after the text header.
  ASSERT_EQ(ppm.size(), head.size() + pixels.size() * 3);
  ASSERT_TRUE(std::equal(head.begin(), head.end(), ppm.begin()));
  for (size_t i = 0; i < pixels.size(); ++i)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(ppm[head.size() + i * 3 + size_t(c)], pal[pixels[i] * 3 + size_t(c)]) << i;
}

}  // namespace
