// The third coding's block codes against hand-worked blocks, in the 8-bit,
// half-height and true-colour variants, and the data they refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "movie/video_decode.h"
#include "shell/bytes.h"

namespace {

using Bytes = std::vector<u8>;

// Two buffers of width x height blocks; the other buffer (previous frame)
// holds 100 + the pixel's x + 8 x its block row, the back buffer 1.
struct Buffers {
  std::vector<u8> back, other;
  u32 pitch = 0;
  Buffers(u32 wb, u32 hb, u32 pixel = 1, u32 rows_per_block = 8) {
    const u32 rows = hb * rows_per_block;
    mve_geometry_set(wb, rows, 1, pixel);
    pitch = mve_video.geometry.pitch;
    back.assign(size_t(pitch) * rows, 1);
    other.resize(back.size());
    for (size_t i = 0; i < other.size(); ++i) other[i] = u8(100 + (i % pitch) + 8 * (i / pitch / 8));
    mve_video.back = back.data();
    mve_video.other = other.data();
    mve_video.size = back.size();
  }
  u8 at(u32 x, u32 y) const { return back[size_t(y) * pitch + x]; }
  u16 at16(u32 x, u32 y) const { return get_u16le(&back[size_t(y) * pitch + 2 * x]); }
  // The 8x8 block at block (bx, by) as rows of 8.
  Bytes block(u32 bx, u32 by, u32 rows = 8) const {
    Bytes b;
    for (u32 r = 0; r < rows; ++r)
      for (u32 i = 0; i < 8; ++i) b.push_back(at(bx * 8 + i, by * 8 + r));
    return b;
  }
};

Bytes rows_of(std::initializer_list<std::initializer_list<u8>> rows) {
  Bytes b;
  for (auto r : rows) b.insert(b.end(), r.begin(), r.end());
  return b;
}

Bytes uniform(u8 v, int n = 64) { return Bytes(size_t(n), v); }

}  // namespace

TEST(BlockDecode, MotionTables) {
  struct Case {
    u8 b;
    int dx, dy;
  } near_cases[] = {{0, 8, 0}, {55, 14, 7}, {56, -14, 8}, {255, 11, 14}};
  for (const Case& c : near_cases) {
    EXPECT_EQ(mve_near_motion(c.b).dx, c.dx) << int(c.b);
    EXPECT_EQ(mve_near_motion(c.b).dy, c.dy) << int(c.b);
  }
  EXPECT_EQ(mve_previous_motion(0x88).dx, 0);
  EXPECT_EQ(mve_previous_motion(0x88).dy, 0);
  EXPECT_EQ(mve_previous_motion(0x00).dx, -8);
  EXPECT_EQ(mve_previous_motion(0xF3).dy, 7);
  Buffers b(2, 1);
  EXPECT_EQ(mve_video.geometry.row_table[255], -16);
  EXPECT_EQ(mve_video.geometry.row_table[127], 127 * 16);
}

TEST(BlockDecode, CopyCodes) {
  {
    // 0x10: left from the previous frame, right unchanged.
    Buffers b(2, 1);
    ASSERT_TRUE(mve_decode_blocks8(Bytes{0x10}, {}, 0, 0, 2, 1));
    EXPECT_EQ(b.at(3, 5), 103);
    EXPECT_EQ(b.at(11, 5), 1);
  }
  {
    // Code 2 with B = 0: the block 8 pixels to the right, this frame.
    Buffers b(2, 1);
    for (u32 y = 0; y < 8; ++y)
      for (u32 x = 8; x < 16; ++x) b.back[y * 16 + x] = u8(x * 10 + y);
    ASSERT_TRUE(mve_decode_blocks8(Bytes{0x12}, Bytes{0}, 0, 0, 2, 1));
    EXPECT_EQ(b.at(0, 0), 80);
    EXPECT_EQ(b.at(7, 7), 157);
  }
  {
    // Code 3 negates: B = 0 copies from 8 pixels to the left.
    Buffers b(2, 1);
    for (u32 x = 0; x < 8; ++x) b.back[3 * 16 + x] = u8(40 + x);
    ASSERT_TRUE(mve_decode_blocks8(Bytes{0x31}, Bytes{0}, 0, 0, 2, 1));
    EXPECT_EQ(b.at(8, 3), 40);
    EXPECT_EQ(b.at(15, 3), 47);
  }
  {
    // Code 4 with 0x88: the same block of the previous frame; 0x87 one
    // pixel to the left.
    Buffers b(2, 1);
    ASSERT_TRUE(mve_decode_blocks8(Bytes{0x44}, Bytes{0x88, 0x87}, 0, 0, 2, 1));
    EXPECT_EQ(b.at(2, 2), 102);
    EXPECT_EQ(b.at(8, 2), 107);
  }
  {
    // Code 5: signed dx, dy in the previous frame, here (-8, -8).
    Buffers b(2, 2);
    ASSERT_TRUE(mve_decode_blocks8(Bytes{0x11, 0x51}, Bytes{0xF8, 0xF8}, 0, 0, 2, 2));
    EXPECT_EQ(b.at(9, 8), 101);
  }
}

