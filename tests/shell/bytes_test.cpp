/*
 * Feeds small hand-made buffers to the byte reader, the range check and the byte writer, and
 * checks both the values and the reader's ok flag, which stays false after the first failed read.
 */
#include "shell/bytes.h"

#include <gtest/gtest.h>

TEST(ByteReader, ReadsLittleEndianFieldsInOrder) {
  // The four bytes 00 00 80 3F are 0x3F800000, the float 1.0. The name takes the last four bytes
  // whole, zeros included, so nothing remains.
  const u8 data[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 'A', 'B', 0, 0};
  ByteReader r(data);
  EXPECT_EQ(r.u8_(), 1);
  EXPECT_EQ(r.u16_(), 0x1234);
  EXPECT_EQ(r.u32_(), 0x12345678u);
  EXPECT_EQ(r.f32_(), 1.0f);
  EXPECT_EQ(r.name(4), "AB");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteReader, ReadPastEndFailsAndYieldsZero) {
  const u8 data[] = {1, 2, 3};
  ByteReader r(data);
  EXPECT_EQ(r.u32_(), 0u);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.u8_(), 0);  // stays failed
  ByteReader s(data);
  s.seek(4);
  EXPECT_FALSE(s.ok);
  ByteReader t(data, 9);
  EXPECT_FALSE(t.ok);
}

TEST(ByteReader, SkipAndBytesStayInside) {
  const u8 data[] = {1, 2, 3, 4};
  ByteReader r(data);
  r.skip(2);
  auto b = r.bytes(2);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0], 3);
  EXPECT_TRUE(r.bytes(1).empty());
  EXPECT_FALSE(r.ok);
}

TEST(RangeOk, RejectsOverflowingRanges) {
  EXPECT_TRUE(range_ok(0, 10, 10));
  EXPECT_TRUE(range_ok(10, 0, 10));
  EXPECT_FALSE(range_ok(11, 0, 10));
  EXPECT_FALSE(range_ok(5, 6, 10));
  // 1 plus the largest u64 wraps to 0, so a check that simply added the two would accept this
  // range.
  EXPECT_FALSE(range_ok(1, ~u64(0), 10));
}

TEST(ByteWriter, RoundTripsThroughReader) {
  ByteWriter w;
  w.u16_(0xBEEF);
  w.i32_(-2);
  w.f32_(-0.5f);
  w.name("LONGNAMEXX", 8);
  w.u32_(0);
  // The u32 just written fills the last four bytes, so size() - 4 is its offset.
  w.patch_u32(w.size() - 4, 77);
  ByteReader r(w.out);
  EXPECT_EQ(r.u16_(), 0xBEEF);
  EXPECT_EQ(r.i32_(), -2);
  EXPECT_EQ(r.f32_(), -0.5f);
  EXPECT_EQ(r.name(8), "LONGNAME");
  EXPECT_EQ(r.u32_(), 77u);
  EXPECT_TRUE(r.ok);
}
