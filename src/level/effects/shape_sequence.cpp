/*
 * Reads single frames out of raw sequence bytes: the frame lookup takes the checked count first,
 * so the table entry it reads lies inside the bytes.
 */
#include "level/effects/shape_sequence.h"

#include "shell/bytes.h"

i32 shape_sequence_count(std::span<const u8> sequence) {
  if (sequence.size() < 4) return 0;
  const i32 count = get_i32le(sequence.data());
  // Widened to u64 so that a huge count cannot overflow the product.
  if (count <= 0 || !range_ok(4, u64(count) * 4, sequence.size())) return 0;
  return count;
}

bool shape_sequence_frame(std::span<const u8> sequence, i32 index, RleShape& out) {
  const i32 count = shape_sequence_count(sequence);
  if (index < 0 || index >= count) return false;
  const i32 offset = get_i32le(sequence.data() + 4 + 4 * size_t(index));
  if (offset < 0 || u64(offset) >= sequence.size()) return false;
  return rle_shape_from(sequence.subspan(size_t(offset)), out);
}