TEST(BlockDecode, PatternCodes) {
  struct Case {
    const char* what;
    u8 code;
    Bytes data;
    Bytes block;
  } cases[] = {
      {"7: one row byte each, bit 0 leftmost", 7, {5, 9, 1, 1, 1, 1, 1, 1, 1, 1},
       rows_of({{9, 5, 5, 5, 5, 5, 5, 5}, {9, 5, 5, 5, 5, 5, 5, 5}, {9, 5, 5, 5, 5, 5, 5, 5},
                {9, 5, 5, 5, 5, 5, 5, 5}, {9, 5, 5, 5, 5, 5, 5, 5}, {9, 5, 5, 5, 5, 5, 5, 5},
                {9, 5, 5, 5, 5, 5, 5, 5}, {9, 5, 5, 5, 5, 5, 5, 5}})},
      {"7: 2x2 cells from nibbles", 7, {9, 5, 0x0F, 0x00},
       rows_of({{5, 5, 5, 5, 5, 5, 5, 5}, {5, 5, 5, 5, 5, 5, 5, 5}, {9, 9, 9, 9, 9, 9, 9, 9},
                {9, 9, 9, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 9, 9, 9},
                {9, 9, 9, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 9, 9, 9}})},
      {"8: quadrants TL, BL, TR, BR",
       8,
       {1, 2, 0x21, 0x00, 3, 4, 0x00, 0xF0, 5, 6, 0x0F, 0x00, 7, 8, 0x00, 0x00},
       rows_of({{2, 1, 1, 1, 6, 6, 6, 6}, {1, 2, 1, 1, 5, 5, 5, 5}, {1, 1, 1, 1, 5, 5, 5, 5},
                {1, 1, 1, 1, 5, 5, 5, 5}, {3, 3, 3, 3, 7, 7, 7, 7}, {3, 3, 3, 3, 7, 7, 7, 7},
                {3, 3, 3, 3, 7, 7, 7, 7}, {4, 4, 4, 4, 7, 7, 7, 7}})},
      {"8: left and right halves", 8, {2, 1, 0x01, 0, 0, 0x80, 3, 4, 0x10, 0, 0, 0x08},
       rows_of({{1, 2, 2, 2, 3, 3, 3, 3}, {2, 2, 2, 2, 4, 3, 3, 3}, {2, 2, 2, 2, 3, 3, 3, 3},
                {2, 2, 2, 2, 3, 3, 3, 3}, {2, 2, 2, 2, 3, 3, 3, 3}, {2, 2, 2, 2, 3, 3, 3, 3},
                {2, 2, 2, 2, 3, 3, 3, 4}, {2, 2, 2, 1, 3, 3, 3, 3}})},
      {"8: top and bottom halves", 8, {2, 1, 0x81, 0, 0, 0, 4, 3, 0, 0, 0, 0xFF},
       rows_of({{1, 2, 2, 2, 2, 2, 2, 1}, {2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2},
                {2, 2, 2, 2, 2, 2, 2, 2}, {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4},
                {4, 4, 4, 4, 4, 4, 4, 4}, {3, 3, 3, 3, 3, 3, 3, 3}})},
      {"9: four colours, 2 bits a pixel",
       9,
       {10, 11, 12, 13, 0xE4, 0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF},
       rows_of({{10, 11, 12, 13, 13, 12, 11, 10}, {10, 10, 10, 10, 10, 10, 10, 10}, {10, 10, 10, 10, 10, 10, 10, 10},
                {10, 10, 10, 10, 10, 10, 10, 10}, {10, 10, 10, 10, 10, 10, 10, 10}, {10, 10, 10, 10, 10, 10, 10, 10},
                {10, 10, 10, 10, 10, 10, 10, 10}, {13, 13, 13, 13, 13, 13, 13, 13}})},
      {"9: 2x2 cells", 9, {10, 11, 13, 12, 0xE4, 0, 0, 0xC0},
       rows_of({{10, 10, 11, 11, 13, 13, 12, 12}, {10, 10, 11, 11, 13, 13, 12, 12}, {10, 10, 10, 10, 10, 10, 10, 10},
                {10, 10, 10, 10, 10, 10, 10, 10}, {10, 10, 10, 10, 10, 10, 10, 10}, {10, 10, 10, 10, 10, 10, 10, 10},
                {10, 10, 10, 10, 10, 10, 12, 12}, {10, 10, 10, 10, 10, 10, 12, 12}})},
      {"9: 2x1 cells", 9, {11, 10, 12, 13, 0xE4, 0, 0, 0, 0, 0, 0, 0x03},
       rows_of({{11, 11, 10, 10, 12, 12, 13, 13}, {11, 11, 11, 11, 11, 11, 11, 11}, {11, 11, 11, 11, 11, 11, 11, 11},
                {11, 11, 11, 11, 11, 11, 11, 11}, {11, 11, 11, 11, 11, 11, 11, 11}, {11, 11, 11, 11, 11, 11, 11, 11},
                {11, 11, 11, 11, 11, 11, 11, 11}, {13, 13, 11, 11, 11, 11, 11, 11}})},
      {"9: 1x2 cells", 9, {11, 10, 13, 12, 0xE4, 0x1B, 0, 0, 0, 0, 0, 0x20},
       rows_of({{11, 10, 13, 12, 12, 13, 10, 11}, {11, 10, 13, 12, 12, 13, 10, 11}, {11, 11, 11, 11, 11, 11, 11, 11},
                {11, 11, 11, 11, 11, 11, 11, 11}, {11, 11, 11, 11, 11, 11, 11, 11}, {11, 11, 11, 11, 11, 11, 11, 11},
                {11, 11, 11, 11, 11, 11, 13, 11}, {11, 11, 11, 11, 11, 11, 13, 11}})},
      {"10: quadrants of four colours",
       10,
       {1, 2, 3, 4, 0xE4, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 0xFF, 9, 10, 11, 12, 0x1B, 0, 0, 0,
        13, 14, 15, 16, 0, 0, 0, 0x01},
       rows_of({{1, 2, 3, 4, 12, 11, 10, 9}, {1, 1, 1, 1, 9, 9, 9, 9}, {1, 1, 1, 1, 9, 9, 9, 9},
                {1, 1, 1, 1, 9, 9, 9, 9}, {5, 5, 5, 5, 13, 13, 13, 13}, {5, 5, 5, 5, 13, 13, 13, 13},
                {5, 5, 5, 5, 13, 13, 13, 13}, {8, 8, 8, 8, 14, 13, 13, 13}})},
      {"10: left and right halves",
       10,
       {2, 1, 3, 4, 0xE4, 0, 0, 0, 0, 0, 0, 0xFF, 5, 6, 7, 8, 0x1B, 0, 0, 0, 0, 0, 0, 0x02},
       rows_of({{2, 1, 3, 4, 8, 7, 6, 5}, {2, 2, 2, 2, 5, 5, 5, 5}, {2, 2, 2, 2, 5, 5, 5, 5},
                {2, 2, 2, 2, 5, 5, 5, 5}, {2, 2, 2, 2, 5, 5, 5, 5}, {2, 2, 2, 2, 5, 5, 5, 5},
                {2, 2, 2, 2, 5, 5, 5, 5}, {4, 4, 4, 4, 7, 5, 5, 5}})},
      {"10: top and bottom halves",
       10,
       {2, 1, 3, 4, 0xE4, 0x1B, 0, 0, 0, 0, 0, 0, 6, 5, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0xC0},
       rows_of({{2, 1, 3, 4, 4, 3, 1, 2}, {2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2},
                {2, 2, 2, 2, 2, 2, 2, 2}, {6, 6, 6, 6, 6, 6, 6, 6}, {6, 6, 6, 6, 6, 6, 6, 6},
                {6, 6, 6, 6, 6, 6, 6, 6}, {6, 6, 6, 6, 6, 6, 6, 8}})},
      {"12: 2x2 cells", 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       rows_of({{1, 1, 2, 2, 3, 3, 4, 4}, {1, 1, 2, 2, 3, 3, 4, 4}, {5, 5, 6, 6, 7, 7, 8, 8},
                {5, 5, 6, 6, 7, 7, 8, 8}, {9, 9, 10, 10, 11, 11, 12, 12}, {9, 9, 10, 10, 11, 11, 12, 12},
                {13, 13, 14, 14, 15, 15, 16, 16}, {13, 13, 14, 14, 15, 15, 16, 16}})},
      {"13: quadrants TL, TR, BL, BR", 13, {1, 2, 3, 4},
       rows_of({{1, 1, 1, 1, 2, 2, 2, 2}, {1, 1, 1, 1, 2, 2, 2, 2}, {1, 1, 1, 1, 2, 2, 2, 2},
                {1, 1, 1, 1, 2, 2, 2, 2}, {3, 3, 3, 3, 4, 4, 4, 4}, {3, 3, 3, 3, 4, 4, 4, 4},
                {3, 3, 3, 3, 4, 4, 4, 4}, {3, 3, 3, 3, 4, 4, 4, 4}})},
      {"14: fill", 14, {77}, uniform(77)},
      {"15: chequer", 15, {3, 4},
       rows_of({{3, 4, 3, 4, 3, 4, 3, 4}, {4, 3, 4, 3, 4, 3, 4, 3}, {3, 4, 3, 4, 3, 4, 3, 4},
                {4, 3, 4, 3, 4, 3, 4, 3}, {3, 4, 3, 4, 3, 4, 3, 4}, {4, 3, 4, 3, 4, 3, 4, 3},
                {3, 4, 3, 4, 3, 4, 3, 4}, {4, 3, 4, 3, 4, 3, 4, 3}})},
  };
  for (const Case& c : cases) {
    Buffers b(2, 1);
    // The right block is a fill of 200 after the case's bytes: it shows the
    // case consumed exactly its own.
    Bytes coded = c.data;
    coded.push_back(200);
    ASSERT_TRUE(mve_decode_blocks8(Bytes{u8(c.code | 0xE0)}, coded, 0, 0, 2, 1)) << c.what;
    EXPECT_EQ(b.block(0, 0), c.block) << c.what;
    EXPECT_EQ(b.at(8, 0), 200) << c.what;
  }
  // Raw pixels.
  Buffers b(2, 1);
  Bytes raw(64);
  std::iota(raw.begin(), raw.end(), 0);
  ASSERT_TRUE(mve_decode_blocks8(Bytes{0x1B}, raw, 0, 0, 2, 1));
  EXPECT_EQ(b.block(0, 0), raw);
}

