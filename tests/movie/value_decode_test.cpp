// First and second codings: new blocks, copies within the frame and from
// the previous one, change bits, fields, the true-colour forms and the data
// they refuse.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "movie/video_decode.h"
#include "shell/bytes.h"

namespace {

using Bytes = std::vector<u8>;

struct Buffers {
  std::vector<u8> back, other;
  u32 pitch;
  Buffers(u32 wb, u32 hb, u32 fields = 1, u32 pixel = 1) {
    const u32 rows = hb * 8 * fields;
    mve_geometry_set(wb, rows, fields, pixel);
    pitch = mve_video.geometry.pitch;
    back.assign(size_t(pitch) * rows, 1);
    other.resize(back.size());
    for (size_t i = 0; i < other.size(); ++i) other[i] = u8(50 + i % 200);
    mve_video.back = back.data();
    mve_video.other = other.data();
    mve_video.size = back.size();
  }
  u8 at(u32 x, u32 y) const { return back[size_t(y) * pitch + x]; }
};

void put16(Bytes& b, u16 v) {
  b.push_back(u8(v));
  b.push_back(u8(v >> 8));
}

Bytes words(std::initializer_list<u16> values) {
  Bytes b;
  for (u16 v : values) put16(b, v);
  return b;
}

}  // namespace

TEST(ValueDecode, NewBlocksComeFirstThenCopies) {
  // Block 0 copies the block to its right (0x4008) even though that block
  // comes later in the stream; block 2 keeps the previous frame (0xC000).
  Buffers b(3, 1);
  Bytes coded = words({0x4008, 0x0000, 0xC000});
  for (int i = 0; i < 64; ++i) coded.push_back(u8(200 + i % 8));
  ASSERT_TRUE(mve_decode_values(coded, 0, 0, 3, 1));
  EXPECT_EQ(b.at(0, 0), 200);
  EXPECT_EQ(b.at(7, 7), 207);
  EXPECT_EQ(b.at(8, 3), 200);
  EXPECT_EQ(b.at(17, 2), b.other[2 * 24 + 17]);
}

TEST(ValueDecode, CopiesInsideTheFrameReadWhatTheyWrote) {
  // 0x4001 copies from one pixel to the right, word by word: the second word
  // of each row reads the first word's write-back only through its own
  // bytes, so the result is the row shifted by one pixel, not smeared.
  Buffers b(2, 1);
  for (u32 x = 0; x < 16; ++x) b.back[x] = u8(x);
  ASSERT_TRUE(mve_decode_values(words({0x4001, 0xC000}), 0, 0, 2, 1));
  for (u32 x = 0; x < 8; ++x) EXPECT_EQ(b.at(x, 0), x + 1) << x;
  // 0x3FFF copies from one pixel to the left: the second word of a row
  // starts with the byte the first word has just written.
  Buffers c(2, 1);
  for (u32 x = 0; x < 16; ++x) c.back[x] = u8(x);
  ASSERT_TRUE(mve_decode_values(words({0x4000, 0x3FFF}), 0, 0, 2, 1));
  EXPECT_EQ(c.at(8, 0), 7);
  EXPECT_EQ(c.at(11, 0), 10);
  EXPECT_EQ(c.at(12, 0), 10) << "a moving copy would give 11";
  EXPECT_EQ(c.at(13, 0), 12);
  EXPECT_EQ(c.at(15, 0), 14);
}

TEST(ValueDecode, FieldsInterleaveRows) {
  // Two fields: 2 x width x height values; block (0, 0) of the second field
  // covers rows 1, 3, ..., 15.
  Buffers b(1, 1, 2);
  Bytes coded = words({0xC000, 0x0000});
  for (int r = 0; r < 8; ++r) coded.insert(coded.end(), 8, u8(10 + r));
  ASSERT_TRUE(mve_decode_values(coded, 0, 0, 1, 1));
  for (u32 r = 0; r < 8; ++r) {
    EXPECT_EQ(b.at(0, 2 * r + 1), 10 + r) << r;
    EXPECT_EQ(b.at(0, 2 * r), b.other[2 * r * 8]) << r;
  }
}

TEST(ValueDecode, ChangeBitsMarkBlocks) {
  struct Case {
    const char* what;
    Bytes bits;
    Bytes values;
    u8 block0, block1;  // what the two blocks show (1: unchanged)
  } cases[] = {
      // 0xC000: one changed block; 0x4000: one unchanged; 0x8000 and 0 none.
      {"changed, then unchanged", words({0xC000, 0x4000}), words({0}), 9, 1},
      {"empty words are passed", words({0x8000, 0x0000, 0x4000, 0xC000}), words({0}), 1, 9},
      {"two blocks in one word", words({0xE000}), words({0, 0}), 9, 9},
  };
  for (const Case& c : cases) {
    Buffers b(2, 1);
    ASSERT_TRUE(mve_decode_changed(c.bits, c.values, Bytes(128, 9), 0, 0, 2, 1)) << c.what;
    EXPECT_EQ(b.at(0, 0), c.block0) << c.what;
    EXPECT_EQ(b.at(8, 0), c.block1) << c.what;
  }
  Buffers b(2, 1);
  EXPECT_FALSE(mve_decode_changed(words({0xC000}), words({0}), Bytes(64, 9), 0, 0, 2, 1)) << "bits run out";
  EXPECT_FALSE(mve_decode_changed(words({0xE000}), words({0}), Bytes(128, 9), 0, 0, 2, 1)) << "values run out";
}

TEST(ValueDecode, TrueColourForms) {
  // 0x4008 copies the block to the right (8 pixels, 16 bytes on).
  Buffers b(2, 1, 1, 2);
  Bytes coded = words({0x4008, 0x0000});
  for (int i = 0; i < 64; ++i) put16(coded, u16(0x7000 + i));
  ASSERT_TRUE(mve_decode_values(coded, 0, 0, 2, 1));
  EXPECT_EQ(get_u16le(&b.back[0]), 0x7000);
  EXPECT_EQ(get_u16le(&b.back[16]), 0x7000);
  EXPECT_EQ(get_u16le(&b.back[7 * 32 + 14]), 0x7000 + 63);
  Buffers c(2, 1, 1, 2);
  ASSERT_TRUE(mve_decode_changed(words({0xE000}), words({0xC000, 0}), Bytes(128, 3), 0, 0, 2, 1));
  EXPECT_EQ(c.back[5], c.other[5]);
  EXPECT_EQ(get_u16le(&c.back[16]), 0x0303);
}

TEST(ValueDecode, BrokenFramesAreRefused) {
  Buffers b(2, 1);
  EXPECT_FALSE(mve_decode_values(words({0}), 0, 0, 2, 1)) << "values cut short";
  EXPECT_FALSE(mve_decode_values(words({0, 0xC000}), 0, 0, 2, 1)) << "pixels cut short";
  EXPECT_FALSE(mve_decode_values(words({0x3000, 0xC000}), 0, 0, 2, 1)) << "copy from before the buffer";
  EXPECT_FALSE(mve_decode_values(words({0xC000, 0xC100}), 0, 0, 2, 1)) << "copy from past the buffer";
  EXPECT_FALSE(mve_decode_values(words({0xC000}), 2, 0, 1, 1)) << "region beyond the width";
  EXPECT_FALSE(mve_decode_values(words({0xC000, 0xC000}), 0, 1, 2, 1)) << "region beyond the rows";
}
