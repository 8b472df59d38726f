// The movie's video decoders: a frame is a grid of 8x8-pixel blocks written
// into the back video buffer, reading earlier pixels from the same buffer
// and from the other buffer (the previous frame).
//
// Three codings exist. The first gives every block a 16-bit value (new
// pixels, or a copy from this frame or the last); the second gives values
// only to blocks that a change-bit stream marks; the third gives every
// block a 4-bit code from a map, each code taking its own bytes from the
// coded frame. The first two come in 8-bit and true-colour forms, the third
// in 8-bit, 8-bit half-height and true-colour variants.
//
// Every decoder checks the frame's region against the buffers, every copy
// source against the buffer it reads, and every byte it takes against the
// stream it comes from; a frame that breaks any of these makes the decoder
// return false (the player ends the movie as invalid).
#pragma once

#include <span>

#include "shell/types.h"

// The buffers' shape, set by every video buffer set-up.
struct MveGeometry {
  u32 pixel_bytes;  // 1 (8-bit) or 2 (true colour)
  u32 pitch;        // bytes a buffer row, width in blocks x 8 x pixel_bytes
  u32 fields;       // interleaved fields n (1 unless the set-up says more)
  u32 rows;         // rows of each buffer
  i32 row_table[256];  // a signed byte dy indexes dy x pitch
};

// Where the last decoded frame lies, for showing it.
struct MveRegion {
  u32 x_bytes;
  u32 y_rows;
  u32 width_bytes;
  u32 height_rows;
};

// The two buffers while a frame is decoded: the back buffer being built and
// the other one, both `size` bytes.
struct MveVideo {
  MveGeometry geometry;
  u8* back;
  u8* other;
  size_t size;
  MveRegion region;
};

extern MveVideo mve_video;

// Sets the geometry for buffers of width x height blocks of `fields` fields
// and rebuilds the row table. `rows` is the buffers' real row count.
void mve_geometry_set(u32 width_blocks, u32 rows, u32 fields, u32 pixel_bytes);
void mve_row_table_init();

// Motion of the near table (codes 2 and 3) and of the previous-frame table
// (code 4).
struct MveMotion {
  i8 dx, dy;
};
MveMotion mve_near_motion(u8 b);
MveMotion mve_previous_motion(u8 b);

// First coding: width x height x fields u16 values, then the pixel stream.
bool mve_decode_values(std::span<const u8> coded, u32 x, u32 y, u32 width, u32 height);
// Second coding: the change bits (u16 words), the values of the changed
// blocks and the pixel stream.
bool mve_decode_changed(std::span<const u8> change_bits, std::span<const u8> values, std::span<const u8> pixels,
                        u32 x, u32 y, u32 width, u32 height);
// The true-colour forms of the first two codings (the 8-bit entries hand
// true-colour buffers to them).
bool mve_decode_values16(std::span<const u8> coded, u32 x, u32 y, u32 width, u32 height);
bool mve_decode_changed16(std::span<const u8> change_bits, std::span<const u8> values, std::span<const u8> pixels,
                          u32 x, u32 y, u32 width, u32 height);

// Third coding: one map byte a pair of blocks (left code in the low nibble),
// the coded frame block after block.
bool mve_decode_blocks8(std::span<const u8> map, std::span<const u8> coded, u32 x, u32 y, u32 width, u32 height);
// Each block as 8 pixels by 4 rows (the half-height display modes).
bool mve_decode_blocks8_half(std::span<const u8> map, std::span<const u8> coded, u32 x, u32 y, u32 width,
                             u32 height);
// True colour: the coded frame starts with the offset of a second stream
// that carries the motion bytes of codes 2, 3 and 4.
bool mve_decode_blocks16(std::span<const u8> map, std::span<const u8> coded, u32 x, u32 y, u32 width, u32 height);
