// The frame clock: real time measured in 1/120-second ticks and turned into
// whole 1/30-second steps and the frame time that drives all motion. A
// limiter holds frames to at least 34 ms. During demo playback the recorded
// frame times (RATE packets) replace the measured ones, and frames are
// dropped to keep up with real time.
#pragma once

#include "shell/run/cycle_counters.h"
#include "shell/types.h"

struct FrameClock {
  f32 scale;       // ticks x 0.25
  i32 steps;       // whole 1/30-second steps of this frame, 1..4
  i32 ticks;       // 1/120-second ticks of this frame
  f32 smoothed;    // smoothed scale
  f32 frame_time;  // seconds: smoothed / 30
  i32 remainder;   // ticks not yet turned into steps, 0..3
};

struct FrameClockState {
  i32 started;   // the first measured step has set the time base
  u32 last;      // milliseconds of the last tick boundary
  u32 deadline;  // milliseconds before which the limiter waits
  // Demo pacing.
  i64 recorded_total;  // ticks of the recording
  i64 real_total;      // ticks of real time
  i32 dropped;         // frames dropped in a row
  // Where time and recorded frame times come from (tests replace them).
  u32 (*read_ms)();              // the platform's millisecond clock
  int (*rate_read)(u32& ticks);  // next RATE packet of the demo played; 0 when none is left
  void (*rate_write)(u32 ticks); // RATE packet of the demo recorded
};

extern FrameClockState frame_clock;
extern FrameClock main_clock;  // used by everything; its frame_time drives motion
extern FrameClock demo_clock;  // real time while a demo plays
extern i32 DrawFrameFlag;      // this frame is drawn

// Back to the start state and the platform sources (tests).
void frame_clock_state_reset();
void frame_clock_reset(FrameClock& clock);
// One measured step of the clock: wait for the limiter, count the ticks
// since the last tick boundary and derive the rest.
void frame_clock_measure(FrameClock& clock);
// Scale, smoothed scale, frame time and steps from the clock's ticks.
void frame_clock_derive(FrameClock& clock);
void frame_clock_step();       // per-frame step of the game parts (demo aware)
void frame_clock_step_menu();  // step of menus, fades and waiting screens
