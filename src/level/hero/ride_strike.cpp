// The strike craft: the craft flies its own course while the hero aims a
// cross-hair over the ground below, drops bombs where it points, and takes
// the craft's damage himself.
#include <algorithm>
#include <bit>
#include <cmath>

#include "alien/alien.h"
#include "alien/actors/alien_create.h"
#include "alien/actors/alien_death.h"
#include "alien/script/alien_lookup.h"
#include "alien/actors/alien_pose.h"
#include "alien/special/special_behaviours.h"
#include "level/effects/blast.h"
#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/hero/hero_walk.h"
#include "level/hero/ride.h"
#include "level/traverse/traverse.h"
#include "platform/sound.h"
#include "shell/files/config_record.h"
#include "shell/input/controls.h"
#include "shell/run/frame_clock.h"
#include "shell/input/pointer.h"
#include "shell/shell_state.h"

RideState ride_state{};

namespace {

constexpr f32 STRIKE_VIEW_START = 50.0f;
constexpr f32 STRIKE_VIEW_FALL = 25.0f;  // per second
constexpr u32 CRAFT_RUN_OVER = 0x10;
constexpr u32 CRAFT_NO_CONTROL = 0x4000000;
constexpr f32 AIM_DECAY = 0.6666667f;
constexpr f32 MOUSE_SCALE = 1.0f / 3.0f;
constexpr f32 CROSS_MIN_X = 128.0f, CROSS_MAX_X = 472.0f;
constexpr f32 CROSS_MIN_Y = 64.0f, CROSS_MAX_Y = 296.0f;
constexpr f32 VIEW_CENTRE_X = 300.0f, VIEW_CENTRE_Y = 180.0f;
constexpr f32 VIEW_DEPTH = -600.0f;
constexpr i32 SHOT_IDLE = 999;
constexpr i32 STRIKE_BOMBS = 10;
constexpr f32 BOMB_RANGE = 1000.0f;
constexpr f32 BOMB_DROP = 5.0f;
constexpr f32 BOMB_FALL_DEFAULT = 2.5f;
constexpr u32 BOMB_FLAGS = 0x818a6;
// The trace passes over what is no target (the craft itself) and the bombs
// already falling.
constexpr u32 BOMB_TRACE_EXCLUDE = 0x30;
constexpr i32 BOMB_LIFE = 900;
constexpr u32 SOUND_AT_POINT = 0x10006;
constexpr i32 SOUND_VOLUME = 32767;
constexpr f32 SOUND_REACH = 200.0f;
constexpr i32 CRAFT_HEALTH = 10000;

// The seconds a bomb dropped at `drop` takes to fall to `ground` under
// `gravity`; the default when it would not fall (the ground above the drop
// point, no gravity).
f32 fall_time(const f32 drop[3], const f32 ground[3], f32 gravity, bool hit) {
  if (!hit || !(gravity > 0.0f)) return BOMB_FALL_DEFAULT;
  const f32 square = 2.0f * (drop[2] - ground[2]) / gravity;
  if (!(square > 0.0f) || !std::isfinite(square)) return BOMB_FALL_DEFAULT;
  return std::sqrt(square);
}

// A bomb aimed through the cross-hair, dropped below the craft.
void drop_bomb(const Alien& craft) {
  const HeroDamp& d = hero_damp;
  const CameraBlock& c = camera_block;
  const f32 sx = d.speed_fwd - VIEW_CENTRE_X, sy = d.speed_side - VIEW_CENTRE_Y;
  const f32 depth = VIEW_DEPTH / (c.zoom != 0.0f ? c.zoom : CAMERA_START_ZOOM);
  // The view's side and down axes, and its back axis (the view looks down
  // the negative depth).
  const f32* side = &c.listener_matrix[0];
  const f32* down = &c.listener_matrix[4];
  const f32* forward = &c.listener_matrix[8];
  f32 ray[3];
  for (int k = 0; k < 3; ++k) ray[k] = sx * side[k] + sy * down[k] - depth * forward[k];
  const f32 from[3] = {d.pos.x, d.pos.y, d.pos.z};
  f32 ground[3];
  const bool hit = ray_trace(from, ray, BOMB_RANGE, ground, nullptr, nullptr, TRACE_ALIENS | TRACE_WALLS | TRACE_NORMALISE,
                             BOMB_TRACE_EXCLUDE, 0) != 0;
  const f32 drop[3] = {from[0], from[1], from[2] - BOMB_DROP};
  const f32 t = fall_time(drop, ground, craft.gravity, hit);

  const i32 type = enemy_type_find("XBN_BOMB");
  if (type < 0) return;
  Alien* bomb = enemy_spawn(d.current_arena, drop[0], drop[1], drop[2], ALIEN_NO_ID, type, nullptr, 0);
  if (!bomb) return;
  alien_set_flags_word(*bomb, alien_flags_word(*bomb) | BOMB_FLAGS);
  bomb->behaviour.bones.special_kind = BONES_SHELL;
  bomb->behaviour.bones.special_count = BOMB_LIFE;
  bomb->drag = 0.0f;
  bomb->scale = 1.0f;
  bomb->vel[0] = (ground[0] - drop[0]) / t;
  bomb->vel[1] = (ground[1] - drop[1]) / t;
  bomb->heading = d.heading;
  alien_pose(*bomb);
  if (SndSample* fall = SndFind("DROP"))
    SndPlayAt(nullptr, fall, SOUND_AT_POINT, bomb->pos, nullptr, nullptr, SOUND_VOLUME, 1.0f,
              std::bit_cast<i32>(SOUND_REACH));
}

// The cross-hair follows the aim axes, or the mouse when neither is used.
void aim() {
  HeroDamp& d = hero_damp;
  const ControlRecord& c = control_record;
  const f32 factor = main_clock.smoothed;
  const bool turn = c.steer_d != 0.0f, pitch = c.pitch_c != 0.0f;
  if (turn) speed_accel(&d.speed_turn, c.steer_d, c.steer_e);
  if (pitch) speed_accel(&d.speed_pitch, c.pitch_c, c.pitch_d);
  if (!turn && !pitch && config.MouseOn) {
    d.speed_turn = d.speed_pitch = 0.0f;
    d.speed_fwd += f32(pointer_state.dx) * MOUSE_SCALE;
    d.speed_side += f32(pointer_state.dy) * MOUSE_SCALE;
  }
  if (!turn) speed_decay(&d.speed_turn, AIM_DECAY);
  if (!pitch) speed_decay(&d.speed_pitch, AIM_DECAY);
  d.speed_fwd = std::clamp(d.speed_fwd + d.speed_turn * factor, CROSS_MIN_X, CROSS_MAX_X);
  d.speed_side = std::clamp(d.speed_side + d.speed_pitch * factor, CROSS_MIN_Y, CROSS_MAX_Y);
}

// One bomb for each press of the fire key.
void bombs(const Alien& craft) {
  HeroDamp& d = hero_damp;
  if (!control_record.fire) {
    d.shot_frames = SHOT_IDLE;
    return;
  }
  if (d.shot_frames == SHOT_IDLE && d.strike_count > 0) {
    --d.strike_count;
    drop_bomb(craft);
  }
  d.shot_frames -= main_clock.steps;
}

// A bomb comes back every second until the craft is full again.
void reload() {
  HeroDamp& d = hero_damp;
  if (d.strike_count >= STRIKE_BOMBS) {
    d.strike_scale = 1.0f;
    return;
  }
  d.strike_scale -= main_clock.frame_time;
  if (d.strike_scale <= 0.0f) {
    ++d.strike_count;
    d.strike_scale = 1.0f;
  }
}

// The craft's hits go to the hero; it falls with him.
void craft_damage(Alien& craft) {
  const bool dead = hero_play.health <= 0 && !shell.nodie;
  // A craft already brought down with its pilot passes on nothing more.
  if (dead && craft.health == 0) return;
  if (craft.health != CRAFT_HEALTH) {
    const i32 amount = CRAFT_HEALTH - craft.health;
    if (amount > 0) hero_damage_raw(amount, nullptr);
    craft.health = CRAFT_HEALTH;
  }
  if (hero_play.health <= 0 && !shell.nodie) {
    craft.health = 0;
    alien_kill_facing_hero(&craft);
  }
}

}  // namespace

