// The air-strike cut-scene: fade out, spawn the attack craft far above the
// level, play its animation in a frame loop of its own with the camera on
// two of its reference points, then free it, put the camera back and fade
// out again for the level to fade back in.
#include <array>
#include <cmath>

#include "alien/alien.h"
#include "alien/actors/alien_anim.h"
#include "alien/actors/alien_create.h"
#include "alien/script/alien_lookup.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_pose.h"
#include "alien/actors/alien_type.h"
#include "alien/actors/overlay_anims.h"
#include "d3d/backdrop_surfaces.h"
#include "level/events/airstrike.h"
#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "level/traverse/stereo_passes.h"
#include "level/traverse/traverse.h"
#include "level/traverse/traverse_d3d.h"
#include "platform/display.h"
#include "platform/sound.h"
#include "render/backdrop.h"
#include "render/material.h"
#include "render/model.h"
#include "render/palette_fx.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "shell/screens/abort_pause.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/input/pointer.h"
#include "shell/program.h"
#include "shell/run/screenshot.h"
#include "shell/shell_state.h"
#include "shell/vec_maths.h"

namespace {

const AirstrikeServices game_services = {
    .pump_messages = pump_messages,
    .mouse_update = mouse_update,
    .display_clear = display_clear,
    .SndPauseEffects = SndPauseEffects,
    .SndResumeAll = SndResumeAll,
    .pause_overlay = pause_overlay,
    .pause_overlay_end = pause_overlay_end,
    .screenshot = screenshot,
    .present_frame = present_frame,
    .present_fullscreen = present_fullscreen,
    .frame_clock_step = frame_clock_step,
};

AirstrikeServices& svc = airstrike_services;

constexpr int FADE_STEPS = 8;
constexpr f32 CRAFT_AT[3] = {5000.0f, 5000.0f, 10000.0f};
constexpr f32 CRAFT_ANIM_SPEED = 30.0f;
constexpr f32 CRAFT_TURN = 45.0f;  // degrees a second
constexpr f32 VIEW_ZOOM = 0.35265395f;
constexpr f32 VIEW_SECOND_ZOOM = 1.2f;
constexpr i32 VIEW_W = 600, VIEW_H = 360;
// The cockpit parts that the craft of a late-level strike does not show.
constexpr const char* COCKPIT_PARTS[] = {"AWING", "CANOPY", "LEVER", "LEVER01", "LEVER02", "LEVER03", "OBJECT"};

f32 dot3(const f32 a[3], const f32 b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross3(const f32 a[3], const f32 b[3], f32 out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// The axis scaled to length 1; left as it is when it has none.
void normalise(f32 v[3]) {
  const f32 length = std::sqrt(dot3(v, v));
  if (length > 0.0f)
    for (int k = 0; k < 3; ++k) v[k] /= length;
}

void camera_row(f32 m[12], int i, const f32 axis[3], f32 factor, const f32 eye[3]) {
  for (int k = 0; k < 3; ++k) m[4 * i + k] = factor * axis[k];
  m[4 * i + 3] = -factor * dot3(axis, eye);
}

std::array<u8, 768> palette_now() {
  std::array<u8, 768> palette{};
  palette_services.read(palette.data());
  return palette;
}

// The screen goes black unless it is black already.
void black_out() {
  if (hero_damp.fade_in_pending) return;
  fade_current_to_black(FADE_STEPS);
  hero_damp.fade_in_pending = 1;
}


// The craft's animation: the overlay's for the scripted strike, the level
// bank's for the weapon's.
OverlayAnim craft_animation(i32 kind) {
  if (kind == AIRSTRIKE_EVENT) return overlay_anim_of("X_STRIKD");
  return {traverse.sprites.x_strikb, nullptr};
}

Alien* craft_spawn(i32 kind) {
  const i32 t = enemy_type_find(kind == AIRSTRIKE_EVENT ? "X_STRIKD" : "X_STRIKB");
  if (t <= 0) return nullptr;
  Alien* craft = enemy_spawn(hero_damp.current_arena, CRAFT_AT[0], CRAFT_AT[1], CRAFT_AT[2], 1, t, nullptr, 0);
  if (!craft || !craft->type) return craft;
  const OverlayAnim anim = craft_animation(kind);
  // An animation that cannot be read would never end: the craft then has
  // none, and the sequence shows nothing.
  const bool playable = alien_anim_playable(anim.anim);
  craft->anim = playable ? anim.anim : nullptr;
  craft->anim_name = playable ? anim.name : nullptr;
  // Not a target for the scope while it is posed in the cut-scene.
  craft->flags[0] = u8((craft->flags[0] | AF0_NOT_TARGET) & ~AF0_ANIM_LOOP);
  craft->anim_frame = -1;
  craft->anim_pos = -1.0f;
  craft->anim_stop = -1;
  craft->anim_speed = CRAFT_ANIM_SPEED;
  return craft;
}

void cockpit_hide(Alien& craft) {
  for (const char* name : COCKPIT_PARTS) {
    const i32 i = alien_part_index(&craft, name);
    if (i >= 0 && i < 32) craft.part_hidden |= 1u << i;
  }
}

bool craft_flying(const Alien& craft) { return craft.alive && craft.anim && craft.anim_stop != ANIM_PLAYED_OUT; }

// Pause and Esc: true when Esc asks to leave the sequence.
bool keys_leave() {
  const bool pause_key = key_flags.pause_hit || key_flags.p_hit;
  if (shell.pause_enabled && shell.MenuState != 6) {
    if (shell.paused) {
      if (pause_key || key_flags.esc_hit) {
        key_flags.esc_hit = 0;
        shell.paused = 0;
        svc.pause_overlay_end();
      }
      return false;
    }
    if (pause_key) {
      shell.paused = 1;
      return false;
    }
  }
  return !shell.paused && key_flags.esc_hit;
}

void craft_draw(Alien& craft) {
  // d3dgame blits the sky from its backdrop surfaces where swgame draws it.
  const i32 size[2] = {VIEW_W, VIEW_H};
  if (is_d3dgame()) backdrop_blit(nullptr, size);
  else draw_backdrop(nullptr, size);
  alien_pose(craft);
  AlienType& t = *craft.type;
  if (!t.parts) return;
  traverse_scene_begin();
  const DrawMaterialTable saved{materials.current_table, materials.current_count};
  materials.current_table = t.materials;
  materials.current_count = t.material_count;
  draw_model_sorted(t.parts, t.part_count, matrix_of(craft.view_matrix), craft.part_hidden);
  materials.current_table = saved.table;
  materials.current_count = saved.count;
  traverse_scene_end();
}

// One frame of the flight: turn, animate, ride, draw, present.
void flight_frame(Alien& craft, i32 running_frame) {
  if (running_frame == 2) fade_in_from_black(FADE_STEPS);
  craft.heading += CRAFT_TURN * main_clock.frame_time;
  alien_animate(craft);
  const Matrix34 m = matrix_of(craft.matrix);
  f32 eye[3], target[3];
  transform_point34(m, craft.type->ref_points[0], eye);
  transform_point34(m, craft.type->ref_points[1], target);
  airstrike_camera_set(eye, target);
  CameraBlock& c = camera_block;
  c.backdrop_heading = craft.heading;
  f32 s, co;
  sin_cos(1.75f * craft.heading, s, co);
  f32 swing, unused;
  sin_cos(5.0f * s, swing, unused);
  c.view_pitch_sine = swing;
  if (stereo.view) view_eye_spacing(0);
  stereo_passes([&craft] { craft_draw(craft); });
  svc.present_frame();
  svc.frame_clock_step();
}

}  // namespace

void fade_in_from_black(int steps) {
  const std::array<u8, 768> palette = palette_now();
  fade_from_black(steps, palette);
  // d3dgame's colours are a lookup table that does not fade: the palette is
  // sent again instead.
  if (is_d3dgame()) palette_services.set(0, 256, palette.data());
  hero_damp.fade_in_pending = 0;
}

AirstrikeServices airstrike_services = game_services;
i32 airstrike_running = 0;

void airstrike_services_reset() { airstrike_services = game_services; }

void airstrike_camera_set(const f32 eye[3], const f32 target[3]) {
  CameraBlock& c = camera_block;
  c.zoom = VIEW_ZOOM;
  c.second_zoom = VIEW_SECOND_ZOOM;
  c.viewport_width = VIEW_W;
  c.viewport_height = VIEW_H;
  c.viewport_origin_x = c.viewport_origin_y = 0;
  c.viewport_centre_x = VIEW_W / 2;
  c.viewport_centre_y = VIEW_H / 2;
  camera_projection_factors(1.0f);
  f32 forward[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  normalise(forward);
  const f32 below[3] = {0.0f, 0.0f, -1.0f};
  f32 right[3], down[3];
  cross3(below, forward, right);
  normalise(right);
  cross3(forward, right, down);
  for (int k = 0; k < 3; ++k) {
    c.position[k] = eye[k];
    c.forward[k] = forward[k];
    c.up[k] = -down[k];
  }
  camera_row(c.camera_matrix, 0, right, c.projection_factor[0], eye);
  camera_row(c.camera_matrix, 1, down, c.projection_factor[1], eye);
  camera_row(c.camera_matrix, 2, forward, c.projection_factor[2], eye);
  camera_row(c.listener_matrix, 0, right, 1.0f, eye);
  camera_row(c.listener_matrix, 1, down, 1.0f, eye);
  camera_row(c.listener_matrix, 2, forward, 1.0f, eye);
}

void airstrike_run(i32 kind) {
  // 1. Out of the level's view.
  black_out();
  svc.display_clear();
  svc.SndPauseEffects();
  set_projector(0);
  const CameraBlock saved = camera_block;

  // 2. The craft.
  Alien* craft = craft_spawn(kind);
  if (craft && craft->type) {
    // 3. A strike on a late level, once only, shows the craft without its
    // cockpit.
    if (kind == AIRSTRIKE_WEAPON && hero_play.strike_used) cockpit_hide(*craft);

    // 4. The flight, until its animation has played out.
    airstrike_running = 1;
    i32 running = 0;
    while (craft_flying(*craft)) {
      svc.pump_messages();
      svc.mouse_update();
      shell.total_ticks += u32(main_clock.steps);
      shell.frame_count += 1;
      if (keys_leave()) break;
      if (shell.GameMode != MODE_FRONT_END && shell.pause_enabled && shell.debug_keys_l && key_flags.f_hit)
        svc.screenshot();
      if (shell.paused) {
        svc.pause_overlay();
        continue;
      }
      flight_frame(*craft, ++running);
    }
    airstrike_running = 0;
    // 5. Back to the level.
    alien_free(craft);
    camera_block = saved;
    set_projector(0);
    black_out();
  } else if (craft) {
    // A craft whose type could not be had holds nothing to show.
    alien_free(craft);
  }
  if (kind == AIRSTRIKE_WEAPON) {
    // The scope comes back by its own fade. d3dgame's full-screen picture
    // takes its colours as it is written and would stay as black as the
    // faded lookup: the palette is sent again before it.
    if (is_d3dgame()) palette_services.set(0, 256, palette_now().data());
    if (SniperFrameBuffer) svc.present_fullscreen(SniperFrameBuffer);
    hero_damp.sniper_state = SNIPER_FADING_IN;
  }
  svc.SndResumeAll();
}
