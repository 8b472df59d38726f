/*
 * Runs doors and pendulums one frame at a time, keeping their state in the Alien's behaviour data.
 * A door first settles a finished animation, then lets the hero's distance start the next one, and
 * last derives its part masks and target flag from the resulting state, so these match within the
 * same frame. A pendulum integrates its swing, places itself on the rope and picks a new heading
 * goal at each turning point.
 */
#include "alien/special/alien_door.h"

#include <cmath>

#include "alien/alien.h"
#include "alien/actors/alien_create.h"
#include "alien/actors/overlay_anims.h"
#include "alien/actors/overlay_directory.h"
#include "alien/alien_maths.h"
#include "alien/script/command_file.h"
#include "level/hero/hero.h"
#include "level/traverse/arena_switch.h"
#include "shell/run/frame_clock.h"

namespace {

// Played out, or none; an animation waiting for the entry streaming in is
// still to play.
bool anim_done(const Alien& a) {
  return a.anim_stop == ANIM_PLAYED_OUT || (!a.anim && !alien_anim_waits(a));
}

// Starts the animation an ovl operand names in the overlay entry in use.
void start_anim(Alien& a, const u8* operand) {
  const OverlayAnim found =
      overlay_anim_of(overlay_operand_name(operand, {command_file.image, command_file.size}));
  a.anim_pos = -1.0f;
  a.anim_frame = -1;
  a.anim = found.anim;
  a.anim_name = found.name;
  // Cleared so that anim_done does not take the end of the previous animation for the end of this
  // one.
  a.anim_stop = -1;
  a.anim_speed = 30.0f;
  a.flags[0] &= u8(~AF0_ANIM_LOOP);
}

bool shown(const Arena* arena) {
  return arena && (arena == hero_damp.current_arena || (hero_damp.neighbour_visible && arena == hero_damp.neighbour_arena));
}

void door_parts(Alien& a, u8 state) {
  const DoorBehaviour& d = a.behaviour.door;
  if (!(state & DOOR_CLOSED)) {
    // A part in both masks ends up shown, as hc_parts is taken out last: lock 0x06 and hc 0x03 on
    // an empty mask leave 0x04 hidden.
    a.part_hidden = (a.part_hidden | d.lock_parts) & ~d.hc_parts;
    return;
  }
  a.part_hidden |= d.hc_parts;
  const u8 state2 = u8(d.door_word >> 8);
  if ((state & DOOR_LOCKED) && !(state2 & 0x01))
    a.part_hidden &= ~d.lock_parts;
  else
    a.part_hidden |= d.lock_parts;
}

}  // namespace

void alien_door_update(Alien& a) {
  DoorBehaviour& d = a.behaviour.door;
  if (a.arena != hero_damp.current_arena && d.other_arena == hero_damp.current_arena) a.arena_request = d.other_arena;

  u8 state = u8(d.door_word);
  if ((state & DOOR_OPENING) && anim_done(a)) {
    // The mask keeps bits 0x10 to 0x40 and drops the old phase: 0x12 becomes 0x11.
    state = u8((state & 0x70) | DOOR_OPEN);
    alien_play_sound(a, d.open_sound);
  } else if ((state & DOOR_CLOSING) && anim_done(a)) {
    state = u8((state & 0xF0) | DOOR_CLOSED);
    arena_switch(nullptr);
    alien_play_sound(a, d.closed_sound);
  }

  const f32 reach = d.door_radius * d.door_radius;
  if (vec_distance_sq(hero_damp.pos, vec3_of(a.pos)) >= reach) {
    // Bit 0x20 keeps a door from closing. A door still opening may turn to closing here, and one
    // still closing may reopen below.
    if (!(state & (DOOR_CLOSING | DOOR_CLOSED | 0x20))) {
      start_anim(a, d.close_anim);
      state = u8((state & 0xF0) | DOOR_CLOSING);
      alien_play_sound(a, d.closing_sound);
    }
  } else if (!(state & (DOOR_OPEN | DOOR_OPENING | DOOR_LOCKED))) {
    start_anim(a, d.open_anim);
    state = u8((state & 0xF0) | DOOR_OPENING);
    // With the hero on the far side, other_arena is already shown, so it is the door's own arena
    // that has to be brought in.
    if (shown(d.other_arena)) {
      if (!shown(a.arena)) arena_switch(a.arena);
    } else {
      arena_switch(d.other_arena);
    }
    alien_play_sound(a, d.opening_sound);
  }
  // Only the low byte is state; door_parts reads the second byte, so the upper bits must survive.
  d.door_word = (d.door_word & ~0xFFu) | state;

  door_parts(a, state);
  if (state & DOOR_SHOWS_STATE)
    a.flags[0] = u8((a.flags[0] & ~AF0_NOT_TARGET) | ((state & DOOR_OPEN) ? AF0_NOT_TARGET : 0));
}

void alien_pendulum_update(Alien& a) {
  PendulumBehaviour& p = a.behaviour.pendulum;
  const f32 factor = frame_factor();
  const f32 old = p.swing_rate;
  // The rate is updated before the pitch that uses it. Pitch 0 hangs straight down, where the pull
  // is zero.
  p.swing_rate -= sin_deg(a.pitch) * p.swing_gravity * factor;
  a.pitch += p.swing_rate * p.swing_gravity * factor;

  const f32* anchor = a.start_pos;
  f32 sh, ch, sp, cp;
  sin_cos(a.heading, sh, ch);
  sin_cos(a.pitch, sp, cp);
  a.pos[0] = anchor[0] + ch * sp * p.rope_length;
  a.pos[1] = anchor[1] + sh * sp * p.rope_length;
  a.pos[2] = anchor[2] - cp * p.rope_length;

  // A change of sign, or a rate of zero, marks the end of a swing.
  if (p.swing_rate * old <= 0.0f) {
    a.heading = wrap_360(a.heading);
    f32 turn = wrap_180(heading_of(hero_damp.pos.y - anchor[1], hero_damp.pos.x - anchor[0]) - a.heading);
    // A swing plane looks the same from both sides, so the turn is folded into 90 degrees either
    // way: a hero at 170 gives -10, one at 120 gives -60, which is then limited to -15.
    if (turn < -90.0f) turn += 180.0f;
    else if (turn > 90.0f) turn -= 180.0f;
    turn = std::fmax(-15.0f, std::fmin(15.0f, turn));
    p.turn_goal = a.heading + turn;
  }
  const f32 step = main_clock.frame_time * 10.0f;
  // The goal may pass 360, as in 355 + 15 = 370. The heading follows it unwrapped until the next
  // turning point, so plain comparisons hold, and the limits stop it from overshooting.
  if (a.heading < p.turn_goal)
    a.heading = std::fmin(a.heading + step, p.turn_goal);
  else if (a.heading > p.turn_goal)
    a.heading = std::fmax(a.heading - step, p.turn_goal);

  for (int k = 0; k < 3; ++k) a.lines[0].line_from[k] = a.pos[k], a.lines[0].line_to[k] = anchor[k];
  a.line_flag = 1;
  a.line_on = 1;
}
