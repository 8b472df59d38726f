// What the traverse level calls outside level play's own state (the
// platform, the shell and the parts beside it), in one record so that a
// test can watch the order of a frame; the game's routines unless changed.
#pragma once

#include "shell/types.h"

struct Alien;
struct Arena;

struct TraverseServices {
  // The platform.
  void (*present_frame)();
  void (*present_frame_at)(int x, int y, int previous_x, int previous_y);
  void (*present_fullscreen)(const u8* image);
  void (*display_clear)();
  void (*palette_brighten)(int amount, int extra_red);
  void (*palette_flush)();
  void (*SndUpdate)(const f32* listener);
  void (*FfUpdateFrame)();
  void (*wait_keys_released)();
  // The shell.
  void (*out_of_time_check)();
  void (*frame_clock_step)();
  void (*typed_code_check)();
  // The hero, the aliens and the drawing.
  void (*hero_control)();
  void (*aliens_frame)(Arena* arena);
  void (*arena_reap_aliens)(Arena* arena);
  void (*alien_run_commands)(Alien& alien);
  void (*draw_backdrop)(const i32* origin, const i32* size);
  void (*draw_arena)(Arena& arena);
  void (*inventory_draw)();
  void (*hud_draw)();
  void (*end_level_start)(const f32 pos[3]);
};

extern TraverseServices traverse_services;
// Back to the game's routines.
void traverse_services_reset();
