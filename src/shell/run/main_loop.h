// The program's only frame loop and its game-mode and overlay machine.
#pragma once

#include "shell/types.h"

// Runs passes until the quit flag is set, then deletes the automatic save.
void main_loop();
// One pass: messages and input, pause and the global keys, then the open
// overlay screen or one frame of the running part and its transition.
void main_loop_pass();

// Everything a pass calls outside the shell's own state, in one record so
// that a test can watch the passes; the game's routines unless changed.
struct MainLoopServices {
  void (*pump_messages)();
  void (*mouse_update)();
  void (*demo_next)();
  void (*pause_overlay)();
  void (*pause_overlay_end)();
  void (*SndPauseAll)();
  void (*SndResumeAll)();
  void (*SndUpdate)(const float* listener);
  void (*FfPause)(int paused);
  void (*screenshot)();
  void (*abort_open)();
  void (*help_open)();
  void (*save_prompt_open)(int between_levels);
  void (*load_screen_open)();
  void (*brightness_cycle)();
  void (*options_menu_open)();
  void (*present_fullscreen)(const u8* image);
  void (*overlay[15])();  // by MenuState 1..11 (d3dgame: 12 and 13 none, 14 its Direct3D screen)
  void (*options_enter)(int show_intro);
  void (*options_main)();
  void (*fall3d_load)();
  int (*fall3d_frame)();
  void (*fall3d_shutdown)();
  void (*traverse_load)(int restored);
  void (*traverse_frame)();
  void (*traverse_free)();
  void (*stream_load)();
  int (*stream_run)();
  void (*stream_free)();
  void (*stats_enter)(int briefing_only);
  int (*stats_screen)();
  void (*stats_free)();
  void (*FinishTick)();
  void (*display_clear)();
  void (*palette_set_black)();
  void (*copy_level_files)(int level);
  void (*palette_flush)();
};

extern MainLoopServices main_loop_services;
// Back to the game's routines.
void main_loop_services_reset();
