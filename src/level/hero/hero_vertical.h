// The vertical side of the hero's movement: jumps with a variable height,
// the parachute, gravity with fan updrafts, landings (soft, on a lift,
// crash landings with damage, falling out of the world) and grabbing a
// ledge.
#pragma once

#include "shell/types.h"

// Every frame after the walk (with the walk's displacement) or after a
// slide frame (none): jump and parachute, the slope hold, gravity and the
// ledge grab; while sliding gravity alone.
void hero_vertical(const f32* displacement);
// Gravity, fans and landing.
void hero_gravity();
// Grabs a ledge met by the hero's head while he falls forwards.
void hero_ledge();
// The parameter along c-d at which the 2-D segments a-b and c-d cross;
// -1.0 when they are parallel or do not cross within both.
f32 segment_cross_t(const f32 a[2], const f32 b[2], const f32 c[2], const f32 d[2]);
