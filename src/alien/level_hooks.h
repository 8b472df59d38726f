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
// An explosion's damage round the point: full `damage` at the centre,
// nothing beyond `radius`; `flags` bit 0 the hero, bit 1 aliens, bit 2
// breakable scenery; `struck` the alien a shot hit directly (or none);
// `kind` the hit kind the aliens keep; `by_hero` counts the kills.
void blast_damage(const f32 point[3], i32 damage, f32 radius, i32 by_hero, Alien* struck, i32 flags, i32 kind);
