// The header of a RIFF WAVE image as the sound layer reads it: the format
// chunk and the data chunk found by walking the chunks after the RIFF
// header (other chunks, such as "fact" or "LIST", are passed over). The
// three layouts the game's sound files use (a 16-byte format chunk, an
// 18-byte one, an 18-byte one followed by a "fact" chunk) put the data
// where the fixed offsets of those layouts say. Only PCM sound (plain, or
// named by an extensible format) of 8 or 16 bits, mono or stereo, is
// accepted; nothing outside the image is read, and a data chunk that claims
// more than the image holds gives the whole sample frames that are there.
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
