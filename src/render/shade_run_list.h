// Shade run lists: precomputed lists that shade whole frames in groups of 4
// pixels through a 256 x 256 table (used by the free-fall level).
//
// A list holds 180 line records; record k applies to view rows 2k and
// 2k + 1. Counts are u32 and count groups of 4 pixels from the left edge of
// the row:
//   shade_run_list:        n1, n1 groups of 4 shade bytes, a count of groups
//                          left as they are, n2, n2 groups of 4 shade bytes
//   shade_run_list_scaled: n1, n1 groups of 4 shade bytes, a count of groups
//                          copied unshaded, n3, n3 groups of 4 shade bytes
// A shaded pixel p with shade byte k becomes table[k * 256 + p]. A list is
// never read past its end, and no row is written past column 600.
#pragma once

#include <span>

#include "shell/types.h"

constexpr int SHADE_LINE_RECORDS = 180;

// Shades the 600 x 360 frame at `dest` (pitch 600) in place.
void shade_run_list(u8* dest, std::span<const u8> list, const u8* table);

struct ShadeScaledParams {
  u32 x_fraction_start;  // 16-bit fractions in the top half of the word
  u32 y_fraction;
  u32 x_step_fraction;
  u32 y_step_fraction;
  u32 x_step_whole;
  u32 source_row_step;   // bytes the source row moves per view row
  const u8* source;      // a picture of pitch 1024, sampled with the steps
  u8* dest;              // 600 x 360, pitch 600
  std::span<const u8> list;
  const u8* table;
};

// Writes every pixel of the view from the sampled source: shaded groups as
// table[k * 256 + sample], copied groups as the sample.
void shade_run_list_scaled(ShadeScaledParams& params);
