// Scaled sprites of d3dgame: a flying chunk's or an alien's picture is an
// image of a chunk atlas, drawn as one textured quad at its depth in the
// scene, where the software build scales it into the 8-bit view.
#pragma once

#include "d3d/chunk_atlas.h"
#include "render/sprite_scaled.h"
#include "shell/types.h"

// The atlas image that holds the frame starting at `frame` (a pixel pointer
// into one of the atlases' image sets); false when no atlas holds it.
bool chunk_atlas_image(const u8* frame, ChunkAtlas** atlas, i32* image);

// Draws image `image` of the atlas over the rectangle where
// draw_sprite_scaled would put `sprite` (its centre, picture size and
// scales; its pixels and span routine are not used), clipped to the camera's
// viewport, with all four corners at `depth`.
void emit_sprite_quad(const SpriteDraw& sprite, const ChunkAtlas& atlas, i32 image, f32 depth);

// The two together: draws the sprite from the atlas holding its frame;
// nothing when none does.
void draw_sprite_d3d(const SpriteDraw& sprite, f32 depth);
