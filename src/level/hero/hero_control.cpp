/*
 * Runs the hero for one frame. hero_control picks one mode (level-end motion, ride, sniper view,
 * states without walking, or walking), then does the steps shared by the modes. While it runs, a
 * wanted state and its priority wait in hero_request; hero_apply_request takes them over near the
 * end, and only when they outrank the state in hero_damp. Moves made through hero_move sweep the
 * hero's box against the arena, its neighbour and the aliens. The order counts: the request is
 * cleared before the mode runs, and the lift and the level end act after it is applied.
 */
#include "level/hero/hero_control.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "alien/alien.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/traverse/collision.h"
#include "level/hero/damp_anim.h"
#include "level/events/end_level.h"
#include "level/effects/fan.h"
#include "level/hero/hero_slide.h"
#include "level/hero/hero_vertical.h"
#include "level/hero/hero_walk.h"
#include "level/hero/inventory.h"
#include "level/level_samples.h"
#include "level/hero/ride.h"
#include "level/hero/sniper.h"
#include "level/traverse/traverse.h"
#include "platform/display.h"
#include "platform/force_feedback.h"
#include "platform/palette.h"
#include "platform/sound.h"
#include "render/face_groups.h"
#include "render/palette_fx.h"
#include "shell/input/controls.h"
#include "shell/files/data_paths.h"
#include "shell/saves/demo.h"
#include "shell/run/error_log.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/menus/front_end.h"
#include "shell/input/keyboard.h"
#include "shell/random.h"
#include "shell/saves/save_game.h"
#include "shell/shell_state.h"

HeroRequest hero_request{};

