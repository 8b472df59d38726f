// The 16-bit display of d3dgame: every 8-bit colour index of the game's
// drawing becomes a 16-bit pixel through one lookup table.
#pragma once

#include "shell/types.h"

// One 16-bit pixel per colour index, in the display's pixel format.
extern u16 ColourLookup16[256];
// The packer of the display's pixel format (8-bit channels in).
extern u16 (*pack_rgb)(u8 red, u8 green, u8 blue);
// Converts n colour indices into n pixels.
void convert_row16(u16* out, const u8* in, int n);
