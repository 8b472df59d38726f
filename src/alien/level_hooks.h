// Services of level play that alien code calls: the hit effect at a point
// and the blast of an explosion.
#pragma once

#include "shell/types.h"

struct Alien;
struct Arena;

// A hit effect at the point: the named sound (none: one of the hit sounds
// at random) and a shard whose look follows `kind` (0 a body hit, 1 a wall
// spark).
void impact_effect(Arena* arena, const f32 point[3], const char* sound, i32 count, i32 kind);