namespace {

constexpr u32 ALIEN_CONTROLLABLE = 0x2000000;
constexpr u32 ALIEN_IN_RIDE = 0x80000;
constexpr u32 ALIEN_CARRIES_HERO = 0x800000;
constexpr u32 ALIEN_NO_HERO_HIT = 0x800;
constexpr u32 ALIEN_PLATFORM = 0x100;
constexpr u32 ALIEN_NOT_TARGET = 0x10;

constexpr f32 MOVE_SLIDE = 0.75f;
constexpr f32 BOARD_THROW = 30.0f * 1.1f;
constexpr f32 BOARD_GRAVITY = 64.0f;
constexpr f32 XD_JUMP_SPEED = 40.0f;
constexpr f32 XD_JUMP_FORWARD = 0.6666667f;
constexpr i32 DEATH_TIME = 240;
constexpr i32 DEATH_FAST_BELOW = 210;
constexpr i32 DEATH_FAST_EXTRA = 30;
constexpr i32 IDLE_CHANCE = 5;
constexpr f32 KNOCK_DOWN = 5.0f;
constexpr f32 KNOCK_FALL = 2.0f;
constexpr f32 KNOCK_PROBE = 13.0f;
constexpr f32 KNOCK_FALL_SPEED = -64.0f;
constexpr f32 SAFE_TIME = 3.0f;
constexpr f32 PUSH_DECAY = 0.1f;
constexpr f32 SWING_RETURN = 0.35f, SWING_STEP_MIN = 0.05f, SWING_STEP_MAX = 2.5f;
constexpr i32 RED_FLASH_RISE = 100;
constexpr i32 RED_FLASH_END = 255;
constexpr i32 DEATH_FADE_STEPS = 60;
constexpr u32 MOVE_HIT_KIND = 8;
constexpr f32 STRIKE_SPEED_FWD = 300.0f, STRIKE_SPEED_SIDE = 180.0f;
constexpr i32 STRIKE_BOMBS = 10;

// Overwrites the pending request without comparing priorities, so the last call in a frame wins. A
// request of priority 0 can never be applied and so cancels what was pending.
void request(i32 state, i32 prio) {
  hero_request.req_state = state;
  hero_request.req_prio = prio;
}

void speeds_zero() {
  HeroDamp& d = hero_damp;
  d.speed_fwd = d.speed_side = d.speed_turn = d.speed_pitch = 0.0f;
}

void flag_set(Alien& a, u32 bits, bool on) {
  const u32 word = alien_flags_word(a);
  alien_set_flags_word(a, on ? word | bits : word & ~bits);
}

// With shell.nodie set, health at or below 0 does not count as death, so neither the death timer
// nor the dying state starts.
bool hero_dead() { return hero_play.health <= 0 && !shell.nodie; }

// The name may fill its array without a terminator, so the scan is bounded by the array size. The
// view points into the type and lives only as long as it does. An alien without a type gives an
// empty view, which matches no ride in mount.
std::string_view type_name(const Alien& a) {
  if (!a.type) return {};
  const char* n = a.type->name;
  size_t len = 0;
  while (len < sizeof a.type->name && n[len]) ++len;
  return {n, len};
}

// The sounds a ride plays while it is ridden, stopped as he gets off.
void ride_sounds_stop(u32 mode) {
  switch (control_mode_of(mode)) {
    case CONTROL_MODE_BOARD:
      SndStopSample(SndFind("SKI"));
      SndStopSample(SndFind("SKILAND"));
      SndStopSample(SndFind("SKITURN"));
      break;
    case CONTROL_MODE_XD:
      SndStopSample(level_samples.dummy);
      break;
    default:
      break;
  }
}

// The ridden alien was let go by its script: the hero gets off.
void dismount(Alien& a) {
  ride_sounds_stop(hero_damp.control_mode);
  HeroDamp& d = hero_damp;
  switch (control_mode_of(d.control_mode)) {
    case CONTROL_MODE_BOARD: {
      d.state = DAMP_STILL;
      // Priority 0 lets idle_request choose standing or the fidget later in this same frame.
      d.state_prio = 0;
      f32 sine, cosine;
      sin_cos(d.heading, sine, cosine);
      // Turns the hero's forward and sideways speeds into world velocity, so the board flies on as
      // he was moving. At heading 0, speed_fwd 1.0 gives 33 along x, and speed_side 1.0 gives -33
      // along y.
      a.vel[0] = (d.speed_fwd * cosine + d.speed_side * sine) * BOARD_THROW;
      a.vel[1] = (d.speed_fwd * sine - d.speed_side * cosine) * BOARD_THROW;
      a.vel[2] = d.vz;
      a.drag = 0.0f;
      a.gravity = BOARD_GRAVITY;
      a.pos[0] = d.pos.x, a.pos[1] = d.pos.y, a.pos[2] = d.pos.z;
      d.air_value = 1.0f;
      break;
    }
    case CONTROL_MODE_STRIKE:
      flag_set(a, ALIEN_NOT_TARGET, false);
      damp_anim.hero_hidden = 0;
      speeds_zero();
      break;
    case CONTROL_MODE_XD:
      // He leaves this ride in a running jump with a fixed upward speed and no boost frames left.
      // PRIO_AIR keeps a standing or running request from replacing the jump.
      d.state = DAMP_RUN_JUMP;
      d.state_prio = PRIO_AIR;
      d.jump_flag = 1;
      d.jump_b = 0;
      d.vz = XD_JUMP_SPEED;
      d.jump_c = 1;
      d.jump_latch = 1;
      d.speed_fwd = XD_JUMP_FORWARD;
      break;
    default:
      break;
  }
  d.control_alien = nullptr;
}

void ride_frame() {
  HeroDamp& d = hero_damp;
  Alien& a = *d.control_alien;
  // Losing this bit is the signal to get off. It is tested before the ride routine runs, so the
  // frame of the dismount has no ride movement.
  if (!(alien_flags_word(a) & ALIEN_CONTROLLABLE)) {
    dismount(a);
    return;
  }
  switch (control_mode_of(d.control_mode)) {
    case CONTROL_MODE_XD: hero_ride_xd(); break;
    case CONTROL_MODE_BOARD: hero_ride_board(); break;
    case CONTROL_MODE_STRIKE: hero_ride_strike(); break;
    default:
      error_log("Unrecognised controlalien");
      // Without the bit, walk_frame will not offer this alien for mounting again.
      flag_set(a, ALIEN_CONTROLLABLE, false);
      d.control_alien = nullptr;
      return;
  }
  item_select_keys();
}

// The states of 800 and above: no walking; a knock-back push carries the
// fallen hero.
void still_frame() {
  HeroDamp& d = hero_damp;
  speeds_zero();
  if (d.state == DAMP_KNOCKED && (d.push_x != 0.0f || d.push_y != 0.0f)) {
    // The push is handed on as a copy, so the stored push_x and push_y shrink only through
    // speed_decay.
    f32 push[3] = {d.push_x, d.push_y, 0.0f};
    if (d.floor_face && d.current_arena) fan_push_on_face(d.current_arena, push, d.floor_face);
    hero_move(push[0], push[1], 0.0f, MOVE_SLIDE);
    speed_decay(&d.push_x, PUSH_DECAY);
    speed_decay(&d.push_y, PUSH_DECAY);
  }
  hero_slide();
  hero_vertical(nullptr);
  hero_look();
  item_select_keys();
}

// The hero steps onto a control alien: its type decides the ride.
void mount(Alien& a) {
  HeroDamp& d = hero_damp;
  const std::string_view name = type_name(a);
  if (name == "XD" || name == "XD2") {
    // This ride can be mounted only from the ground. In the air nothing changes, and the alien
    // stays on offer for later frames.
    if (d.air_value != 0.0f) return;
    d.control_alien = &a;
    d.control_mode = CONTROL_WORD_XD;
    flag_set(a, ALIEN_IN_RIDE, true);
    d.ride_heading = a.heading;
    d.pos = {a.pos[0], a.pos[1], a.pos[2]};
  } else if (name == "XSNOWB") {
    d.control_alien = &a;
    d.control_mode = CONTROL_WORD_BOARD;
    flag_set(a, ALIEN_NO_HERO_HIT | ALIEN_IN_RIDE, true);
    // The lift has to be let go here: keep_on_lift at the end of this frame would otherwise pull
    // the hero back to its position.
    if (d.riding) {
      hero_reset();
      d.riding = 0;
    }
    flag_set(a, ALIEN_PLATFORM | ALIEN_CARRIES_HERO, false);
    d.ride_heading = a.heading;
  } else if (name == "X_STRIKE" || name == "XE") {
    d.control_alien = &a;
    d.control_mode = CONTROL_WORD_STRIKE;
    d.heading = a.heading;
    d.pos = {a.pos[0], a.pos[1], a.pos[2]};
    damp_anim.hero_hidden = 1;
    d.show_boxes = 0;
    shell.debug_boxes = 0;
    ride_strike_start(a);
    request(0, 0);
    speeds_zero();
    d.speed_fwd = STRIKE_SPEED_FWD;
    d.speed_side = STRIKE_SPEED_SIDE;
    d.strike_count = STRIKE_BOMBS;
    d.strike_scale = 1.0f;
    // Returns before the shared speeds_zero below, which would wipe the start speeds just set.
    return;
  } else {
    // A type of no ride: it is not mounted, and not offered again.
    error_log("Unrecognised controlalien");
    flag_set(a, ALIEN_CONTROLLABLE, false);
    return;
  }
  // Drops a state asked for earlier this frame. With control_alien set, idle_request can then only
  // ask for standing, not the fidget.
  request(0, 0);
  speeds_zero();
}

void walk_frame() {
  HeroDamp& d = hero_damp;
  hero_walk();
  item_select_keys();
  // A lift that carries the hero takes the place of the alien found by this frame's moves, so it
  // is the one tested for mounting.
  if (d.riding && d.ride_alien) d.under_alien = d.ride_alien;
  Alien* a = d.under_alien;
  if (a && a->alive && (alien_flags_word(*a) & ALIEN_CONTROLLABLE) && !d.control_alien && !d.gun_on) mount(*a);
}

void swing_return() {
  if (hero_request.camera_held) return;
  f32& swing = camera_block.roll;
  if (swing == 0.0f) return;
  // Takes off 35% of the roll, held between 0.05 and 2.5, times the clock factor. At factor 1, a
  // roll of 10 loses 2.5 and a roll of 0.1 loses 0.05. The lower bound lets the roll reach 0
  // instead of creeping towards it, and the next line stops it from crossing over.
  const f32 step = std::clamp(std::fabs(swing) * SWING_RETURN, SWING_STEP_MIN, SWING_STEP_MAX) * main_clock.smoothed;
  swing = swing > 0.0f ? std::max(swing - step, 0.0f) : std::min(swing + step, 0.0f);
}

void death_timer_step() {
  HeroDamp& d = hero_damp;
  if (!hero_dead()) return;
  // The input is emptied on each frame he is dead, which is why hero_control calls this after
  // controls_read.
  control_record = ControlRecord{};
  if (d.death_timer == 0) {
    d.death_timer = DEATH_TIME;
    FfTriggerControl();
    return;
  }
  d.death_timer -= main_clock.steps;
  // Once below 210, a hero who is not moving down loses 30 more each frame. At one step a frame
  // and lying still, 210 becomes 179, then 148, 117, 86, 55, 24 and 1. While he falls only the
  // steps count, which leaves him time to land.
  if (d.death_timer < DEATH_FAST_BELOW && !(d.pos.z < d.prev_pos.z)) d.death_timer -= DEATH_FAST_EXTRA;
  // Stops at 1 because 0 would start the countdown again; 1 is the value on which hero_control
  // calls dying_step.
  d.death_timer = std::max(d.death_timer, 1);
}

void idle_request() {
  HeroDamp& d = hero_damp;
  // Acts only when nothing holds the current state and nothing was requested. Once applied,
  // PRIO_STILL blocks a new choice until something sets state_prio back to 0.
  if (d.state_prio != 0 || hero_request.req_prio != 0) return;
  if ((d.idle_request || random_range(100) < IDLE_CHANCE) && !d.control_alien) {
    request(DAMP_IDLE, PRIO_STILL);
    d.idle_request = 0;
  } else {
    request(DAMP_STILL, PRIO_STILL);
    // No state has code 0, so anim_state cannot match the state that follows.
    d.anim_state = 0;
  }
}

void fade_in_if_pending() {
  HeroDamp& d = hero_damp;
  if (!d.fade_in_pending) return;
  std::array<u8, 768> palette{};
  palette_read(palette.data());
  fade_from_black(1, PaletteBytes(palette));
  d.fade_in_pending = 0;
}

// The red flash rises to white-out; then the game is saved for a restart
// of the level and the front end takes over. True once it has.
bool dying_step() {
  HeroDamp& d = hero_damp;
  // Adds 100 a second in whole numbers. At 0.05 s a frame that is 5, so a flash starting from 0
  // passes 255 on the 52nd frame, at 260.
  d.flash_red += to_int_trunc(f32(RED_FLASH_RISE) * main_clock.frame_time);
  if (d.flash_red <= RED_FLASH_END) return false;
  d.flash_red = 0;
  // Counted before save_game, so that the saved record includes this death.
  hero_play.deaths += 1;
  std::array<u8, THUMB_SIZE> thumbnail{};
  // The picture has to be taken before the fade and display_clear remove it from the screen.
  save_thumbnail_grab(thumbnail);
  save_game(save_dir_path("LASTGAME.SAV"), thumbnail, 1);
  std::array<u8, 768> palette{};
  palette_read(palette.data());
  fade_to_black(DEATH_FADE_STEPS, PaletteBytes(palette));
  display_clear();
  // The level is given up here. The true result makes hero_control return at once, before steps
  // that still use arena and alien pointers.
  traverse_free();
  options_enter(1);
  return true;
}

bool floor_below() {
  const HeroDamp& d = hero_damp;
  if (!d.current_arena) return false;
  const f32 from[3] = {d.pos.x, d.pos.y, d.pos.z};
  const f32 to[3] = {d.pos.x, d.pos.y, d.pos.z - KNOCK_PROBE};
  f32 hit[3];
  return ray_query(from, to, d.current_arena->block, hit) != nullptr;
}

// Death and knock-down share this path: a dead hero's accumulator is refilled to 5.0 every frame,
// so he goes down as soon as the conditions allow. A living hero too high to fall only has the
// value capped and drained by 2.0 a second, so he may escape the knock-down.
void knock_down() {
  HeroDamp& d = hero_damp;
  const bool dead = hero_dead();
  if (dead) d.knock = KNOCK_DOWN;
  if (d.knock >= KNOCK_DOWN && d.hang == 0 && !d.control_alien) {
    bool falls = d.vz == 0.0f && (d.ground_flags & GROUND_ON);
    // In the air he goes down only with a floor within 13.0 below his feet. He is then sent down
    // at 64 or more; min keeps a fall that is already faster.
    if (!falls && floor_below()) {
      falls = true;
      d.vz = std::min(d.vz, KNOCK_FALL_SPEED);
    }
    if (falls) {
      if (SniperView) hero_reset();
      fade_in_if_pending();
      if (dead) {
        if (demo_state.demo_playing) {
          // The recording ends here; the next one starts at the top of the
          // next frame.
          demo_close();
          keys_clear();
          shell.demo_pending = 1;
        } else {
          request(DAMP_DYING, PRIO_FINAL);
        }
      } else {
        request(DAMP_KNOCKED, PRIO_KNOCKED);
      }
      d.look_pitch = 0.0f;
      d.knock = 0.0f;
      d.safe_time = SAFE_TIME;
      if (d.gun_on) {
        d.gun_on = 0;
        hero_loop_sound(0);
      }
    }
  }
  d.knock = std::min(d.knock, KNOCK_DOWN);
  if (d.knock > 0.0f) d.knock = std::max(d.knock - KNOCK_FALL * main_clock.frame_time, 0.0f);
  if (d.safe_time > 0.0f) d.safe_time -= main_clock.frame_time;
}

void keep_on_lift() {
  HeroDamp& d = hero_damp;
  if (!d.riding || !d.ride_alien) return;
  const Alien& lift = *d.ride_alien;
  d.pos.x = lift.pos[0];
  d.pos.y = lift.pos[1];
  // The height is only a lower limit: with the lift at 10 and platform_lift 2, a hero at 11 is
  // raised to 12, while one at 15 stays there.
  d.pos.z = std::max(d.pos.z, lift.pos[2] + d.platform_lift);
}

// Works in two stages: take-off is set once, and when ground contact is gone the floating motion
// starts. From the next frame hero_control then runs only end_level_update. A hero already in the
// air passes both stages in one frame. The state is written directly, so it replaces even a state
// of PRIO_FINAL.
void end_level_start_frame() {
  HeroDamp& d = hero_damp;
  if (!d.end_level) return;
  if (d.state != DAMP_TAKEOFF) {
    if (SniperView) hero_reset();
    speeds_zero();
    d.anim_state = 0;
    d.state = DAMP_TAKEOFF;
    d.anim_frame = 0;
    d.state_prio = PRIO_FINAL;
  }
  if (!(d.ground_flags & GROUND_ON)) {
    d.end_level_motion = 1;
    d.state = DAMP_FLOAT;
    d.state_prio = PRIO_FINAL;
  }
}

// Reports a hit of the neighbour's geometry to the current arena's faces.
void neighbour_hit(const BspNode*, const Face* face, i32) {
  HeroDamp& d = hero_damp;
  if (!face || !d.current_arena) return;
  // hero_move calls this during its sweep, before it changes pos, so the reported point is where
  // the move began.
  const f32 at[3] = {d.pos.x, d.pos.y, d.pos.z};
  model_group_hit(*d.current_arena, *face, MOVE_HIT_KIND, 0, at, at);
}

}  // namespace

