/*
 * Turns one frame of control input into the hero's horizontal motion, the state he asks for and
 * his key actions. hero_walk updates the stored speeds from the axes, builds a displacement and
 * moves him, then runs the slide, the vertical movement and the look, and last the item, sniper
 * and fire keys. Speeds and heading persist in hero_damp, while hero_request gathers the wanted
 * state. The order matters, because later steps read the request earlier ones left: a turn gives
 * way to a run, and firing turns a requested run into DAMP_RUN_FIRE.
 */
#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/effects/fan.h"
#include "level/hero/hero.h"
#include "level/hero/hero_control.h"
#include "level/hero/hero_slide.h"
#include "level/hero/hero_vertical.h"
#include "level/hero/hero_walk.h"
#include "level/hero/inventory.h"
#include "level/hero/sniper.h"
#include "platform/force_feedback.h"
#include "shell/input/controls.h"
#include "shell/run/frame_clock.h"

namespace {

constexpr u32 FACE_SLIPPERY = 0x04;
constexpr f32 BRAKE_SLOW = 0.0888889f, BRAKE_FAST = 0.1777778f, BRAKE_LIMIT = 0.6666667f;
constexpr f32 TURN_BRAKE_SLOW = 0.55f, TURN_BRAKE_FAST = 1.6f, TURN_BRAKE_LIMIT = 4.0f;
constexpr f32 LEAN_STEP = 0.25f, LEAN_RETURN = 2.0f, LEAN_MAX = 10.0f;
constexpr f32 WALK_SLIDE = 0.75f;
constexpr f32 AIR_HELD_MIN = 20.0f, AIR_HELD_MAX = 60.0f, AIR_HELD_FALL = 1.75f;
constexpr i32 INV_TIMER = 60;
constexpr f32 LOOK_RATE = 90.0f, LOOK_RETURN = 200.0f, LOOK_UP_LIMIT = -60.0f, LOOK_DOWN_LIMIT = 90.0f;
constexpr i32 ITEM_NOT_USABLE = 6;  // the gatling is never used from the inventory

struct Grip {
  f32 accel, brake;
};

// Slippery faces take half the push and a tenth of the braking; in the air
// both are three quarters.
Grip ground_grip(const Face* floor) {
  // A null floor face means he is in the air; this test must come before the flags are read
  // through the pointer.
  if (!floor) return {0.75f, 0.75f};
  if (floor->flags & FACE_SLIPPERY) return {0.5f, 0.1f};
  return {1.0f, 1.0f};
}

// Looks at the vertical speed and the ground flag alone, so a hero running on level ground passes
// too.
bool standing_still() { return hero_damp.vz == 0.0f && (hero_damp.ground_flags & GROUND_ON); }

// Overwrites the pending request without comparing priorities; callers rank requests by their
// order and their own tests.
void request(i32 state, i32 prio) {
  hero_request.req_state = state;
  hero_request.req_prio = prio;
}

// The camera leans into a turn taken while moving; running straight, hero
// control pulls it back.
void lean_camera(f32 turn_axis, f32 forward_axis) {
  // The sign of the product picks the side, so walking backwards reverses the lean. From -4 with a
  // positive product and factor 1, the lean goes to -3.75, then by the extra 2 to -1.75.
  const f32 product = turn_axis * forward_axis;
  const f32 factor = main_clock.smoothed;
  f32& lean = camera_block.roll;
  if (product < 0.0f) {
    lean -= LEAN_STEP * factor;
    if (lean > 0.0f) lean -= LEAN_RETURN * factor;
    lean = std::max(lean, -LEAN_MAX);
  } else if (product > 0.0f) {
    lean += LEAN_STEP * factor;
    if (lean < 0.0f) lean += LEAN_RETURN * factor;
    lean = std::min(lean, LEAN_MAX);
  } else {
    return;
  }
  hero_request.camera_held = 1;
}

// The selected item when it can be used now, else 0.
i32 usable_item() {
  const HeroPlay& p = hero_play;
  if (p.item_count <= 0 || p.item_selected < 0 || p.item_selected >= p.item_count) return 0;
  const i32 code = p.items[p.item_selected].code;
  if (code == ITEM_NOT_USABLE) return 0;
  // Codes are one-based places in item_names, so SW_DUMMY, SW_SEAL and SW_SBONE stay usable while
  // busy_flag is set.
  if (hero_damp.busy_flag && code != 1 && code != 8 && code != 9) return 0;
  return code;
}

void use_item_key() {
  HeroDamp& d = hero_damp;
  if (Alien* tooth = d.special_alien_2) {
    // The tooth goes off when its held animation ends.
    if (tooth->anim_stop >= 0) tooth->anim_stop = -1;
    return;
  }
  if (!usable_item()) return;
  // On the ground the item goes through a requested state; in the three air states it is thrown at
  // once.
  if (standing_still()) {
    request(DAMP_SPECIAL, PRIO_ACTION);
  } else if (d.state == DAMP_CHUTE || d.state == DAMP_JUMP || d.state == DAMP_RUN_JUMP) {
    hero_play.inv_timer = INV_TIMER;
    pickup_throw();
    FfSetItemCollected(1);
  }
}

void sniper_key() {
  HeroDamp& d = hero_damp;
  // The pending request counts as well, so an item or look request made earlier in the frame
  // blocks the scope.
  if (d.state_prio >= PRIO_ACTION || hero_request.req_prio >= PRIO_ACTION) return;
  if (d.physics_on && !(standing_still() && !fan_on_face(d.current_arena, d.floor_face))) return;
  d.gun_on = 0;
  hero_loop_sound(0);
  SniperView = !SniperView;
  request(DAMP_SNIPER_IN, PRIO_ACTION);
  d.sniper_state = 0;
  d.speed_fwd = d.speed_side = d.speed_turn = d.speed_pitch = 0.0f;
}

void fire_key(bool down) {
  HeroDamp& d = hero_damp;
  // gun_on guards the loop sound, so holding the key does not restart it. A state above PRIO_AIR
  // stops the gun even with the key down.
  if (down && d.state_prio <= PRIO_AIR && hero_request.req_prio <= PRIO_AIR) {
    if (!d.gun_on) {
      d.gun_on = 1;
      hero_loop_sound(1);
    }
    switch (hero_request.req_state) {
      case DAMP_TURN: case DAMP_SIDE: case DAMP_FALL: case DAMP_CHUTE: case DAMP_JUMP: case DAMP_RUN_JUMP:
        break;
      case DAMP_RUN:
        request(DAMP_RUN_FIRE, PRIO_RUN);
        break;
      default:
        request(DAMP_SHOT, PRIO_SHOT);
        break;
    }
  } else if (d.gun_on) {
    d.gun_on = 0;
    hero_loop_sound(0);
  }
}

}  // namespace

