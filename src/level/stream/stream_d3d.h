// What d3dgame does besides swgame in the stream level: the level's
// textures and its 16-bit background surface, made at load and given back
// at the end; the backdrop blitted from that surface; the tube's walls as
// translucent triangles, a colour at each corner, through the triangle
// clipper; the lights and the planet as textured quads, all in one scene a
// frame.
#pragma once

#include "render/vertex.h"
#include "shell/files/bank.h"
#include "shell/types.h"

// After the level's palette and pictures are loaded; fills the view with
// colour 16.
void stream_textures_make();
void stream_textures_free();
// The backdrop blitted into the view with its column x and row y at the
// view's top-left corner (the surface made again first when the palette has
// changed); then the scene's opening. And its closing.
void stream_scene_begin(i32 x, i32 y);
void stream_scene_end();
// A sprite actor's picture centred on its projected point at its depth,
// scaled by `scale` (8.8) in both directions.
void stream_sprite_emit(const Vertex& centre, i32 scale, const BankImage& image);
