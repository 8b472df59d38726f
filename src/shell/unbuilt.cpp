// Entry points whose subsystems are not built yet.
//
// Every routine here is declared in the header of the subsystem that will own
// it and does the least its callers need (a game mode with nothing behind it
// returns to the title). When the real routine is written, delete its stub
// from this file: a routine defined twice does not link.
//
// This file is the list of what is still missing; keep it short and sorted by
// subsystem.

#include "alien/alien.h"
#include "alien/alien_arena_move.h"
#include "alien/alien_motion.h"
#include "alien/alien_shot.h"
#include "alien/alien_type.h"
#include "alien/special_behaviours.h"
#include "level/arena_switch.h"
#include "level/bullet.h"
#include "level/camera.h"
#include "level/damp_anim.h"
#include "level/end_level.h"
#include "level/fall3d.h"
#include "level/finish.h"
#include "level/hero.h"
#include "level/level_samples.h"
#include "level/sniper.h"
#include "level/stream.h"
#include "level/traverse.h"
#include "platform/display.h"
#include "render/screen_buffer.h"
#include "shell/demo.h"
#include "shell/loading_bar.h"
#include "shell/save_file.h"
#include "shell/abort_pause.h"
#include "shell/control_screens.h"
#include "shell/front_end.h"
#include "shell/load_save_screens.h"
#include "shell/options_screens.h"
#include "shell/perf_check.h"
#include "shell/save_game.h"
#include "shell/name_compare.h"
#include "shell/shell_state.h"
#include "shell/stats_screens.h"

// --- loading bar ----------------------------------------------------------
LoadProgress load_progress{};
void load_progress_set(int step, int total) {
  load_progress.step = step;
  load_progress.total = total;
  load_progress.done = 0;
}
void load_progress_copy(u32 done, u32 total) {
  load_progress.done = done;
  load_progress.copy_total = total;
}

// --- save and demo files ---------------------------------------------------
DemoState demo_state{};
int save_read_packet(const char*, void*) { return 0; }
void save_write_packet(const char*, const void*) {}
// No saved game is ever valid, and none loads.
int save_probe_valid(std::string_view) { return 0; }
int load_game(std::string_view) { return 0; }

// --- level play ------------------------------------------------------------------
CameraBlock camera_block{};
void end_level_draw(std::span<BspNode>) {}
void damp_animate(SceneObject&) {}
Arena* arena_crossing(Arena*, const f32*, const f32*) { return nullptr; }
void arena_switch(Arena*) {}
void arena_load_data(Arena*) {}
void draw_wire_box(const f32*, const f32*) {}
void build_effect_blend_tables() {}
BankImage hole_image{};
LevelSamples level_samples{};
std::array<Bullet, BULLET_COUNT> bullets{};
void bullet_update(Bullet&) {}

// --- alien scripting -------------------------------------------------------------
void shot_fire_at_hero(f32, const f32*) {}
void alien_reload(Alien*) {}
void alien_unload(Alien*) {}
void alien_gravity(Alien*) {}
void alien_motion(Alien*) {}
void alien_step(Alien*) {}
void dropper_behaviour(Alien*) {}
void bones_behaviour(Alien*) {}
void special_drop_behaviour(Alien*) {}
// The box and part helpers of alien motion, as motion will have them.
void box_scale(f32 factor, f32 box[6]) {
  for (int k = 0; k < 3; ++k) {
    const f32 centre = (box[k] + box[3 + k]) * 0.5f, half = (box[3 + k] - box[k]) * 0.5f * factor;
    box[k] = centre - half;
    box[3 + k] = centre + half;
  }
}
bool boxes_overlap(const f32 a[6], const f32 b[6]) {
  for (int k = 0; k < 3; ++k)
    if (a[k] > b[3 + k] || b[k] > a[3 + k]) return false;
  return true;
}
void box_transform_bounds(f32 out[6], ModelPart& part, const Matrix34& matrix) {
  for (int c = 0; c < 8; ++c) {
    f32 corner[3], world[3];
    for (int k = 0; k < 3; ++k) corner[k] = part.bounds[((c >> k) & 1) ? 3 + k : k];
    transform_point34(matrix, corner, world);
    for (int k = 0; k < 3; ++k) {
      if (c == 0 || world[k] < part.bounds_min[k]) part.bounds_min[k] = world[k];
      if (c == 0 || world[k] > part.bounds_max[k]) part.bounds_max[k] = world[k];
    }
  }
  for (int k = 0; k < 3; ++k) {
    if (part.bounds_min[k] < out[k]) out[k] = part.bounds_min[k];
    if (part.bounds_max[k] > out[3 + k]) out[3 + k] = part.bounds_max[k];
  }
}
ModelPart* alien_find_part(Alien* alien, const char* name) {
  AlienType* t = alien ? alien->type : nullptr;
  for (i32 i = 0; t && t->parts && i < t->part_count; ++i)
    if (name_equal(t->parts[i].name, name)) return &t->parts[i];
  return nullptr;
}