TEST(BlockDecode, SkipsRunOverPairsAndRows) {
  // Code 6 with right code 0 skips two pairs with one map byte.
  {
    Buffers b(6, 1);
    ASSERT_TRUE(mve_decode_blocks8(Bytes{0x06, 0xEE}, Bytes{7, 8}, 0, 0, 6, 1));
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(b.at(k * 8, 0), 1) << k;
    EXPECT_EQ(b.at(32, 0), 7);
    EXPECT_EQ(b.at(40, 0), 8);
  }
  // With right code 2 it skips four, running into the next row of blocks.
  Buffers b(6, 2);
  ASSERT_TRUE(mve_decode_blocks8(Bytes{0x26, 0xEE, 0xEE}, Bytes{7, 8, 9, 10}, 0, 0, 6, 2));
  for (u32 k = 0; k < 6; ++k) EXPECT_EQ(b.at(k * 8, 0), 1) << k;
  for (u32 k = 0; k < 6; ++k) EXPECT_EQ(b.at(k * 8, 8), k < 2 ? 1 : k + 5) << k;
}

TEST(BlockDecode, BrokenFramesAreRefused) {
  struct Case {
    const char* what;
    u32 x, y, w, h;
    Bytes map, coded;
  } cases[] = {
      {"skip code in the right nibble", 0, 0, 2, 1, {0x61}, {}},
      {"skip past the last block", 0, 0, 4, 1, {0x16, 0x16}, {}},
      {"skip of the last pair", 0, 0, 2, 1, {0x06}, {}},
      {"map too short", 0, 0, 4, 1, {0x11}, {}},
      {"coded frame cut inside a block", 0, 0, 2, 1, {0x1B}, Bytes(63, 0)},
      {"coded frame cut before a colour", 0, 0, 2, 1, {0x17}, {1}},
      {"motion before the buffer", 0, 0, 2, 1, {0x15}, {0xF8, 0}},
      {"motion past the buffer", 0, 0, 2, 1, {0x51}, {0x08, 0x01}},
      {"odd width", 0, 0, 3, 1, {0x11, 0x11}, {}},
      {"frame wider than the buffer", 1, 0, 2, 1, {0x11}, {}},
      {"frame taller than the buffer", 0, 1, 2, 1, {0x11}, {}},
  };
  for (const Case& c : cases) {
    Buffers b(c.w == 4 ? 4 : 2, 1);
    EXPECT_FALSE(mve_decode_blocks8(c.map, c.coded, c.x, c.y, c.w, c.h)) << c.what;
  }
}

