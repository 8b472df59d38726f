// The block copy every video decoder shares: a block moves row by row from
// the top, each row as 4-byte words from left to right, every word read just
// before it is written. A source that overlaps the block being written
// (a copy inside the back buffer) therefore reads pixels this copy has
// already written, as the movies expect.
#pragma once

#include <cstring>

#include "shell/types.h"

// Copies `rows` rows of `width` bytes (a multiple of 4), `row_step` bytes
// apart, from `source` + `from` to `target` + `to`; both buffers hold `size`
// bytes. False, copying nothing, when the source lies outside its buffer.
// The target must lie inside its buffer.
inline bool block_copy(u8* target, size_t to, const u8* source, i64 from, u32 rows, size_t row_step, u32 width,
                       size_t size) {
  if (from < 0 || u64(from) + u64(rows - 1) * row_step + width > size) return false;
  const u8* src = source + from;
  u8* dst = target + to;
  if (source != target) {
    for (u32 r = 0; r < rows; ++r) std::memcpy(dst + r * row_step, src + r * row_step, width);
    return true;
  }
  for (u32 r = 0; r < rows; ++r)
    for (u32 w = 0; w < width; w += 4) {
      u32 word;
      std::memcpy(&word, src + r * row_step + w, 4);
      std::memcpy(dst + r * row_step + w, &word, 4);
    }
  return true;
}
