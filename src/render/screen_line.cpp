#include "render/screen_line.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "render/blend_table.h"
#include "render/screen_buffer.h"

namespace {

// Walks the line as runs: along the longer axis in dy + 1 (or dx + 1) runs
// whose lengths come from a 16.16 accumulator, so that every run is as long
// as the slope says and the whole line has max(dx, dy) + 1 pixels.
template <class Plot>
void walk_line(i32 x0, i32 y0, i32 x1, i32 y1, Plot plot) {
  if (!ScreenBuffer) return;
  x0 = std::clamp(x0, 0, SCREEN_W - 1), x1 = std::clamp(x1, 0, SCREEN_W - 1);
  y0 = std::clamp(y0, 0, SCREEN_H - 1), y1 = std::clamp(y1, 0, SCREEN_H - 1);
  if (x0 > x1) std::swap(x0, x1), std::swap(y0, y1);
  const i32 dx = x1 - x0, dy = std::abs(y1 - y0);
  const i32 ystep = y1 < y0 ? -1 : 1;
  i32 x = x0, y = y0;
  if (dx < dy) {
    // dx + 1 columns, one row per pixel.
    const i32 step = ((dy + 1) << 16) / (dx + 1);
    i32 acc = 0x8000, left = dy + 1;
    for (i32 col = 0; col <= dx; ++col) {
      i32 run = col == dx ? left : ((acc + step) >> 16) - (acc >> 16);
      acc += step;
      left -= run;
      for (i32 i = 0; i < run; ++i, y += ystep) plot(ScreenBuffer + y * SCREEN_PITCH + x);
      ++x;
    }
  } else {
    // dy + 1 rows, one column per pixel.
    const i32 step = ((dx + 1) << 16) / (dy + 1);
    i32 acc = 0x8000, left = dx + 1;
    for (i32 r = 0; r <= dy; ++r) {
      i32 run = r == dy ? left : ((acc + step) >> 16) - (acc >> 16);
      acc += step;
      left -= run;
      for (i32 i = 0; i < run; ++i, ++x) plot(ScreenBuffer + y * SCREEN_PITCH + x);
      y += ystep;
    }
  }
}

}  // namespace

void draw_line(i32 colour, i32 x0, i32 y0, i32 x1, i32 y1) {
  const u8 c = static_cast<u8>(colour);
  walk_line(x0, y0, x1, y1, [c](u8* p) { *p = c; });
}

void draw_line_translucent(i32 index, i32 x0, i32 y0, i32 x1, i32 y1) {
  if (!BlendTables || index < 0 || index >= BlendTableCount) return;
  const u8* table = BlendTables + index * 256;
  walk_line(x0, y0, x1, y1, [table](u8* p) { *p = table[*p]; });
}