TEST(BlockDecode, HalfHeight) {
  {
    // Code 2 with B = 55 (14, 7): 14 pixels right and 3 rows down; with 57
    // (-13, 8): 13 pixels left and 4 rows down.
    Buffers b(4, 3, 1, 4);
    for (size_t i = 0; i < b.back.size(); ++i) b.back[i] = u8(i % 251);
    const Bytes before = b.back;
    ASSERT_TRUE(mve_decode_blocks8_half(Bytes{0x21, 0x12}, Bytes{55, 57}, 0, 0, 4, 1));
    EXPECT_EQ(b.at(8, 0), before[3 * 32 + 22]);
    EXPECT_EQ(b.at(15, 3), before[6 * 32 + 29]);
    EXPECT_EQ(b.at(16, 0), before[4 * 32 + 3]);
    EXPECT_EQ(b.at(23, 3), before[7 * 32 + 10]);
    EXPECT_EQ(b.at(0, 0), before[0]);
  }
  {
    // Code 11 takes 64 bytes and shows rows 0, 2, 4 and 6; code 15 is a
    // chequer on four rows.
    Buffers b(2, 1, 1, 4);
    Bytes coded(64);
    std::iota(coded.begin(), coded.end(), 0);
    coded.push_back(3);
    coded.push_back(4);
    ASSERT_TRUE(mve_decode_blocks8_half(Bytes{0xFB}, coded, 0, 0, 2, 1));
    for (u32 r = 0; r < 4; ++r)
      for (u32 i = 0; i < 8; ++i) EXPECT_EQ(b.at(i, r), 16 * r + i);
    EXPECT_EQ(b.at(8, 0), 3);
    EXPECT_EQ(b.at(8, 1), 4);
    EXPECT_EQ(b.at(8, 2), 3);
    EXPECT_EQ(b.at(9, 3), 3);
  }
  {
    // Code 14 fills four rows only.
    Buffers b(2, 2, 1, 4);
    ASSERT_TRUE(mve_decode_blocks8_half(Bytes{0x1E}, Bytes{9}, 0, 0, 2, 1));
    EXPECT_EQ(b.at(0, 3), 9);
    EXPECT_EQ(b.at(0, 4), 1);
  }
}

