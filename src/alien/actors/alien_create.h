// Creation of aliens: a new Alien's defaults and init script, the aliens
// that the commands and level code make, the explosion effect, the aliens
// placed in an arena's hot spots, and the sounds an Alien plays where it
// stands.
#pragma once

#include "shell/types.h"

struct Alien;
struct Arena;

constexpr u16 ALIEN_STATE_SPAWNED = 7;
constexpr u16 ALIEN_NO_ID = 65535;

// The creation defaults (health 10, speeds, drag, gravity, animation rate,
// scale 1, identity matrix, path speed 1, hit scale 1, blast reach 1000).
void alien_defaults(Alien& alien);
// Gives an allocated, typed, placed and chained Alien its defaults, runs
// its init script (table 3 under "arena$type") once to its first yield,
// leaves it without a script, poses it and counts it as a target.
void alien_create(Alien& alien);
// An Alien of enemy-table entry `type_index` (its own clone of the type)
// at (x, y, z) with that placement ID, created and given `script` as its
// main script; a non-zero `preset` gives it the door defaults first. None
// when no record or no type can be had.
Alien* enemy_spawn(Arena* arena, f32 x, f32 y, f32 z, u16 id, i32 type_index, const u8* script, i32 preset);
// An Alien of a new box-shaped type of that size and name; none when no
// record or no type can be had ("Cannot create enemy").
Alien* enemy_create(Arena* arena, f32 x, f32 y, f32 z, f32 size_x, f32 size_y, f32 size_z, const char* type_name,
                    const u8* script);
// An explosion effect (enemy-table entry 0) at the point, turned to face
// the camera, at that scale, with the "EXPLODE" sound.
void explosion_spawn(Arena* arena, const f32 point[3], f32 scale);
// The explosion alien itself: inert, without health, its animation at its
// start; none when no record can be had.
Alien* explosion_alien(Arena* arena, const f32 point[3], f32 heading, f32 pitch, f32 scale);
// Creates the aliens of the arena's generator and pickup hot spots whose
// placement has no living alien (same type, ID and start position), and
// marks the arena as spawned.
void arena_spawn_aliens(Arena* arena);
// Plays the named sound (none or "" plays nothing) at the Alien's position.
void alien_play_sound(const Alien& alien, const char* name);
// Runs the command stream at `offset` of the command file on a scratch
// Alien of the arena until it yields or ends; `byte` is handed to the
// script as the kind of what started it.
void run_commands_scratch(u32 offset, Arena* arena, u8 byte);
