// Writer of FLIC animations (FLC, and the older FLI) and of their chunks.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "mkdata/writers.h"

namespace mkdata {

struct FlicFrame {
  Bytes pixels;                               // width x height
  std::optional<std::array<u8, 768>> palette;  // sent with the frame when it changes
};

// flc_fli_chunks: an FLC file (its header, speed in milliseconds) whose
// frames use the older chunks of FLI files, as a file converted from one
// keeps them.
enum class FlicKind { flc, fli, flc_fli_chunks };

// An animation: the first frame as a byte-run picture (or a plain copy when
// that is smaller), every later frame and the closing ring frame (back to
// the first) as deltas from the frame before; FLC frames use the word delta
// and 256-level colours, FLI frames the byte delta (or a plain copy where a
// line would need too many packets) and 64-level colours.
// The first frame must carry a palette. Speed: milliseconds (FLC) or 1/70
// seconds (FLI).
Bytes write_flic(FlicKind kind, int width, int height, u32 speed, const std::vector<FlicFrame>& frames);

// The pieces, for fixtures that need frames of their own.
// 128-byte header.
Bytes flic_header(FlicKind kind, u32 file_size, int frames, int width, int height, u32 speed, u32 frame1_offset,
                  u32 frame2_offset);
// A sub-chunk: u32 size, u16 type, the data, padded to an even size.
Bytes flic_chunk(u16 type, std::span<const u8> data);
// A frame: u32 size, u16 0xF1FA, u16 chunk count, 8 zero bytes, the chunks.
Bytes flic_frame(const std::vector<Bytes>& chunks);
// Chunk data of each type.
Bytes flic_colour_data(std::span<const u8, 768> palette, bool six_bit);
Bytes flic_byte_run_data(int width, int height, std::span<const u8> pixels);
Bytes flic_word_delta_data(int width, int height, std::span<const u8> before, std::span<const u8> after);
// Empty when a line would need more than 255 packets.
std::optional<Bytes> flic_byte_delta_data(int width, int height, std::span<const u8> before, std::span<const u8> after);

}  // namespace mkdata