void hero_ride_lost() {
  HeroDamp& d = hero_damp;
  ride_sounds_stop(d.control_mode);
  damp_anim.hero_hidden = 0;
  speeds_zero();
  d.state = DAMP_STILL;
  d.state_prio = 0;
}

// The ridden control alien is left out, since the hero moves together with it and would be stopped
// by it.
bool hero_blocked_by(const Alien& a) {
  return a.alive && a.type && &a != hero_damp.control_alien &&
         !(alien_flags_word(a) & (ALIEN_NO_HERO_HIT | ALIEN_NOT_TARGET));
}

namespace {

// The aliens of the current arena that the swept box runs into.
bool alien_block(const f32 box[6], const f32 start[3], f32 end[3], f32 dz) {
  HeroDamp& d = hero_damp;
  if (!d.aliens_on || !d.current_arena) return false;
  bool any = false;
  for (Alien* a = d.current_arena->alien_chain; a; a = a->next) {
    if (!hero_blocked_by(*a) || !a->type->parts) continue;
    f32 swept[6];
    for (int k = 0; k < 3; ++k) {
      // Covers the whole path: a box of 0 to 1.2 moved by 3 becomes 0 to 4.2.
      swept[k] = std::min(box[k], box[k] + (end[k] - start[k]));
      swept[3 + k] = std::max(box[3 + k], box[3 + k] + (end[k] - start[k]));
    }
    // For the lift under him the box starts 1.0 above his feet, so the surface he stands on does
    // not block him. For a fall the full requested drop is used, even where the arena has already
    // shortened it.
    if (a == d.ride_alien) swept[2] = d.pos.z + 1.0f;
    else if (dz < 0.0f) swept[2] = box[2] + dz;
    const f32 bounds[6] = {a->bounds_min[0], a->bounds_min[1], a->bounds_min[2],
                           a->bounds_max[0], a->bounds_max[1], a->bounds_max[2]};
    if (!boxes_overlap(bounds, swept)) continue;
    for (i32 i = 0; i < a->type->part_count; ++i) {
      // The hidden mask has 32 bits; parts from index 32 on are always tested, as a shift that far
      // would be undefined.
      if (i < 32 && ((a->part_hidden >> i) & 1)) continue;
      const ModelPart& p = a->type->parts[i];
      const f32 part[6] = {p.bounds_min[0], p.bounds_min[1], p.bounds_min[2],
                           p.bounds_max[0], p.bounds_max[1], p.bounds_max[2]};
      if (!boxes_overlap(part, swept)) continue;
      // The part's box grown by the hero's half-sizes, against his centre's path.
      f32 grown[6];
      // Growing the part lets a line stand in for the moving box. A part from 10 to 12 against a
      // half-size of 0.6 becomes 9.4 to 12.6, and his centre may not enter that.
      for (int k = 0; k < 3; ++k) {
        const f32 half = (box[3 + k] - box[k]) * 0.5f;
        grown[k] = part[k] - half;
        grown[3 + k] = part[3 + k] + half;
      }
      f32 hit[3], slide[3];
      const i32 kind = segment_box_hit_alt(start, end, grown, hit, slide);
      if (!kind) continue;
      d.under_alien = a;
      // A move that starts inside the part (a ride he was just thrown off,
      // an alien that came onto him) keeps what leads out of it, so that
      // he can step clear; it goes no deeper.
      const f32* stop = kind == 2 ? slide : hit;
      if (!any || kind == 2) {
        for (int k = 0; k < 3; ++k) end[k] = stop[k];
        any = true;
      }
    }
  }
  return any;
}

}  // namespace

