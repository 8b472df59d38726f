// Writer of MVE movies: the header, chunks of opcodes, the opcodes' data,
// delta-coded sound and an 8-bit encoder of the block-coded frames. The
// encoder keeps its own copy of the player's two video buffers, so every
// frame it writes decodes to exactly the picture it was given.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "mkdata/writers.h"

namespace mkdata {

// Opcode numbers.
enum MveOpcode : u8 {
  MVE_END = 0,
  MVE_END_CHUNK = 1,
  MVE_TIMER = 2,
  MVE_SOUND_SETUP = 3,
  MVE_SYNC = 4,
  MVE_VIDEO_SETUP = 5,
  MVE_FRAME_VALUES = 6,
  MVE_SHOW = 7,
  MVE_SOUND = 8,
  MVE_SILENCE = 9,
  MVE_GRAPHICS_MODE = 10,
  MVE_PALETTE_RAMPS = 11,
  MVE_PALETTE = 12,
  MVE_PALETTE_PACKED = 13,
  MVE_CHANGE_BITS = 14,
  MVE_BLOCK_MAP = 15,
  MVE_FRAME_CHANGED = 16,
  MVE_FRAME_BLOCKS = 17,
};

// The 26-byte file header.
Bytes mve_header();
// One opcode: u16 length, number, version, data.
Bytes mve_op(u8 opcode, u8 version, std::span<const u8> data = {});
// One chunk: u16 length, u16 type, the opcodes.
Bytes mve_chunk(std::span<const u8> opcodes, u16 type = 0);

// A movie built chunk by chunk.
struct MveFile {
  Bytes chunk;  // opcodes of the open chunk
  Bytes file = mve_header();
  void op(u8 opcode, u8 version, std::span<const u8> data = {});
  // Ends the open chunk with opcode 1 (or the movie's end) and adds it.
  void end_chunk(u16 type = 0);
  // Ends the movie: a last chunk with opcode 0 and the four bytes a reader
  // of the next chunk's header expects.
  Bytes finish();
};

// Opcode data.
Bytes mve_timer_data(u32 rate_us, u16 subdivision);
// Version 1 layout: u16 0, flags, rate, u32 buffer length.
Bytes mve_sound_setup_data(u16 flags, u16 rate, u32 length);
// Version 0 (width, height), 1 (+ count) or 2 (+ true colour).
Bytes mve_video_setup_data(u8 version, u16 width, u16 height, u16 count = 1, u16 true_colour = 0);
// Frames of every coding: x, y, width, height in blocks, the swap flag and
// the coded frame.
Bytes mve_frame_data(u16 x, u16 y, u16 width, u16 height, bool swap, std::span<const u8> coded);
Bytes mve_show_data(u16 start, u16 count);
Bytes mve_show_data(u16 start, u16 count, u16 flags);
Bytes mve_sound_data(u16 sequence, u16 mask, u16 length, std::span<const u8> bytes);
Bytes mve_silence_data(u16 sequence, u16 mask, u16 length);
// Entries from `start`, RGB 0..63.
Bytes mve_palette_data(u16 start, std::span<const u8> rgb);
// Opcode 11: two ramps, each a start entry, rows and columns.
Bytes mve_palette_ramps_data(u8 start0, u8 rows0, u8 columns0, u8 start1, u8 rows1, u8 columns1);
// Opcode 13: the entries of `palette` (768 bytes, RGB 0..63) that `sent`
// marks, as 32 groups of a mask byte and the marked entries' colours.
Bytes mve_palette_packed_data(std::span<const u8> palette, const std::array<bool, 256>& sent);
// Opcode 10: the graphics mode the movie was made for.
Bytes mve_graphics_mode_data(u16 mode);

// Delta-coded sound: the starting sample(s), then one code a sample chosen
// greedily (the nearest reachable value, carried forward). Samples of a
// stereo stream are interleaved. The decoded length is samples x 2.
Bytes mve_compress_sound(std::span<const i16> samples, bool stereo);

// The 8-bit encoder of all three codings. Every frame swaps the buffers
// first (its swap flag is set), as the player does.
struct MveBlockEncoder {
  u32 width_blocks = 0, height_blocks = 0;
  std::vector<u8> front, back;  // the player's other and back buffers
  // Third coding: how often each code was written, by the code's layout
  // (0 the first; 1 to 3 the others of codes 7 to 10, in the order the
  // decoder tells them apart). Code 6 counts its skips.
  std::array<std::array<u32, 4>, 16> uses{};
  u32 varied = 0;  // blocks coded with `vary` so far
  MveBlockEncoder(u32 width_blocks, u32 height_blocks);
  // Third coding of a whole frame (width x 8 by height x 8 bytes): the block
  // map (opcode 15) and the frame data (opcode 17). Each block takes the
  // code of the fewest bytes that gives it exactly; runs of pairs that the
  // back buffer already holds are skipped. With `vary`, each block that
  // neither buffer holds takes, in turn, one of all the pattern codes and
  // layouts that give it exactly (a frame that shows every layout).
  struct Frame {
    Bytes map;
    Bytes frame;  // opcode 17's data, position and swap flag included
  };
  Frame encode(std::span<const u8> picture, bool vary = false);
  // First coding (opcode 6): a value a block, a copy from the previous frame
  // or of a new block of this frame where one matches, else new pixels.
  Bytes encode_values(std::span<const u8> picture);
  // Second coding: the change bits (opcode 14) of the blocks the back
  // buffer does not hold already, their values (opcode 15) and the frame
  // with the new blocks' pixels (opcode 16).
  struct Changed {
    Bytes change_bits;
    Bytes values;
    Bytes frame;
  };
  Changed encode_changed(std::span<const u8> picture);
};

}  // namespace mkdata