TEST(BlockDecode, TrueColour) {
  auto put16 = [](Bytes& b, u16 v) {
    b.push_back(u8(v));
    b.push_back(u8(v >> 8));
  };
  {
    // Code 6 with 0xF8, 0x00 copies the block to its left in this frame.
    Buffers b(2, 1, 2);
    for (u32 x = 0; x < 8; ++x) put_u16le(&b.back[2 * x], u16(0x1234 + x));
    ASSERT_TRUE(mve_decode_blocks16(Bytes{0x61}, Bytes{2, 0, 0xF8, 0x00}, 0, 0, 2, 1));
    EXPECT_EQ(b.at16(8, 0), 0x1234);
    EXPECT_EQ(b.at16(15, 0), 0x1234 + 7);
  }
  {
    // Motion bytes of codes 2 to 4 come from the second stream; a pattern
    // code's layout is chosen by bit 15 of its first colour.
    Buffers b(4, 1, 2);
    Bytes coded;
    put16(coded, 0);  // patched below
    put16(coded, 0x8005);  // code 7, P0 with bit 15: 2x2 cells
    put16(coded, 0x0009);
    coded.push_back(0x0F);
    coded.push_back(0x00);
    put16(coded, 0x7FFF);  // code 14
    put_u16le(coded.data(), u16(coded.size()));
    coded.push_back(0x88);  // code 4: the same block of the previous frame
    ASSERT_TRUE(mve_decode_blocks16(Bytes{0x47, 0x1E}, coded, 0, 0, 4, 1));
    EXPECT_EQ(b.at16(0, 0), 0x0009);
    EXPECT_EQ(b.at16(0, 2), 0x8005);
    EXPECT_EQ(b.at16(8, 5), get_u16le(&b.other[5 * b.pitch + 16]));
    EXPECT_EQ(b.at16(16, 7), 0x7FFF);
    EXPECT_EQ(b.at16(24, 0), 0x0101) << "code 1 leaves the block";
  }
  {
    // Code 15 means nothing in true colour: the block stays, the walk goes on.
    Buffers b(2, 1, 2);
    ASSERT_TRUE(mve_decode_blocks16(Bytes{0xEF}, Bytes{2, 0, 0x34, 0x12}, 0, 0, 2, 1));
    EXPECT_EQ(b.at16(0, 0), 0x0101);
    EXPECT_EQ(b.at16(8, 0), 0x1234);
    EXPECT_FALSE(mve_decode_blocks16(Bytes{0x11}, Bytes{9, 0}, 0, 0, 2, 1)) << "second stream past the end";
  }
}

