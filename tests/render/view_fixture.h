// A clean memory pool and a fresh 600x360 view for each test of the 2D
// drawing code.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "render/screen_buffer.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/shell_state.h"

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_state_clear();
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    shell.pool_size_kb = 4096;
    pool_init();
    screen_buffer_init();
    clear_screen();
  }
  void TearDown() override {
    screen_buffer_release();
    pool_free();
    mem_heap_forget();
  }
  static u8 at(int x, int y) { return ScreenBuffer[y * SCREEN_PITCH + x]; }
  // Pixels x0..x0+n-1 of row y, as a string of numbers, for readable failures.
  static std::string row(int y, int x0, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + std::to_string(at(x0 + i, y));
    return s;
  }
  // Number of pixels of the view that differ from colour c.
  static int count_not(u8 c) {
    int n = 0;
    for (int i = 0; i < SCREEN_PIXELS; ++i) n += ScreenBuffer[i] != c;
    return n;
  }
  static bool guards_intact() {
    for (int i = 0; i < SCREEN_PITCH; ++i)
      if (ScreenBuffer[i - SCREEN_PITCH] != GUARD_ABOVE_COLOUR || ScreenBuffer[SCREEN_PIXELS + i] != GUARD_BELOW_COLOUR)
        return false;
    return true;
  }
};
