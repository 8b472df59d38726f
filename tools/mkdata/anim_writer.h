// Writer of alien animation records (the records that the overlay's named
// entries and the scripts' animation operands point at): rate, frames,
// track offsets, root motion, reference-point tracks, then the tracks.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mkdata/command_file_writer.h"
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

// An animation of `frames` frames at `rate` with a matrix track for every
// part of the model, `pose` giving the part's matrix at a frame
// (translations in 1/128 units).
using PartPose = std::function<Matrix12(const std::string& part, int frame)>;
AnimSource posed_anim(const ModelSource& model, int frames, f32 rate, const PartPose& pose);
// A turn of `degrees` about the z axis through (px, py), then a shift.
Matrix12 turn_z(f64 degrees, f32 px = 0, f32 py = 0, Vec shift = {});
// A turn of `degrees` about the x axis through the height pz (y = 0).
Matrix12 turn_x(f64 degrees, f32 pz);
// A scale about the point p, then a shift.
Matrix12 scaled(f32 s, Vec p = {}, Vec shift = {});

}  // namespace mkdata
