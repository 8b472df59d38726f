/*
 * Checks that a seed fixes the sequence game_rand returns and that random_range stays within its
 * bounds.
 */
#include "shell/random.h"

#include <gtest/gtest.h>

TEST(GameRandom, RepeatsTheRuntimeSequence) {
  game_srand(1);
  // The first values of the classic runtime generator seeded with 1.
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(game_rand(), e);
  game_srand(12345);
  int a = game_rand();
  game_srand(12345);
  EXPECT_EQ(game_rand(), a);
}

TEST(GameRandom, RangeStaysInsideItsBounds) {
  game_srand(7);
  for (int i = 0; i < 10000; ++i) {
    // The upper bound is exclusive, so a range of 1 can give only 0.
    EXPECT_EQ(random_range(1), 0);
    int r = random_range(10);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 10);
  }
}