void ride_strike_start(const Alien& craft) {
  ride_state.strike_craft = &craft;
  ride_state.strike_view_distance = STRIKE_VIEW_START;
  ride_state.strike_frame = i32(hero_damp.frame_count);
}

void hero_ride_strike() {
  HeroDamp& d = hero_damp;
  Alien& craft = *d.control_alien;
  // A craft not flown in the level frame before starts a new run (a ride
  // restored from a saved game).
  const i32 frame = i32(hero_damp.frame_count);
  if (ride_state.strike_craft != &craft || u32(frame - ride_state.strike_frame) > 1) ride_strike_start(craft);
  ride_state.strike_frame = frame;
  d.heading = craft.heading;
  d.pos = {craft.pos[0], craft.pos[1], craft.pos[2]};
  f32& view = ride_state.strike_view_distance;
  view -= STRIKE_VIEW_FALL * main_clock.frame_time;
  if (view < 0.0f) {
    view = 0.0f;
    alien_set_flags_word(craft, alien_flags_word(craft) | CRAFT_RUN_OVER);
  }

  const bool controlled = !(alien_flags_word(craft) & CRAFT_NO_CONTROL);
  if (controlled) aim();
  bombs(craft);
  reload();
  if (!controlled) {
    d.look_pitch = 0.0f;
    d.speed_pitch = 0.0f;
  }
  craft_damage(craft);
}
