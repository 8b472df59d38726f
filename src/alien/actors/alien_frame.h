// The per-frame update of the aliens of an arena: each living Alien's
// behaviours, arena move, script, path, motion, animation and rolling, and
// the hero carried along by the alien he rides.
#pragma once

#include "shell/types.h"

struct Alien;
struct Arena;

// One frame of every living Alien on the arena's chain (an Alien that
// moves to another arena is updated in that arena's pass), then of the
// hero's shots in flight.
void aliens_frame(Arena* arena);
// Moves the Alien to the arena of its `arena_request` (relinked at the
// head of that chain; a door turns round and remembers the old arena) and
// gives it back its type or drops it as that arena is shown or not. 1 when
// it moved; 0 (logged) for a request to its own arena or an Alien missing
// from its chain, the request being dropped either way.
i32 alien_change_arena(Alien& alien);
// Turns `roll_rotation` by the roll of a ball of radius `roll_radius` over
// the horizontal move since `prev_pos`.
void alien_roll_update(Alien& alien);
// True when the Alien is the lift the hero rides.
bool alien_carries_hero(const Alien& alien);
