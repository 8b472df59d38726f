// Processor cycle counters for development: stages of a frame add the
// cycles they take to named slots, and the timing line shows each slot's
// share of the frame as a coloured bar.
#pragma once

#include "shell/types.h"

constexpr int CYCLE_COUNTER_SLOTS = 32;
constexpr int CYCLE_COUNTER_NAME = 16;  // 15 characters and the terminator
constexpr int TIMING_BAR_WIDTH = 512;

struct CycleCounterSlot {
  char name[CYCLE_COUNTER_NAME];
  u32 count;
};

struct CycleCounters {
  CycleCounterSlot slots[CYCLE_COUNTER_SLOTS];
  u32 in_use;      // one bit a slot
  u32 last_stamp;  // cycle counter at the last timing line
};

extern CycleCounters cycle_counters;

// Low 32 bits of the time-stamp counter on processors reported as Intel
// family 5 or later; 0 otherwise.
u32 read_cycle_counter();
// A free slot under the name, cleared; its count for the caller to add
// cycle differences to. With every slot taken, slot 0 is shared as "VOID".
u32* cycle_counter_alloc(const char* name);
// Draws the bar of this frame's slots at (x, y) when enabled, then frees
// every slot and restarts the frame's count.
void timing_line_draw(int enable, int x, int y);
