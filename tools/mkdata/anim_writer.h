// Writer of alien animation records (the records that the overlay's named
// entries and the scripts' animation operands point at): rate, frames,
// track offsets, root motion, reference-point tracks, then the tracks.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "mkdata/writers.h"

namespace mkdata {

using Vec = std::array<f32, 3>;
// A 3 x 4 matrix, rows of three rotation terms and a translation.
using Matrix12 = std::array<f32, 12>;

// One track: a matrix track (step 0) holds the part's base vertices and a
// matrix a frame; a delta track holds the base vertices and, for some
// frames, a delta a vertex (s8 x, y, z, times the step).
struct AnimTrackSource {
  std::string part;  // up to 15 characters
  f32 step = 0;
  u8 shift_rotation = 1;      // a rotation term v stands for v / (32768 >> shift)
  u8 shift_translation = 15;  // a translation term likewise (15: whole units)
  std::vector<Vec> base;
  std::vector<Matrix12> matrices;  // matrix track: one per frame
  std::vector<std::pair<i16, std::vector<std::array<i8, 3>>>> deltas;  // delta track: (frame, deltas), rising
};

struct AnimSource {
  f32 rate = 1;
  u32 frames = 1;
  std::vector<Vec> root;  // root motion of each frame (missing frames: none)
  std::vector<AnimTrackSource> tracks;
  std::vector<std::vector<Vec>> refs;  // per reference-point track, a point a frame
};

Bytes anim_data(const AnimSource& anim);

}  // namespace mkdata
