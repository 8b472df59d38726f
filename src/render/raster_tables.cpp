#include "render/raster_tables.h"

#include <cmath>

RasterTables raster_tables;

namespace {
constexpr f64 DEGREES_TO_RADIANS = 0.01745329251994328;

f32 sin_degrees(f32 angle) { return static_cast<f32>(std::sin(static_cast<f64>(angle) * DEGREES_TO_RADIANS)); }
}  // namespace

void BuildRasterTables() {
  raster_tables.ReciprocalTable[0] = 1.0f;
  for (int i = 1; i < RECIPROCAL_ENTRIES; ++i) raster_tables.ReciprocalTable[i] = 1.0f / static_cast<f32>(i);

  for (int i = 0; i < SHIMMER_ENTRIES; ++i) {
    f32 slow = sin_degrees(static_cast<f32>(i) * 360.0f / 256.0f);
    f32 fast = sin_degrees(static_cast<f32>(i) * 360.0f / 64.0f);
    // The product of two f32 is exact in double precision, as in the extended
    // precision the table was first made with.
    f64 offset = static_cast<f64>(fast) * (4.0 * static_cast<f64>(slow));
    raster_tables.ShimmerTable[i] = static_cast<i8>(static_cast<i32>(offset));  // truncates toward zero
  }
}

void RasterInit() { BuildRasterTables(); }

void RasterShutdown() {}