void hero_walk() {
  HeroDamp& d = hero_damp;
  const ControlRecord& c = control_record;
  if (d.end_level) return;
  const f32 factor = main_clock.smoothed;
  const Grip grip = ground_grip(d.floor_face);
  f32 sine, cosine;
  sin_cos(d.heading, sine, cosine);

  const f32 forward_axis = c.advance_a, side_axis = c.strafe_a, turn_axis = c.turn_a;
  if (side_axis != 0.0f) speed_accel(&d.speed_side, side_axis * grip.accel, c.strafe_b);
  if (turn_axis != 0.0f && d.turn_lock == 0) {
    if (c.mouse_steer) speed_accel(&d.speed_turn, turn_axis, c.turn_b);
    else speed_accel_now(&d.speed_turn, turn_axis, c.turn_b);
  }
  // Lock 1 holds until the turn axis is no longer negative, lock 2 until it is no longer positive.
  // This runs after the turn test above, so a released lock takes effect on the next call.
  if (d.turn_lock > 2) d.turn_lock = 0;
  else if (d.turn_lock == 1 && !(turn_axis < 0.0f)) d.turn_lock = 0;
  else if (d.turn_lock == 2 && !(turn_axis > 0.0f)) d.turn_lock = 0;

  const bool on_lift = d.riding && d.ride_alien;
  const bool pushing = forward_axis > 0.0f && !on_lift;
  if (forward_axis != 0.0f && !on_lift) {
    d.moved = 1;
    speed_accel(&d.speed_fwd, forward_axis, c.advance_b);
    lean_camera(turn_axis, forward_axis);
  }

  // Brakes act on an axis at rest. On a slippery face the slow rate drops to 0.0889 * 0.1 =
  // 0.0089, so he glides on; the turn brake ignores the grip.
  if (forward_axis == 0.0f) speed_brake(&d.speed_fwd, BRAKE_SLOW * grip.brake, BRAKE_FAST * grip.brake, BRAKE_LIMIT);
  if (side_axis == 0.0f) speed_brake(&d.speed_side, BRAKE_SLOW * grip.brake, BRAKE_FAST * grip.brake, BRAKE_LIMIT);
  if (turn_axis == 0.0f) speed_brake(&d.speed_turn, TURN_BRAKE_SLOW, TURN_BRAKE_FAST, TURN_BRAKE_LIMIT);

  f32 step[3] = {0.0f, 0.0f, 0.0f};
  if (d.floor_face && d.current_arena) fan_push_on_face(d.current_arena, step, d.floor_face);
  if (d.speed_fwd != 0.0f) {
    request(DAMP_RUN, PRIO_RUN);
    d.anim_dir = d.speed_fwd < 0.0f ? -1 : 1;
    step[0] += d.speed_fwd * cosine * factor;
    step[1] += d.speed_fwd * sine * factor;
  }
  if (d.speed_side != 0.0f) {
    if (hero_request.req_state != DAMP_RUN) request(DAMP_SIDE, PRIO_SIDE);
    // The sideways direction is (sine, -cosine): at heading 0 forward is +x and a positive side
    // speed moves him along -y.
    step[0] += d.speed_side * sine * factor;
    step[1] -= d.speed_side * cosine * factor;
  }
  if (d.speed_turn != 0.0f) {
    if (hero_request.req_state != DAMP_RUN && hero_request.req_state != DAMP_SIDE) request(DAMP_TURN, PRIO_TURN);
    d.heading = heading_wrap(d.heading - d.speed_turn * factor);
  }

  const Vec3 before = d.pos;
  hero_move(step[0], step[1], step[2], WALK_SLIDE);
  // Running against a wall shows no run.
  if (hero_request.req_state == DAMP_RUN && d.pos.x == before.x && d.pos.y == before.y) hero_request.req_prio = 0;

  hero_slide();
  hero_vertical(step);
  hero_look();

  // Pushing forwards wears air_value down to 20. At factor 1 a value of 80 is first cut to 60 and
  // then falls to 58.25.
  if (pushing && d.air_value > AIR_HELD_MIN) {
    d.air_value = std::min(d.air_value, AIR_HELD_MAX);
    d.air_value = std::max(d.air_value - AIR_HELD_FALL * factor, AIR_HELD_MIN);
  }
  if (c.item_use) use_item_key();
  if (c.sniper) sniper_key();
  fire_key(c.fire != 0);
}

