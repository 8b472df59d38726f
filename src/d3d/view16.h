// The 16-bit forms of the software 2D primitives: they write into the
// 600 x 360 view of the back surface (under backsurface_lock) and take every
// colour through ColourLookup16. Each stays inside the view, whatever the
// rectangles, counts and positions it is given.
#pragma once

#include <span>

#include "render/sprite_scaled.h"
#include "shell/types.h"

// Colour-fills the view with the pixel of colour index 0 / 16.
void view16_clear();
void view16_fill_entry16();
// Writes a whole 8-bit 600 x 360 picture (pitch 600) into the view.
void view16_present(const u8* picture);
// Writes n copies of the pixel of `index`; gives the pointer behind the last.
u16* span16_fill(u16* out, u8 index, int n);
// Adds tint selector & 3 to every pixel of the inclusive view rectangle,
// channel by channel, capped, in the display's pixel format.
void tint_rect16(int selector, int left, int top, int right, int bottom);
// Decodes a run-length picture of u16 control words into the view at `out`
// (a locked view, pitch bytes a row): a word with the top bit clear counts
// groups of 4 literal index bytes; 0xFF00 ends; 0xFF01..0xFF03 are followed
// by 1..3 literal index bytes; any other word with the top bit set skips
// (word & 0x0FFF) pixels. The output wraps every 600 pixels and ends after
// 360 rows; the data is never read past its end.
void rle_decode16(std::span<const u8> data, const u16* lookup, u8* out, int pitch);

// The 16-bit form of the scaled shaded-sprite routine: the same run list and
// sampling as shade_run_list_scaled, with the shaded pixel of shade k and
// colour c being shade_table[k * 256 + c] and an unshaded one
// colour_table[c].
struct ShadeScaled16Params {
  u32 x_fraction_start;  // 16-bit fractions in the top half of the word
  u32 y_fraction;
  u32 x_step_fraction;
  u32 y_step_fraction;
  u32 x_step_whole;
  u32 source_row_step;
  const u8* source;  // pitch 1024
  u8* dest;          // the view's first pixel
  int dest_pitch;    // bytes
  std::span<const u8> list;
  const u16* shade_table;   // 65536 pixels
  const u16* colour_table;  // 256 pixels
};
void shade_run_list_scaled16(ShadeScaled16Params& params);

// The 16-bit span record of the sprite drawers: the stepping fields of
// SpanBlitParams (dest a 16-bit pixel, dest_line_add in bytes) and the
// copy of ColourLookup16 the drawer puts in before each call.
struct SpanBlit16Params {
  SpanBlitParams span;
  u16 lookup[256];
};
// Colour 0 is not written.
void scale_blit16_masked(SpanBlit16Params& params);
void scale_blit16(SpanBlit16Params& params);
