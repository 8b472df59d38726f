// Procedural textures of the sample data: each a width x height picture of
// palette indices drawn from a ramp of `shades` colours starting at `base`.
#pragma once

#include <vector>

#include "shell/types.h"

namespace mkdata {

struct Ramp {
  u8 base;
  u8 shades;
};

// Riveted metal panels with bevelled seams.
std::vector<u8> texture_panels(int width, int height, Ramp ramp, u32 seed);
// Courses of bricks with mortar joints, each brick shaded on its own.
std::vector<u8> texture_bricks(int width, int height, Ramp ramp, u32 seed);
// A floor grate: bars with holes of colour 0 between them (for colour-keyed
// materials).
std::vector<u8> texture_grate(int width, int height, Ramp ramp, int cell);
// Diagonal warning stripes of two ramps.
std::vector<u8> texture_stripes(int width, int height, Ramp a, Ramp b, int period);
// Frames of an animated texture: a rolling wave pattern, one frame per step.
std::vector<std::vector<u8>> texture_wave_frames(int width, int height, Ramp ramp, int frames);
// A checkerboard whose texels also tell their coordinates: the high nibble is
// v / 8 and the low nibble u / 8 (modulo 16), offset by the ramp base.
std::vector<u8> texture_grid(int width, int height, u8 base);

}  // namespace mkdata
