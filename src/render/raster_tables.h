// Tables the rasteriser builds once at start-up: reciprocals of span and
// segment lengths for the span fillers, and the sideways offsets of the
// shimmer effect.
#pragma once

#include <array>

#include "shell/types.h"

constexpr int RECIPROCAL_ENTRIES = 640;
constexpr int SHIMMER_ENTRIES = 1384;  // start index up to 1023, plus one per view row

struct RasterTables {
  // Entry 0 is 1.0, entry i is 1 / i.
  std::array<f32, RECIPROCAL_ENTRIES> ReciprocalTable;
  // Entry i is trunc(sin(360 i / 64 degrees) * 4 sin(360 i / 256 degrees)): -3..3, period 256.
  std::array<i8, SHIMMER_ENTRIES> ShimmerTable;
};

extern RasterTables raster_tables;

void RasterInit();
void RasterShutdown();
void BuildRasterTables();
