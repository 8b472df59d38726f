// What d3dgame does besides swgame in the stream level: the level's
// textures and its 16-bit background surface, made at load and given back
// at the end; the backdrop blitted from that surface; the tube's walls as
// translucent triangles in the ramp colours of their distance groups; the
// lights and the planet as textured quads, all in one scene a frame.
#pragma once

#include "render/vertex.h"
#include "shell/bank.h"
#include "shell/types.h"

// After the level's palette and pictures are loaded; fills the view with
// colour 16.
void stream_textures_make();
void stream_textures_free();
// The backdrop, then the scene's opening; and its closing.
void stream_scene_begin();
void stream_scene_end();
// A wall triangle filled through table `table` of the colour tables
// (64 x distance group + shade).
void stream_wall_emit(const Vertex& a, const Vertex& b, const Vertex& c, i32 table);
// The colour (0xAARRGGBB) a wall filled through that table shows.
u32 stream_wall_colour(i32 table);
// A sprite actor's picture centred on its projected point at its depth,
// scaled by `scale` (8.8) in both directions.
void stream_sprite_emit(const Vertex& centre, i32 scale, const BankImage& image);
