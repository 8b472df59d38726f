// Writer of shape sequences: an s32 frame count, one s32 offset per frame
// counted from the start of the count, then the frames' run-length shapes
// (the hero's animations, the inventory icons, the inset noise).
#pragma once

#include <vector>

#include "mkdata/writers.h"

namespace mkdata {

Bytes write_shape_sequence(const std::vector<Bytes>& shapes);

// A sequence of n one-pixel frames (hot spot 0, 0), frame f in colour
// first_colour + f: the tests tell frames apart by the pixel drawn.
Bytes pixel_sequence(int n, int first_colour);

}  // namespace mkdata
