// Tangents of tension-continuity-bias spline keys.
#include "level/events/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Value-initialises the key, so both tangents start at zero until spline_prepare writes them; the
// shape parameters default to zero, which gives a plain key.
SplineKey key(i32 time, f32 x, f32 y, f32 z, f32 t = 0, f32 c = 0, f32 b = 0) {
  SplineKey k{};
  k.time = time;
  k.tension = t, k.continuity = c, k.bias = b;
  k.pos[0] = x, k.pos[1] = y, k.pos[2] = z;
  return k;
}

TEST(SplinePrepare, PlainEvenlySpacedKeysTakeHalfTheChordOfTheirNeighbours) {
  std::vector<SplineKey> keys = {key(0, 0, 0, 0), key(10, 4, 2, 0), key(20, 6, 8, -2), key(30, 6, 8, 4)};
  spline_prepare(4, keys.data());
  for (int k = 1; k < 3; ++k)
    for (int i = 0; i < 3; ++i) {
      // Key 1 in x: (6 - 0) / 2 = 3, both in and out. Only the inner keys have a neighbour on each
      // side, so the loop skips the ends.
      const f32 half = (keys[size_t(k + 1)].pos[i] - keys[size_t(k - 1)].pos[i]) / 2;
      EXPECT_FLOAT_EQ(keys[size_t(k)].tangent_in[i], half) << k << i;
      EXPECT_FLOAT_EQ(keys[size_t(k)].tangent_out[i], half) << k << i;
    }
  // Without continuity the open ends start and stop from rest.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(keys[0].tangent_in[i], 0.0f);
    EXPECT_EQ(keys[3].tangent_out[i], 0.0f);
  }
  // The first key's outgoing tangent: the whole chord to the next key.
  EXPECT_FLOAT_EQ(keys[0].tangent_out[0], 4.0f);
}

TEST(SplinePrepare, ShapeParametersAndSpacingWeightTheTwoChords) {
  const f32 t = 0.3f, c = 0.5f, b = 0.2f;
  std::vector<SplineKey> keys = {key(0, 0, 0, 0, t, c, b), key(10, 4, 0, 0, t, c, b), key(40, 10, 0, 0, t, c, b)};
  spline_prepare(3, keys.data());
  const f32 k = (1 - t) * 0.5f;
  // The middle key: 10 ticks in, 30 out, over a span of 40.
  const f32 rin = 0.5f, rout = 1.5f;
  // Continuity pulls each spacing weight towards 1: ain = 0.5 + 0.5 - 0.25 = 0.75, aout = 1.5 +
  // 0.5 - 0.75 = 1.25.
  const f32 ain = rin + c - c * rin, aout = rout + c - c * rout;
  const f32 d1 = 4, d2 = 6;
  // With k = 0.35 this is 0.63 + 1.89 = 2.52.
  EXPECT_NEAR(keys[1].tangent_in[0], k * (1 - c) * (1 + b) * ain * d1 + k * (1 + c) * (1 - b) * ain * d2, 1e-5f);
  EXPECT_NEAR(keys[1].tangent_out[0], k * (1 + c) * (1 + b) * aout * d1 + k * (1 - c) * (1 - b) * aout * d2, 1e-5f);
  // The ends: their missing neighbour is themselves.
  EXPECT_NEAR(keys[0].tangent_in[0], k * (1 + c) * (1 - b) * c * 4, 1e-5f);
  // The missing side has no chord and no time, so its weight 0 + c - c * 0 leaves just c: 0.35 *
  // 1.5 * 1.2 * 0.5 * 6 = 1.89. With c = 0 the end tangent vanishes.
  EXPECT_NEAR(keys[2].tangent_out[0], k * (1 + c) * (1 + b) * c * 6, 1e-5f);
}

TEST(SplinePrepare, FullTensionStopsAtEveryKey) {
  std::vector<SplineKey> keys = {key(0, 0, 0, 0, 1), key(5, 3, 4, 5, 1), key(9, -1, 2, 7, 1)};
  spline_prepare(3, keys.data());
  for (const SplineKey& k : keys)
    for (int i = 0; i < 3; ++i) {
      // Tension 1 makes the common factor (1 - t) / 2 zero, so exact comparison holds, at the ends
      // too.
      EXPECT_EQ(k.tangent_in[i], 0.0f);
      EXPECT_EQ(k.tangent_out[i], 0.0f);
    }
}

TEST(SplinePrepare, ShortListsAndSharedTimesGiveFiniteTangents) {
  SplineKey one = key(0, 1, 2, 3);
  // Seeded non-zero so that the zeros below must have been written by the call.
  one.tangent_in[0] = one.tangent_out[0] = 9;
  spline_prepare(1, &one);
  EXPECT_EQ(one.tangent_in[0], 0.0f);
  EXPECT_EQ(one.tangent_out[0], 0.0f);
  // An empty list must return without touching the null pointer.
  spline_prepare(0, nullptr);

  // Equal times make the span zero, where a plain ratio would be 0 / 0.
  std::vector<SplineKey> keys = {key(5, 0, 0, 0), key(5, 2, 0, 0), key(5, 4, 0, 0)};
  spline_prepare(3, keys.data());
  for (const SplineKey& k : keys) {
    EXPECT_TRUE(std::isfinite(k.tangent_in[0]));
    EXPECT_TRUE(std::isfinite(k.tangent_out[0]));
  }
  // Both spacing weights count as 1 here, leaving half the chord: (4 - 0) / 2.
  EXPECT_FLOAT_EQ(keys[1].tangent_in[0], 2.0f);
}

}  // namespace
