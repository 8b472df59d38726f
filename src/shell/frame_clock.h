// The frame clock: real time measured in 1/120-second ticks and turned into
// whole 1/30-second steps and the frame time that drives all motion.
#pragma once

#include "shell/types.h"

struct FrameClock {
  f32 scale;       // ticks x 0.25
  i32 steps;       // whole 1/30-second steps of this frame, 1..4
  i32 ticks;       // 1/120-second ticks of this frame
  f32 smoothed;    // smoothed scale
  f32 frame_time;  // seconds: smoothed / 30
  i32 remainder;   // ticks not yet turned into steps, 0..3
};

extern FrameClock main_clock;
extern FrameClock demo_clock;
extern i32 DrawFrameFlag;

void frame_clock_reset(FrameClock& clock);
void frame_clock_step();       // per-frame step of the game parts (demo aware)
void frame_clock_step_menu();  // step of menus, fades and waiting screens
u32 read_cycle_counter();
u32* cycle_counter_alloc(const char* name);
void timing_line_draw(int enable, int x, int y);
