// Room alien/special: behaviours besides the scripts: Bones, drops, doors, blown-off parts, arena moves, shots.
//
// The special behaviours some aliens have besides their scripts: the
// dropper, the Bones objects and the pickups and special drops.
#pragma once

#include "shell/types.h"

struct Alien;

void dropper_behaviour(Alien* alien);
void bones_behaviour(Alien* alien);
void special_drop_behaviour(Alien* alien);

// Kinds of Bones effect (`special_kind`).
enum : i32 {
  BONES_DECOY = 1,     // draws the aliens' scripts for a while
  BONES_TOOTH = 2,     // spins, then blows up
  BONES_WHIRL = 3,     // a whirlwind of segment ribbons
  BONES_THUMP = 4,     // thumps the ground
  BONES_BOMB = 5,      // blows up where it lands
  BONES_NUKE = 7,      // a great blast after its animation
  BONES_OVERLAY = 8,   // lands and shrinks away
  BONES_OVERLAY2 = 9,  // lands and stays
  BONES_PLANE = 0x80,  // the air-strike plane
  BONES_SHELL = 0x81,  // as BONES_BOMB, nose down in flight
};

// One frame of the deployed air-strike plane (BONES_PLANE): its bombs on a
// bombing run, or its dive.
void bones_plane(Alien* alien);
// The held tooth (`special_alien_2`) is let go of its hold.
void special_alien_anim_stop();
// A Bones object's sweep against the other aliens of the shown arenas by
// this frame's travel; 1 when it hit one (`hit_out`), the object then
// standing where it met it.
i32 bones_sweep(Alien* alien, Alien** hit_out, u32 ignore_mask, u32 need_mask);
// Hides the part "BOMB_<n>" and gives its world centre; 0 when the model
// has no such part.
i32 bomb_part_release(Alien* alien, i32 n, f32 centre_out[3]);
