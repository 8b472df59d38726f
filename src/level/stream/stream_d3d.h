// What d3dgame does besides swgame in the stream level: the level's
// textures, made at load and given back at the end; the backdrop and the
// tube's walls, drawn in colour indices as swgame draws them, shown in the
// 16-bit view; the lights and the planet as textured quads and the models
// through the device over them, in one scene a frame.
#pragma once

#include "render/vertex.h"
#include "shell/bank.h"
#include "shell/types.h"

// After the level's palette and pictures are loaded; fills the view with
// colour 16.
void stream_textures_make();
void stream_textures_free();
// The 8-bit picture drawn so far into the view, then the scene's opening;
// and its closing.
void stream_scene_begin();
void stream_scene_end();
// A sprite actor's picture centred on its projected point at its depth,
// scaled by `scale` (8.8) in both directions.
void stream_sprite_emit(const Vertex& centre, i32 scale, const BankImage& image);
