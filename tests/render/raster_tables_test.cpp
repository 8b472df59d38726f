/*
 * Checks the tables RasterInit fills: reciprocals by index, with 1 stored at index 0 where a
 * division would fail, and small signed offsets that repeat every 256 entries.
 */
#include "render/raster_tables.h"

#include <gtest/gtest.h>

TEST(RasterTables, ReciprocalsAndShimmerOffsets) {
  RasterInit();
  const auto& t = raster_tables;
  EXPECT_EQ(t.ReciprocalTable[0], 1.0f);
  EXPECT_EQ(t.ReciprocalTable[1], 1.0f);
  EXPECT_EQ(t.ReciprocalTable[32], 0.03125f);
  EXPECT_EQ(t.ReciprocalTable[639], 1.0f / 639.0f);
  for (int i = 0; i <= 11; ++i) EXPECT_EQ(t.ShimmerTable[i], 0) << i;
  for (int i = 12; i <= 27; ++i) EXPECT_EQ(t.ShimmerTable[i], 1) << i;
  for (int i = 36; i <= 38; ++i) EXPECT_EQ(t.ShimmerTable[i], -1) << i;
  EXPECT_EQ(t.ShimmerTable[44], -3);
  int low = 0, high = 0;
  // The bound keeps i + 256 inside the table, so low and high cover the entries that have a
  // partner one period later.
  for (int i = 0; i + 256 < SHIMMER_ENTRIES; ++i) {
    EXPECT_EQ(t.ShimmerTable[i], t.ShimmerTable[i + 256]) << i;
    low = std::min<int>(low, t.ShimmerTable[i]);
    high = std::max<int>(high, t.ShimmerTable[i]);
  }
  EXPECT_EQ(low, -3);
  EXPECT_EQ(high, 3);
}
