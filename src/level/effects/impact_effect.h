// The effect of a hit where it struck: a hit sound and a few shards.
#pragma once

#include "shell/types.h"

struct Arena;

// Plays the named sound (none: one of the three ricochets) at the point
// and throws `count` shards of the look of `style` (0 a body hit, 1 a wall
// spark, other a struck scenery group) into the arena's chunks.
void impact_effect(Arena* owner, const f32 point[3], const char* sound, i32 count, i32 style);
