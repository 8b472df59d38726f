// The traverse level (GameMode 3).
#pragma once

#include "shell/bank.h"
#include "shell/types.h"

struct Alien;
struct Arena;

void traverse_load(int restored);
void traverse_frame();
void traverse_free();

// Draws the 12 edges of the box from `min` to `max` as 3D lines.
void draw_wire_box(const f32 min[3], const f32 max[3]);
// The effect blend tables (from table 4 of the block) for the palette now
// on screen.
void build_effect_blend_tables();

// The picture that hits paint onto alien textures ("BHOLE", or "BHOLE2"
// with the effects off), fetched when the level loads.
extern BankImage hole_image;

// What the scripts ask of the level frame, which carries it out at the end
// of the frame: a move of the hero to an arena, position and heading, or the
// end of the level.
struct PendingTeleport {
  i32 pending;    // a request stands
  i32 end_level;  // the request ends the level instead
  Arena* arena;
  f32 x, y, z, heading;
};
extern PendingTeleport pending_teleport;

// Level-wide values the scripts set: the backdrop picture's number (kept in
// saves).
extern i8 backdrop_number;

// A level event that a script raises (numbers above 50): event views and
// other sequences run by level play.
void LevelEventCommand(Alien* alien, i32 n);
