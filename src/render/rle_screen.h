// Run-length screen pictures: a full-view overlay with transparent areas
// (the sniper scope), stored as a stream of little-endian 16-bit control
// words that covers the 600 x 360 view as one run from its first pixel:
//   top bit clear      copy 4 * w literal bytes that follow the word
//   0xFF00             end of the picture
//   0xFF01 .. 0xFF03   copy 1, 2 or 3 literal bytes that follow the word
//   other, top bit set skip (w & 0x0FFF) pixels, left as they are
#pragma once

#include <span>

#include "shell/types.h"

// Draws the stream over the ScreenBuffer. A stream that would run past the
// view or past its own end stops there (logged).
void draw_rle_screen(std::span<const u8> stream);
