/*
 * Holds the hero's shared state, hero_play and hero_damp, which the movement, damage and gun code
 * read and write directly. Two resets restore their starting values, and a third only takes the
 * hero out of the sniper view, leaving health and position alone.
 */
#include <array>

#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/level_samples.h"
#include "level/hero/sniper.h"
#include "platform/display.h"
#include "platform/palette.h"
#include "platform/sound.h"
#include "render/palette_fx.h"

HeroPlay hero_play{};
HeroDamp hero_damp{};

const f32 hero_default_surface[4] = {0.0f, 0.0f, 1.0f, 0.0f};
const Face hero_default_floor{};

namespace {
constexpr f32 CAMERA_ZOOM = 2.4f;
constexpr f32 CAM_DIST = 8.0f;
constexpr f32 CAM_HEIGHT = 4.5f;
constexpr i32 SPRITE_DY = -101;
}  // namespace

void hero_damp_reset() {
  HeroDamp& d = hero_damp;
  // Assigning a fresh value drops everything first, so the non-zero defaults have to follow it.
  d = HeroDamp{};
  d.aliens_on = 1;
  d.physics_on = 1;
  d.collide_on = 1;
  d.shot_frames = 999;
  d.view_x = d.view_prev_x = 20;
  d.view_y = d.view_prev_y = 60;
  d.sprite_dy = SPRITE_DY;
  d.cam_dist = CAM_DIST;
  d.cam_height = CAM_HEIGHT;
}

void hero_play_reset() {
  hero_play = HeroPlay{};
  hero_play.burst_left = 3;
}

// Does nothing outside the sniper view, so hero_gravity can call it whenever a ride ends.
void hero_reset() {
  HeroDamp& d = hero_damp;
  if (!SniperView) return;
  SniperView = 0;
  display_clear();
  if (d.fade_in_pending) {
    std::array<u8, 768> palette{};
    palette_read(palette.data());
    fade_from_black(1, PaletteBytes(palette));
    d.fade_in_pending = 0;
  }
  if (d.current_arena) camera_block.pitch = d.current_arena->rest_pitch;
  camera_block.zoom = CAMERA_ZOOM;
  camera_follow.sniper_projector = 0;
  d.speed_fwd = d.speed_side = d.speed_turn = d.speed_pitch = 0.0f;
  SndSetMode1();
  SndStopSample(level_samples.zoom);
  SndStopSample(level_samples.breath);
  d.sniper_state = 0;
  d.cam_dist = CAM_DIST;
  d.cam_height = CAM_HEIGHT;
  d.sprite_dy = SPRITE_DY;
  d.look_pitch = 0.0f;
  // With the priority dropped, the next request can replace the standing state.
  d.state_prio = PRIO_NONE;
  d.state = DAMP_STILL;
}

void hero_init_stub() {}
