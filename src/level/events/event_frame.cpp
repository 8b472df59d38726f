// The frame of a level-event view, in place of the level frame: the chosen
// aliens move, the scene camera steps, the arena is drawn with the HUD, and
// the frame is presented with its shake and palette flashes.
#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "alien/actors/alien_anim.h"
#include "alien/motion/alien_motion.h"
#include "alien/motion/alien_path.h"
#include "alien/actors/alien_type.h"
#include "alien/script/interpreter.h"
#include "d3d/backdrop_surfaces.h"
#include "level/events/airstrike.h"
#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/effects/chunk.h"
#include "level/events/event_view.h"
#include "level/effects/fan.h"
#include "level/events/finish.h"
#include "level/hero/hero.h"
#include "level/hero/hud.h"
#include "level/hero/sniper.h"
#include "level/traverse/stereo_passes.h"
#include "level/traverse/traverse_d3d.h"
#include "platform/display.h"
#include "platform/palette.h"
#include "platform/sound.h"
#include "render/backdrop.h"
#include "render/projection.h"
#include "render/screen_buffer.h"
#include "render/triangle.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/files/name_compare.h"
#include "shell/run/new_game.h"
#include "shell/program.h"
#include "shell/random.h"

namespace {

void chunks_frame(Arena* arena) { chunks_update(*arena); }
void fans_frame(Arena* arena) { fan_update(*arena); }
void backdrop_whole_view() {
  const i32 size[2] = {SCREEN_W, SCREEN_H};
  if (is_d3dgame()) backdrop_blit(nullptr, size);
  else draw_backdrop(nullptr, size);
}

const EventViewServices game_services = {
    .out_of_time_check = out_of_time_check,
    .airstrike_run = airstrike_run,
    .chunks_frame = chunks_frame,
    .fan_update = fans_frame,
    .draw_backdrop = backdrop_whole_view,
    .draw_arena_event = draw_arena_event,
    .hud_draw = hud_draw,
    .SndUpdate = SndUpdate,
    .palette_brighten = palette_brighten,
    .palette_flush = palette_flush,
    .present_frame = present_frame,
    .present_frame_at = present_frame_at,
    .frame_clock_step = frame_clock_step,
    .RequestFinish = RequestFinish,
};

EventViewServices& svc = event_view_services;

// Aliens that keep moving in the scenes below mode 61.
constexpr const char* kMovingTypes[] = {"XM5_FLAP", "XBN", "BOLT", "BIGBOLT", "SW_SBONE", "SW_SEAL"};

// Alien flags that keep an Alien still (and undrawn) in the scenes of mode
// 61 and above.
constexpr u32 kStillFlags = 0x1000u | 0x200000u;

// Frames in a row that have shown the plain view origin.
i32 plain_origins = 0;

bool type_named(const Alien& a, std::span<const char* const> names) {
  if (!a.type) return false;
  for (const char* n : names)
    if (name_equal(a.type->name, n)) return true;
  return false;
}

bool moves_in_scene(const Alien& a, i32 mode) {
  if (!a.alive) return false;
  if (mode < EVENT_VIEW_GUN) return type_named(a, kMovingTypes);
  return mode == EVENT_VIEW_POINT_A || !(alien_flags_word(a) & kStillFlags);
}

// The view origin of a shaking screen, held inside the display.
void shake_origin(HeroDamp& d) {
  d.view_prev_x = d.view_x;
  d.view_prev_y = d.view_y;
  if (d.shake <= 1.0f) {
    d.view_x = 20;
    d.view_y = 60;
    return;
  }
  const int r1 = game_rand(), r2 = game_rand();
  d.view_x = std::clamp(20 + to_int_trunc(f32(r1 - 16384) * d.shake * 0.0001f), 1, 39);
  d.view_y = std::clamp(60 + to_int_trunc(f32(r2 - 16384) * d.shake * 0.0001f), 1, 119);
}

void present(HeroDamp& d) {
  if (d.shake == 0.0f || !SniperView) d.shake_dx = d.shake_dy = 0.0f;
  if (d.shake == 0.0f) {
    svc.present_frame();
    return;
  }
  if (!SniperView) {
    svc.present_frame_at(d.view_x, d.view_y, d.view_prev_x, d.view_prev_y);
  } else {
    d.shake_dx = f32(d.view_x - 20);
    d.shake_dy = f32(d.view_y - 60);
    svc.present_frame();
  }
  plain_origins = d.view_x == 20 && d.view_y == 60 ? plain_origins + 1 : 0;
  d.shake = std::max(d.shake - main_clock.smoothed * 0.25f, 0.25f);
  if (plain_origins >= 3 && d.shake < 3.0f) d.shake = 0.0f;
}

// One eye's view: the backdrop, the arena with the scene's objects (in
// d3dgame through the device's scene) and the HUD.
void draw_pass(Arena* arena) {
  if (DrawFrameFlag && svc.draw_backdrop) svc.draw_backdrop();
  if (arena && svc.draw_arena_event) {
    traverse_scene_begin();
    svc.draw_arena_event(arena);
    traverse_scene_end();
  }
  if (svc.hud_draw) svc.hud_draw();
}

}  // namespace

EventViewServices event_view_services = game_services;

void event_view_services_reset() {
  event_view_services = game_services;
  plain_origins = 0;
}

void event_object_update(Alien* a) {
  if (a->resume) alien_run_commands(*a);
  if (!a->alive) return;
  if (a->path) alien_follow_path(*a);
  if (!a->alive) return;
  alien_motion(a);
  if (!a->alive) return;
  alien_gravity(a);
  if (!a->alive) return;
  alien_step(a);
  if (!a->alive) return;
  alien_animate(*a);
  if (!a->alive) return;
  for (int k = 0; k < 3; ++k) a->prev_pos[k] = a->pos[k];
}

void EventViewFrame() {
  HeroDamp& d = hero_damp;
  if (svc.out_of_time_check) svc.out_of_time_check();
  const i32 mode = d.EventViewMode;
  if (mode == EVENT_VIEW_FINALE) return;
  Arena* arena = d.current_arena;
  for (Alien* a = arena ? arena->alien_chain : nullptr; a;) {
    Alien* next = a->next;
    if (moves_in_scene(*a, mode)) event_object_update(a);
    a = next;
  }
  EventCamera();
  // A camera without roll lets the faces that ask for it take the
  // alternative span group.
  AltSpanGroupFlag.enable = camera_block.roll + camera_block.roll_offset == 0.0f ? 1 : 0;
  set_projector(0);
  if (arena) {
    if (svc.chunks_frame) svc.chunks_frame(arena);
    if (svc.fan_update) svc.fan_update(arena);
  }
  stereo_passes([arena] { draw_pass(arena); });
  if (svc.SndUpdate) svc.SndUpdate(camera_block.listener_matrix);
  if (d.shake != 0.0f) shake_origin(d);
  if (DrawFrameFlag) {
    if (d.flash_blast != d.flash_blast_sent || d.flash_red != d.flash_red_sent) {
      svc.palette_brighten(d.flash_blast, d.flash_red);
      d.flash_blast_sent = d.flash_blast;
      d.flash_red_sent = d.flash_red;
    }
    svc.palette_flush();
  }
  present(d);
  const i32 fall = 4 * main_clock.steps;
  d.flash_blast = std::max(d.flash_blast - fall, 0);
  if (d.state != 1002) d.flash_red = std::max(d.flash_red - fall, 0);
  d.frame_count += 1;
  svc.frame_clock_step();
}