namespace {
// Describes only the latest hero_move, which clears it first, so it must be read before the next
// move.
bool last_move_met_neighbour = false;
}  // namespace

bool hero_move_met_neighbour() { return last_move_met_neighbour; }

// Returns the face hit in the current arena, or null. A stop by the neighbour or an alien also
// returns null; the neighbour shows in hero_move_met_neighbour and in the plane given through
// surface_out, which is null when no plane was met.
const Face* hero_move(f32 dx, f32 dy, f32 dz, f32 slide, const f32* extents, const f32** surface_out) {
  HeroDamp& d = hero_damp;
  last_move_met_neighbour = false;
  const f32 level_half[3] = {0.6f, 0.6f, 2.5f}, vertical_half[3] = {0.4f, 0.4f, 2.5f};
  // Level moves use a wider box raised 0.5, spanning 0.5 to 5.5 above the feet, so low edges do
  // not stop him. Vertical moves use a narrower one almost at the feet, which keeps walls he
  // stands against from catching a fall.
  const f32* half = extents ? extents : dz == 0.0f ? level_half : vertical_half;
  const f32 clearance = dz == 0.0f ? 0.5f : 0.01f;
  const f32 start[3] = {d.pos.x, d.pos.y, d.pos.z + half[2] + clearance};
  f32 end[3] = {start[0] + dx, start[1] + dy, start[2] + dz};
  const Face* hit = nullptr;
  const f32* plane = nullptr;
  if (d.collide_on && d.current_arena) {
    f32 reached[3];
    const BspNode* node = nullptr;
    hit = collide_sweep(start, end, half, reached, 1, d.current_arena->block, slide, &node, nullptr);
    if (hit && node) plane = &node->a;
    const Arena* n = d.neighbour_arena;
    // The neighbour is swept only if the current arena stopped nothing, and not while a control
    // alien is ridden.
    if (!hit && n && n->block.nodes && d.neighbour_visible && !d.control_alien) {
      const BspNode* other_node = nullptr;
      f32 there[3];
      if (collide_sweep(start, end, half, there, 1, n->block, slide, &other_node, neighbour_hit)) {
        last_move_met_neighbour = true;
        for (int k = 0; k < 3; ++k) reached[k] = there[k];
        if (other_node) plane = &other_node->a;
      }
    }
    for (int k = 0; k < 3; ++k) end[k] = reached[k];
  }
  // The box is built at the start of the move, because alien_block sweeps it from there to `end`.
  for (int k = 0; k < 3; ++k) {
    d.box[k] = start[k] - half[k];
    d.box[3 + k] = start[k] + half[k];
  }
  // An alien may have redirected the move, so the new path is swept against the arena again to
  // keep him out of its walls. alien_block stands first in the condition so that aliens block even
  // with arena collision off.
  if (alien_block(d.box, start, end, dz) && d.collide_on && d.current_arena) {
    f32 reached[3];
    const f32 target[3] = {end[0], end[1], end[2]};
    collide_sweep(start, target, half, reached, 1, d.current_arena->block, slide, nullptr, nullptr);
    for (int k = 0; k < 3; ++k) end[k] = reached[k];
  }
  // Only the displacement is added, since start and end are box centres and lie above the feet.
  d.pos.x += end[0] - start[0];
  d.pos.y += end[1] - start[1];
  d.pos.z += end[2] - start[2];
  if (surface_out) *surface_out = plane;
  return hit;
}

