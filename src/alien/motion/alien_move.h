// Movement helpers of the alien commands and of alien motion: a move
// through the arena with collision, a jump at the move target, and easing
// away from a neighbour.
#pragma once

#include "shell/types.h"

struct Alien;
struct Face;

// The box that alien_move_by sweeps: half extents, and the offset of its
// centre from the Alien's position.
struct SweepBox {
  f32 extents[3];
  f32 centre[3];
};

// Moves the Alien by (dx, dy, dz). Without the collide bit it simply moves
// (kept inside its limit box when that is active) and the result is none.
// With it, the box (`box`, or the Alien's own box: half its extents, from
// its feet to its top, lifted 0.5, or 0.05 for a level move) is swept
// through its arena with the slide factor, and, for an Alien that may change
// arena and hit nothing, through the other shown arena too (a hit there
// requests the move into that arena); the Alien moves as far as the box
// got, and a face hit is reported to the face groups (kind -10). Returns
// the face hit, or none; `normal_out`, when given, receives its plane.
const Face* alien_move_by(Alien& alien, f32 dx, f32 dy, f32 dz, const SweepBox* box = nullptr,
                          f32 slide_factor = 0.75f, const f32** normal_out = nullptr);
// Turns toward `move_target` by at most `turn_rate` degrees a second; once
// facing it, starts the jump (motion mode 229): a flight over an apex 10
// above the higher end and at least 30 above the lower, with `fly_time`
// the time of flight. A gravity that is not positive starts no jump.
void alien_jump_to_target(Alien& alien, f32 turn_rate);
// The heading eases away (a quarter of the way) from the first other alien
// of the arena whose box touches this one's.
void alien_avoid_neighbours(Alien& alien);
// Back to no stuck state: count, frames and travel cleared, the stuck bit
// of `motion_flags` clear.
void alien_stuck_clear(Alien& alien);
