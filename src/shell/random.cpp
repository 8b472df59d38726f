/*
 * Steps one shared 32-bit state, so the order of calls decides every result.
 */
#include "shell/random.h"

RandomState game_random{1};

void game_srand(u32 seed) { game_random.state = seed; }

int game_rand() {
  game_random.state = game_random.state * 214013u + 2531011u;
  return int((game_random.state >> 16) & 0x7FFF);
}

int random_range(int n) { return int((i64(game_rand()) * n) >> 15); }