void hero_apply_request() {
  HeroDamp& d = hero_damp;
  // An equal priority does not replace the state. A landing request (2) during a jump (7) is lost,
  // while running (6) replaces standing (1).
  if (hero_request.req_prio > d.state_prio) {
    d.state = hero_request.req_state;
    d.state_prio = hero_request.req_prio;
  }
}

void hero_control() {
  HeroDamp& d = hero_damp;
  // 1-2.
  d.under_alien = nullptr;
  hero_request.camera_held = 0;
  d.moved = 0;
  if (d.end_level_motion) {
    end_level_update();
    return;
  }
  // 3. The walking states hold only while requested.
  request(0, 0);
  switch (d.state) {
    case DAMP_RUN: case DAMP_RUN_FIRE: case DAMP_SHOT: case DAMP_TURN: case DAMP_SIDE:
      // Dropping to 0 lets a weaker request win: a running hero who asks for nothing this frame
      // gets standing or idling from idle_request.
      d.state_prio = 0;
      break;
    default:
      break;
  }
  // 4. The mode of this frame.
  if (d.control_alien) {
    ride_frame();
  } else if (SniperView) {
    // With the view on but sniper_state still 0, the hero is merely held still.
    if (d.sniper_state) {
      sniper_control();
      weapon_select_keys();
    } else {
      speeds_zero();
    }
  } else if (d.state >= DAMP_HANG) {
    still_frame();
  } else {
    walk_frame();
  }
  // 5-8.
  swing_return();
  hero_debug_keys();
  controls_read();
  death_timer_step();
  pickup_collect();
  // 9-11.
  idle_request();
  // The timer ends the game even for a dead hero who never reached the dying state, for instance
  // while hanging.
  if (d.state == DAMP_DYING || d.death_timer == 1) {
    if (dying_step()) return;
  } else {
    knock_down();
  }
  // 12-14.
  hero_apply_request();
  keep_on_lift();
  end_level_start_frame();
}
