// Writer of MVE movies: the header, chunks of opcodes, the opcodes' data,
// delta-coded sound and an 8-bit encoder of the block-coded frames. The
// encoder keeps its own copy of the player's two video buffers, so every
// frame it writes decodes to exactly the picture it was given.
#pragma once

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

// Delta-coded sound: the starting sample(s), then one code a sample chosen
// greedily (the nearest reachable value, carried forward). Samples of a
// stereo stream are interleaved. The decoded length is samples x 2.
Bytes mve_compress_sound(std::span<const i16> samples, bool stereo);

// The 8-bit block encoder of the third coding.
struct MveBlockEncoder {
  u32 width_blocks = 0, height_blocks = 0;
  std::vector<u8> front, back;  // the player's other and back buffers
  MveBlockEncoder(u32 width_blocks, u32 height_blocks);
  // Codes a whole frame (width x 8 by height x 8 bytes): the block map
  // (opcode 15) and the frame data (opcode 17), swapping the buffers first
  // as the frame's swap flag says.
  struct Frame {
    Bytes map;
    Bytes frame;  // opcode 17's data, position and swap flag included
  };
  Frame encode(std::span<const u8> picture);
};

}  // namespace mkdata
