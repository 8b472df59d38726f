// The header of a RIFF WAVE image as the sound layer reads it: fields at
// fixed offsets from the image start, for the three layouts the game's
// sound files use (a 16-byte format chunk; an 18-byte one; an 18-byte one
// followed by a "fact" chunk). Only PCM sound of 8 or 16 bits, mono or
// stereo, whose format and data chunks lie where the layout puts them and
// inside the image, is accepted.
#pragma once

#include <span>

#include "shell/types.h"

struct WaveHeader {
  std::span<const u8> data;  // the sample bytes, inside the image
  int channels;
  u32 rate;
  int block_align;
  int bits;
};

// False when the image is not a sound the layer can play.
bool wave_read_header(std::span<const u8> image, WaveHeader& out);
