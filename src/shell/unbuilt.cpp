// Entry points whose subsystems are not built yet.
//
// Every routine here is declared in the header of the subsystem that will own
// it and does the least its callers need (a game mode with nothing behind it
// returns to the title). When the real routine is written, delete its stub
// from this file: a routine defined twice does not link.
//
// This file is the list of what is still missing; keep it short and sorted by
// subsystem.

#include <algorithm>
#include <utility>

#include "alien/alien.h"
#include "alien/alien_arena_move.h"
#include "alien/alien_motion.h"
#include "alien/alien_shot.h"
#include "alien/alien_type.h"
#include "alien/part_blow_off.h"
#include "alien/special_behaviours.h"
#include "level/arena_switch.h"
#include "level/bullet.h"
#include "level/camera.h"
#include "level/damp_anim.h"
#include "level/end_level.h"
#include "level/fall3d.h"
#include "level/finish.h"
#include "level/hero.h"
#include "level/hero_control.h"
#include "level/inventory.h"
#include "level/level_samples.h"
#include "level/ride.h"
#include "level/sniper.h"
#include "level/stream.h"
#include "level/traverse.h"
#include "platform/display.h"
#include "render/screen_buffer.h"
#include "shell/demo.h"
#include "shell/control_screens.h"
#include "shell/front_end.h"
#include "shell/name_compare.h"
#include "shell/shell_state.h"
#include "shell/stats_screens.h"

// --- save and demo files ---------------------------------------------------
DemoState demo_state{};

// --- level play ------------------------------------------------------------------
CameraBlock camera_block{};
void end_level_draw(std::span<BspNode>) {}
void damp_animate(SceneObject&) {}
Arena* arena_crossing(Arena*, const f32*, const f32*) { return nullptr; }
void arena_switch(Arena*) {}
void arena_load_data(Arena*) {}
void arena_stream_flush() {}
u32 end_level_flag = 0;
void draw_wire_box(const f32*, const f32*) {}
void build_effect_blend_tables() {}
BankImage hole_image{};
LevelSamples level_samples{};
std::array<Bullet, BULLET_COUNT> bullets{};
void bullet_update(Bullet&) {}
void hero_teleport(Arena*, f32, f32, f32, f32) {}
void end_level_start(const f32*) {}
int inventory_add_item(int) { return 0; }
void give_pickup(int) {}
void give_by_name(const char*) {}
void hero_find_platform() {}
void bullet_switch_behaviour(const u8*) {}

// --- alien scripting -------------------------------------------------------------
void shot_fire_at_hero(f32, const f32*) {}
void alien_reload(Alien*) {}
void alien_unload(Alien*) {}
void alien_gravity(Alien*) {}
void alien_motion(Alien*) {}
void alien_step(Alien*) {}
void detour_plan(Alien* alien) {
  for (int k = 0; k < 3; ++k) alien->move_goal[k] = alien->move_target[k];
}
void pick_cover_point(Alien* alien) { alien->motion_mode = 0; }
const u8* part_blow_off(Alien*, const u8* operands, i32) { return operands; }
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
// Segment against box over x and y, within the box's height: 2 when `from`
// lies inside, 1 (with the entry point) when the segment enters it.
i32 segment_box_hit_alt(const f32 from[3], const f32 to[3], const f32 box[6], f32 hit_out[3], f32* slide_out) {
  if (from[2] < box[2] || from[2] > box[5]) return 0;
  if (from[0] > box[0] && from[0] < box[3] && from[1] > box[1] && from[1] < box[4]) {
    for (int k = 0; k < 3; ++k) hit_out[k] = from[k];
    return 2;
  }
  f32 enter = 0.0f, leave = 1.0f;
  for (int k = 0; k < 2; ++k) {
    const f32 d = to[k] - from[k];
    if (d == 0.0f) {
      if (from[k] < box[k] || from[k] > box[3 + k]) return 0;
      continue;
    }
    f32 t0 = (box[k] - from[k]) / d, t1 = (box[3 + k] - from[k]) / d;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  if (enter > leave) return 0;
  for (int k = 0; k < 3; ++k) hit_out[k] = from[k] + (to[k] - from[k]) * enter;
  if (slide_out)
    for (int k = 0; k < 3; ++k) slide_out[k] = hit_out[k];
  return 1;
}
i32 alien_part_overlap(const f32 box[6], f32 out[6], Alien* alien) {
  AlienType* t = alien ? alien->type : nullptr;
  for (i32 i = 0; t && t->parts && i < t->part_count; ++i) {
    if (i < 32 && (alien->part_hidden >> i) & 1) continue;
    const ModelPart& p = t->parts[i];
    const f32 part_box[6] = {p.bounds_min[0], p.bounds_min[1], p.bounds_min[2],
                             p.bounds_max[0], p.bounds_max[1], p.bounds_max[2]};
    if (!boxes_overlap(box, part_box)) continue;
    for (int k = 0; k < 6; ++k) out[k] = part_box[k];
    return 1;
  }
  return 0;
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
i32 damp_anim_frame_count(const char*) { return 0; }
void hero_debug_keys() {}
void end_level_update() {}
void hero_ride_xd() {}
void hero_ride_board() {}
void hero_ride_strike() {}
void sniper_control() {}
void item_select_keys() {}
void weapon_select_keys() {}
void pickup_collect() {}
void pickup_throw() {}
i32 SniperView = 0;
u8* SniperFrameBuffer = nullptr;
u8* sniper_frame_buffer() {
  return shell.GameMode == MODE_TRAVERSE && hero_damp.sniper_state && SniperView ? SniperFrameBuffer : nullptr;
}
