/*
 * Sets the shared play state to its starting values, opens a game at the briefing, and counts the
 * level timer down by the main clock's frame time.
 */
#include "shell/run/new_game.h"

#include <cstdio>

#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "render/triangle.h"
#include "shell/files/data_paths.h"
#include "shell/run/frame_clock.h"
#include "shell/screens/message_queue.h"
#include "shell/random.h"
#include "shell/shell_state.h"
#include "shell/screens/stats_screens.h"

void new_game_reset() {
  // The fixed seed replaces the clock seed from start-up, so each new game begins with the same
  // random sequence.
  game_srand(12345);
  for (f32& t : shell.level_timers) t = 1000.0f;
  DrawFrameFlag = 1;
  AltSpanGroupFlag.enable = 1;
  AltSpanGroupFlag.per_face = 0;
  shell.level_substate = 0;
  shell.level_number = 0;
  camera_block = CameraBlock{};
  camera_block.zoom = 2.4f;
  hero_play = HeroPlay{};
  hero_play.health = 100;
}

void new_game_start(int level) {
  new_game_reset();
  copy_level_files(level);
  stats_enter(1);
}

void out_of_time_check() {
  f32& timer = shell.level_timers[0];
  // A timer already at zero returns here, which keeps the shake and message from repeating.
  if (timer <= 0.0f || shell.level_number == 5 || hero_damp.level_timer_stop) return;
  timer -= main_clock.frame_time;
  if (timer > 0.0f) return;
  // Runs out: once, on the frame the timer crosses zero.
  timer = 0.0f;
  camera_shake(5.0f);
  char key[24];  // "OOT_L" and any level number
  u32& flags = hero_damp.script_flags;
  if (flags & 0x80000000u) {
    // With level_number 2 the key is "OOT_L3A" when the top flag bit is set, else "OOT_L3".
    std::snprintf(key, sizeof key, "OOT_L%dA", shell.level_number + 1);
    flags |= 0x20000000u;
  } else {
    std::snprintf(key, sizeof key, "OOT_L%d", shell.level_number + 1);
    flags |= 0x40000000u;
  }
  message_add(key, 3, 5.0f);
}
