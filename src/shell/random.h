// The game's random generator: a linear congruential generator with the
// constants of the original platform's C runtime, so that every seeded
// sequence repeats on every machine. The C library's rand() is never used.
#pragma once

#include "shell/types.h"

constexpr int GAME_RAND_MAX = 0x7FFF;

struct RandomState {
  u32 state;
};
extern RandomState game_random;

void game_srand(u32 seed);
// 0..GAME_RAND_MAX.
int game_rand();
// (game_rand() * n) >> 15: 0..n-1 for n >= 1.
int random_range(int n);
