// Alien death: a death script takes over when the Alien has one (the Alien
// stays, dying, until its script frees it); otherwise it is blown up: a
// sound, a white flash that grows with nearness, debris of its "D"
// variant's parts (or plain shards), a shower of small sprites, the record
// freed and an explosion scaled to its height. Falling out of the world
// has its own rule.
#pragma once

#include "shell/types.h"

struct Alien;

// Kills the Alien at the point, facing the heading (degrees): starts its
// death script, or blows it up when it has none.
void alien_kill(Alien* alien, const f32 point[3], f32 heading);
// alien_kill 3 above the Alien's feet, facing from it toward the hero.
void alien_kill_facing_hero(Alien* alien);
// The explosion path of alien_kill.
void alien_blow_up(Alien* alien, const f32 point[3], f32 heading);
// An Alien that left the world downward: freed at once, or with a death
// script started and parked above the arena's floor while it runs.
void alien_fall_out(Alien* alien);