void hero_look() {
  HeroDamp& d = hero_damp;
  const ControlRecord& c = control_record;
  // The DAMP_LOOK test lets a running look go on although its own priority is PRIO_ACTION.
  if (!((d.state_prio < PRIO_ACTION || d.state == DAMP_LOOK) && standing_still())) return;
  const f32 h = d.current_arena ? d.current_arena->rest_pitch : 0.0f;
  const f32 ft = main_clock.frame_time;
  if (c.look_up) {
    // Up is negative. The limits shift by the arena's rest pitch: with a rest pitch of 10 the
    // range is -70 to 80.
    d.look_pitch = std::max(d.look_pitch - LOOK_RATE * ft, LOOK_UP_LIMIT - h);
  } else if (c.look_down) {
    d.look_pitch = std::min(d.look_pitch + LOOK_RATE * ft, LOOK_DOWN_LIMIT - h);
  } else if (d.look_pitch > 0.0f) {
    d.look_pitch = std::max(d.look_pitch - LOOK_RETURN * ft, 0.0f);
  } else if (d.look_pitch < 0.0f) {
    d.look_pitch = std::min(d.look_pitch + LOOK_RETURN * ft, 0.0f);
  } else {
    // Level again with no key held: no request is made, so the look can end.
    return;
  }
  request(DAMP_LOOK, PRIO_ACTION);
}
