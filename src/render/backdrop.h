// The level's panoramic sky picture behind the 3D view, scrolled by the
// camera's heading and pitch, and the state the reflection fill reads.
#pragma once

#include <cstddef>

#include "shell/types.h"

struct Backdrop {
  // Set at level load.
  const u8* picture;  // H rows of W + 4 bytes; a second picture directly behind when second_fill is set
  size_t picture_bytes;  // memory behind `picture` (nothing is read beyond it)
  i32 W, H;
  i32 picture_size;  // (W + 4) x H: from the first picture to the second
  u32 fill_above, fill_below;  // a colour in each of the four bytes
  i32 second_fill;  // the second picture and its fill words are present
  u32 second_fill_a, second_fill_b;
  i32 vertical_offset, horizontal_offset;
  // Set by every draw_backdrop call.
  i32 start_column;
  i32 start_row;
  i32 pitch_offset;  // trunc(H x sine of the view pitch)
};

extern Backdrop backdrop;
// 0 draws the picture, 1 fills the view with colour 16, any other value
// (the program uses -1) draws nothing.
extern i32 BackdropMode;

// Draws the backdrop into the rectangle of the view at `origin` (x, y; null:
// the top-left pixel) of `size` (width, height; the width a multiple of 4),
// and updates the per-frame fields.
void draw_backdrop(const i32* origin, const i32* size);