// --- menus, front end and overlay screens ------------------------------------
// An overlay screen with nothing behind it closes at once; its opener opens
// nothing.
void options_menu_open() {}
void options_menu() { shell.MenuState = 0; }
void sound_options_screen() { shell.MenuState = 0; }
void display_options_screen() { shell.MenuState = 0; }
void perf_test_screen() { shell.MenuState = 0; }
void help_open() {}
void help_screen() { shell.MenuState = 0; }
void brightness_cycle() {}
void keymap_screen() { shell.MenuState = 0; }
void joystick_screen() { shell.MenuState = 0; }
void mouse_screen() { shell.MenuState = 0; }
void load_screen_open() {}
void load_screen() { shell.MenuState = 0; }
void save_prompt_open(int) {}
void save_prompt() { shell.MenuState = 0; }
// Esc answers yes at once: in the front end the program ends, elsewhere
// nothing happens.
void abort_open() {
  if (shell.GameMode != MODE_FRONT_END) return;
  frontend_leave();
  shell.quit_requested = 1;
}
void abort_menu() { shell.MenuState = 0; }
// The start-up benchmark passes.
f32 perf_check() { return 100.0f; }
void pause_overlay() {}
void pause_overlay_end() {}
void demo_next() { shell.demo_pending = 0; }
void demo_close() { demo_state.demo_playing = 0; }
void demo_stop() { demo_state.demo_playing = 0; }

// --- game parts: each returns to the title --------------------------------------
// The statistics screen shows one black frame, then the game goes on to its
// next part (which returns to the title).
namespace {
int stats_frames_shown = 0;
}
void stats_enter(int) {
  shell.GameMode = MODE_STATS;
  stats_frames_shown = 0;
}
int stats_screen() {
  if (stats_frames_shown++ > 0) return 1;
  clear_screen();
  present_frame();
  return 0;
}
void stats_free() {}
void stats_count_kill(const char*) {}
void stats_count_target(const char*) {}
void fall3d_load() { options_enter(1); }
int fall3d_frame() { return 1; }
void fall3d_shutdown() {}
void traverse_load(int) { options_enter(1); }
void traverse_frame() { options_enter(1); }
void traverse_free() {}
void stream_load() { options_enter(1); }
int stream_run() { return 1; }
void stream_free() {}
void FinishTick() { options_enter(1); }
void RequestFinish(int) { shell.GameMode = MODE_FINISH; }

// --- level play state ------------------------------------------------------------
HeroPlay hero_play{};
HeroDamp hero_damp{};
void hero_init_stub() {}
void hero_damage(i32, const f32*) {}
void camera_shake(f32) {}
i32 SniperView = 0;
u8* SniperFrameBuffer = nullptr;
u8* sniper_frame_buffer() {
  return shell.GameMode == MODE_TRAVERSE && hero_damp.sniper_state && SniperView ? SniperFrameBuffer : nullptr;
}