TEST(BlockDecode, HalfHeightMotionFromThePreviousFrame) {
  // Block (1, 1) of a half-height frame starts at (8, 4). Code 4 with 0xA5
  // is (-3, 2) and code 5 with (8, -3) halves its dy toward zero: rows 1
  // and -1 of the previous frame.
  struct Case {
    const char* what;
    Bytes map, coded;
    int sx, sy;  // where block (1, 1) was read from
  } cases[] = {
      {"4: the previous-frame table", {0x11, 0x41}, {0xA5}, 8 - 3, 4 + 1},
      {"5: signed dx and dy", {0x11, 0x51}, {8, 0xFD}, 8 + 8, 4 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Buffers b(3, 3, 1, 4);
    for (size_t i = 0; i < b.other.size(); ++i) b.other[i] = u8(i % 253);
    ASSERT_TRUE(mve_decode_blocks8_half(c.map, c.coded, 0, 0, 2, 2));
    for (u32 r = 0; r < 4; ++r)
      for (u32 i = 0; i < 8; ++i)
        ASSERT_EQ(b.at(8 + i, 4 + r), b.other[size_t(c.sy + int(r)) * b.pitch + size_t(c.sx) + i]) << r << "," << i;
    EXPECT_EQ(b.at(8, 8), 1) << "four rows only";
  }
}

// The pattern codes 8 to 14 in true colour: the 8-bit decoder's data with
// every colour byte widened to 16 bits (0x1000 + the byte; bit 15 set on
// the colours whose pair the 8-bit data orders "greater"), the pattern
// bytes left as they are. The block must be the 8-bit block through the
// same widening, and the next block must start right after the case's
// bytes.
TEST(BlockDecode, TrueColourPatternsFollowTheEightBitOnes) {
  struct Case {
    const char* what;
    u8 code;
    Bytes data;
    std::vector<size_t> colours;  // positions of colour bytes in `data`
    std::vector<size_t> greater;  // ... whose colour carries bit 15
  };
  std::vector<size_t> every(64);
  std::iota(every.begin(), every.end(), 0);
  const Case cases[] = {
      {"8: quadrants", 8, {1, 2, 0x21, 0x00, 3, 4, 0x00, 0xF0, 5, 6, 0x0F, 0x00, 7, 8, 0x00, 0x00},
       {0, 1, 4, 5, 8, 9, 12, 13}, {}},
      {"8: left and right halves", 8, {2, 1, 0x01, 0, 0, 0x80, 3, 4, 0x10, 0, 0, 0x08}, {0, 1, 6, 7}, {0}},
      {"8: top and bottom halves", 8, {2, 1, 0x81, 0, 0, 0, 4, 3, 0, 0, 0, 0xFF}, {0, 1, 6, 7}, {0, 6}},
      {"9: 2 bits a pixel", 9, {10, 11, 12, 13, 0xE4, 0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF},
       {0, 1, 2, 3}, {}},
      {"9: 2x2 cells", 9, {10, 11, 13, 12, 0xE4, 0, 0, 0xC0}, {0, 1, 2, 3}, {2}},
      {"9: 2x1 cells", 9, {11, 10, 12, 13, 0xE4, 0, 0, 0, 0, 0, 0, 0x03}, {0, 1, 2, 3}, {0}},
      {"9: 1x2 cells", 9, {11, 10, 13, 12, 0xE4, 0x1B, 0, 0, 0, 0, 0, 0x20}, {0, 1, 2, 3}, {0, 2}},
      {"10: quadrants", 10,
       {1, 2, 3, 4, 0xE4, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 0xFF, 9, 10, 11, 12, 0x1B, 0, 0, 0, 13, 14, 15, 16, 0, 0, 0, 0x01},
       {0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27}, {}},
      {"10: left and right halves", 10,
       {2, 1, 3, 4, 0xE4, 0, 0, 0, 0, 0, 0, 0xFF, 5, 6, 7, 8, 0x1B, 0, 0, 0, 0, 0, 0, 0x02},
       {0, 1, 2, 3, 12, 13, 14, 15}, {0}},
      {"10: top and bottom halves", 10,
       {2, 1, 3, 4, 0xE4, 0x1B, 0, 0, 0, 0, 0, 0, 6, 5, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0xC0},
       {0, 1, 2, 3, 12, 13, 14, 15}, {0, 12}},
      {"11: raw pixels", 11, Bytes(64), every, {}},
      {"12: 2x2 cells", 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       std::vector<size_t>(every.begin(), every.begin() + 16), {}},
      {"13: quadrants", 13, {1, 2, 3, 4}, {0, 1, 2, 3}, {}},
      {"14: fill", 14, {77}, {0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes data = c.data;
    if (c.code == 11) std::iota(data.begin(), data.end(), 0);
    Buffers eight(2, 1);
    ASSERT_TRUE(mve_decode_blocks8(Bytes{u8(c.code | 0x10)}, data, 0, 0, 2, 1));
    const Bytes block8 = eight.block(0, 0);

    // The widening of each colour byte value.
    u16 wide[256];
    for (int v = 0; v < 256; ++v) wide[v] = u16(0x1000 + v);
    for (size_t at : c.greater) wide[data[at]] |= 0x8000;
    Bytes coded = {0, 0};
    for (size_t i = 0; i < data.size(); ++i) {
      if (std::find(c.colours.begin(), c.colours.end(), i) == c.colours.end()) {
        coded.push_back(data[i]);
      } else {
        coded.push_back(u8(wide[data[i]]));
        coded.push_back(u8(wide[data[i]] >> 8));
      }
    }
    coded.push_back(0x34);  // the right block: code 14 with 0x1234
    coded.push_back(0x12);
    put_u16le(coded.data(), u16(coded.size()));
    Buffers sixteen(2, 1, 2);
    ASSERT_TRUE(mve_decode_blocks16(Bytes{u8(c.code | 0xE0)}, coded, 0, 0, 2, 1));
    for (u32 y = 0; y < 8; ++y)
      for (u32 x = 0; x < 8; ++x) ASSERT_EQ(sixteen.at16(x, y), wide[block8[y * 8 + x]]) << x << "," << y;
    EXPECT_EQ(sixteen.at16(8, 0), 0x1234);
  }
}
