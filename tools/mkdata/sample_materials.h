// The material and overlay files of the sample data set.
#pragma once

#include <string>
#include <vector>

#include "mkdata/material_writer.h"
#include "mkdata/textures.h"
#include "mkdata/writers.h"

namespace mkdata {

// Colour ramps the sample textures are drawn in, all in the level part of a
// palette (64..255), so that a level palette that fills these ranges with
// ramps shows them well.
constexpr Ramp RAMP_METAL{64, 24};    // cool greys
constexpr Ramp RAMP_BRICK{88, 24};    // reds and browns
constexpr Ramp RAMP_RUST{112, 16};    // oranges
constexpr Ramp RAMP_SLIME{128, 16};   // greens
constexpr Ramp RAMP_WATER{144, 16};   // blues
constexpr Ramp RAMP_WARNING{160, 16}; // yellows
constexpr Ramp RAMP_DARK{176, 16};    // near blacks

// A level palette for these ramps: the system colours in 0..63, each ramp
// from dark to light in its range, the rest of the palette dim grey but for
// the static colours at the top.
Palette sample_level_palette();

// The textures of a level: panels, bricks, a colour-keyed grate, warning
// stripes, an animated wave (delta frames), the nine sprite and ribbon
// materials the debris of every level looks up by name, and the
// explosion's frames (EXPLODE).
std::vector<MaterialEntry> sample_level_materials(int level_dir);
// EXPLODE's frames are this many texels square.
constexpr int EXPLODE_SIZE = 32;
// A wrapping texture `size` texels square animated by `frames` delta frames
// of a rolling wave in the ramp.
MaterialEntry wave_material(const char* name, int size, Ramp ramp, int frames);
// FALL3D\FALL3D_<n>.MTI: LEVEL<n>, POD<n>, L<n>_C0001..8 and the skins of the
// fall's models (FALLSKIN, FALLBANG).
std::vector<MaterialEntry> sample_fall_materials(int n);
// FALLBANG's frames are this many texels square.
constexpr int FALLBANG_SIZE = 32;
// STREAM\STREAM.MTI and MISC\STATS.MTI.
std::vector<MaterialEntry> sample_stream_materials();
std::vector<MaterialEntry> sample_stats_materials();

// Every material file of the set: (path under the data directory, bytes).
std::vector<std::pair<std::string, Bytes>> sample_material_files();

}  // namespace mkdata
