// The traverse level (GameMode 3).
#pragma once

#include "shell/bank.h"
#include "shell/types.h"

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
