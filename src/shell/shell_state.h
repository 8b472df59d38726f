// Rooms of the shell: run/, memory/, files/, input/, menus/, screens/, saves/; the state they share is here.
//
// The shell's shared state: the two state bytes that choose what the main
// loop runs, the quit flag, the level number and the development and test
// switches set by the environment and the command line.
#pragma once

#include "shell/types.h"

// Values of GameMode.
enum : u8 {
  MODE_FRONT_END = 0,
  MODE_FREE_FALL = 2,
  MODE_TRAVERSE = 3,
  MODE_STREAM = 5,
  MODE_STATS = 6,
  MODE_TRANSITION = 7,
  MODE_FINISH = 8,
};

struct ShellState {
  i32 quit_requested;
  u8 GameMode;
  u8 MenuState;
  i32 level_number;  // 0..5
  i32 level_substate;
  i32 frame_limiter;
  i32 SoundEnabled;
  i32 extra_effects;
  i32 nodie;
  i32 pause_enabled;
  i32 pool_size_kb;
  char language_letter;
  char traverse_dir[16];
  u32 cpu_type;
  u32 timing_mask;
  i32 skip_benchmark;
  i32 benchmark_requested;
  i32 options_hide_controls;
  i32 debug_keys_v, debug_keys_m, debug_keys_d, debug_keys_t, debug_keys_g, debug_keys_l;
  i32 development_mode;
  i32 flip_enabled;  // cleared by the display when it cannot flip pages
  i32 paused;
  i32 demo_pending;
  i32 intro_running;
  i32 level_end_pending;
  i32 timing_display;
  i32 debug_boxes;  // development: aliens are drawn with wire frames of their boxes
  f32 level_timers[3];
  u32 total_ticks;  // whole 1/30-second steps since the start
  u32 frame_count;
};

extern ShellState shell;

// Zeroes the whole shell block (start-up step 2; tests use it to start clean).
void shell_state_clear();
