// Scaled sprites: a picture drawn at any size through a span routine that
// either copies with colour 0 transparent or blends through a 256 x 256
// table, clipped to a rectangle of the view or of any 8-bit buffer.
#pragma once

#include "shell/types.h"

// What the sprite drawers hand to a span routine. The fractions are 16-bit
// fractions held in the top half of a 32-bit word, so that adding a step
// carries out of the word exactly when the whole part grows.
struct SpanBlitParams {
  const u8* source;      // first source pixel of the first line
  u8* dest;              // first destination pixel
  i32 dest_line_add;     // destination pitch minus width
  i32 source_pitch;      // = the sprite's width
  i32 width;             // pixels per line
  i32 lines;
  u32 x_step_whole;
  u32 x_step_fraction;
  u32 x_start_fraction;
  u32 vertical_step;     // source bytes per line: width x whole part of the y step
  u32 y_step_fraction;
  u32 y_fraction;        // accumulator, from its start value
  const u8* blend_table;
};

using SpanRoutine = void (*)(SpanBlitParams& params);

struct SpriteDraw {
  i32 centre_x, centre_y;  // screen position of the sprite's centre
  i32 scale_x, scale_y;    // 8.8 fixed point, 256 = natural size
  i32 width, height;       // source picture, width bytes a row
  const u8* pixels;
  SpanRoutine span;        // blit_span_masked, blit_span_blend or the caller's own
  const u8* blend_table;   // 256 x 256, index source * 256 + destination
};

// Draws the sprite into the view, clipped to the camera's viewport (origin,
// width and height of camera_block).
void draw_sprite_scaled(const SpriteDraw& sprite);
// The same into any 8-bit buffer, clipped to 0..clip_width and 0..clip_height.
void draw_sprite_scaled_to(const SpriteDraw& sprite, int clip_width, int clip_height, int dest_pitch, u8* dest_base);

// Copies the non-zero source pixels.
void blit_span_masked(SpanBlitParams& params);
// A non-zero source pixel s over destination d becomes table[s * 256 + d].
void blit_span_blend(SpanBlitParams& params);
