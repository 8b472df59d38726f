// Shape sequences of the level's sprite bank: an s32 frame count, then one
// s32 offset per frame counted from the start of the count, each leading to
// a run-length shape. The hero's animations, the inventory icons and the
// noise of the bullet insets are stored so.
#pragma once

#include <span>

#include "render/rle_shape.h"
#include "shell/types.h"

// The number of frames; 0 for a sequence too short to hold its own table.
i32 shape_sequence_count(std::span<const u8> sequence);
// Frame `index` into `out`; false (nothing drawn from it) when the index is
// outside the sequence or its offset leads outside the bytes.
bool shape_sequence_frame(std::span<const u8> sequence, i32 index, RleShape& out);
