// The developer keys of level play: fly mode, the alien switch, moving the
// hero up and down, the backdrop mode, the camera's zoom, height and tilt,
// the hero sprite's offset, the wire boxes, two drawing switches and the
// arena statistics. Each key works only while the developer group that
// holds it is on (a switch letter on the command line or a typed code);
// the keys that move the hero or his sprite also need pausing to be
// enabled, so that a build without pausing has no way to cheat with them.
//
// The keys are the ones of the development key set that play leaves free
// (F4 belongs to the scripts, F11 and F12 to the main loop):
//
//   group M (movement)    F5 fly mode*, Shift F5 aliens on/off,
//                         PgUp / PgDn up / down*
//   group V (view)        F6 backdrop mode, Home / End zoom in / out (on the
//                         strike craft its view distance instead),
//                         Insert / Delete arena camera height, with Shift the tilt,
//                         ' / = sprite up / down*
//   group D (debug)       F9 wire boxes, Shift F9 arena statistics,
//                         \ object sort, Shift \ part split
//
// (* also needs pausing enabled.) Toggles act on the frame the key goes
// down; the moves act every frame the key is held.
#include <algorithm>

#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/hero/hero_control.h"
#include "level/hero/ride.h"
#include "level/traverse/traverse.h"
#include "render/backdrop.h"
#include "render/scene_walk.h"
#include "shell/run/error_log.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/memory/mem_pool.h"
#include "shell/shell_state.h"

namespace {

constexpr f32 FLY_SPEED = 66.66667f;  // units a second up or down
constexpr f32 ZOOM_STEP = 1.05f;
constexpr f32 ZOOM_STEP_BACK = 0.952381f;  // 1 / 1.05
constexpr f32 CAMERA_HEIGHT_STEP = 4.0f * 0.2f;
constexpr f32 CAMERA_HEIGHT_LIMIT = 30.0f;
constexpr f32 TILT_STEP = 0.1111111f;
constexpr f32 TILT_LIMIT = 25.0f;
constexpr f32 STRIKE_VIEW_NEAR = 20.0f;
constexpr f32 STRIKE_VIEW_FAR = 200.0f;

// The strike craft is the hero's ride when it was flown this frame or the
// one before (the keys are read before the ride runs).
bool strike_craft_ridden() {
  const Alien* craft = hero_damp.control_alien;
  return craft && ride_state.strike_craft == craft && hero_damp.frame_count - u32(ride_state.strike_frame) <= 1;
}

// The backdrop mode cycles picture, fill, nothing.
i32 next_backdrop_mode(i32 mode) {
  switch (mode) {
    case 0: return 1;
    case 1: return -1;
    default: return 0;
  }
}

void fly_toggle() {
  HeroDamp& d = hero_damp;
  d.physics_on = !d.physics_on;
  d.collide_on = d.physics_on;
  if (d.physics_on) return;
  // Into fly mode: the hero stands, whatever he was doing.
  d.state = DAMP_STILL;
  hero_request.req_state = DAMP_STILL;
  d.anim_state = 0;
  d.state_prio = 0;
  d.vz = 0.0f;
  d.hang = 0;
  d.chute_open = 0;
  d.air_value = 0.0f;
  d.jump_flag = 0;
}

void movement_keys(bool pausing) {
  HeroDamp& d = hero_damp;
  const KeyFlags& k = key_flags;
  if (k.f5_hit && !k.shift_down && pausing) fly_toggle();
  if (k.f5_hit && k.shift_down) d.aliens_on = !d.aliens_on;
  if (pausing && (k.pgup_down || k.pgdn_down)) {
    const f32 step = FLY_SPEED * main_clock.frame_time;
    if (k.pgup_down) d.pos.z += step;
    if (k.pgdn_down) d.pos.z -= step;
    d.vz = 0.0f;
  }
}

void view_keys(bool pausing) {
  const KeyFlags& k = key_flags;
  CameraBlock& c = camera_block;
  const f32 factor = main_clock.smoothed;
  if (k.f6_hit) BackdropMode = next_backdrop_mode(BackdropMode);
  if (strike_craft_ridden()) {
    f32& view = ride_state.strike_view_distance;
    if (k.home_down) view = std::max(view - factor, STRIKE_VIEW_NEAR);
    if (k.end_down) view = std::min(view + factor, STRIKE_VIEW_FAR);
  } else {
    if (k.home_down) c.zoom *= ZOOM_STEP;
    if (k.end_down) c.zoom *= ZOOM_STEP_BACK;
  }
  if (k.insert_down || k.delete_down) {
    const f32 sign = k.insert_down ? 1.0f : -1.0f;
    if (k.shift_down) {
      c.roll_offset = std::clamp(c.roll_offset + sign * TILT_STEP * factor, -TILT_LIMIT, TILT_LIMIT);
    } else if (Arena* a = hero_damp.current_arena) {
      a->rest_pitch =
          std::clamp(a->rest_pitch + sign * CAMERA_HEIGHT_STEP * factor, -CAMERA_HEIGHT_LIMIT, CAMERA_HEIGHT_LIMIT);
      c.pitch = a->rest_pitch;
    }
  }
  if (pausing && k.quote_hit) hero_damp.sprite_dy -= 1;
  if (pausing && k.equals_hit) hero_damp.sprite_dy += 1;
}

void debug_keys() {
  const KeyFlags& k = key_flags;
  if (k.f9_hit && !k.shift_down) {
    hero_damp.show_boxes = !hero_damp.show_boxes;
    shell.debug_boxes = !shell.debug_boxes;
  }
  if (k.f9_hit && k.shift_down) {
    const Arena* a = hero_damp.current_arena;
    error_logf("Stats arena %s", a ? a->name : "");
    pool_stats();
  }
  if (k.backslash_hit && !k.shift_down) ObjectSortFlag = !ObjectSortFlag;
  if (k.backslash_hit && k.shift_down) PartSplitFlag = !PartSplitFlag;
}

}  // namespace

void hero_debug_keys() {
  const bool pausing = shell.pause_enabled != 0;
  if (shell.debug_keys_m) movement_keys(pausing);
  if (shell.debug_keys_v) view_keys(pausing);
  if (shell.debug_keys_d) debug_keys();
}
