#include "render/flat_fill.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/screen_buffer.h"

namespace {

bool corner_in_view(const Vertex& v) {
  return v.sx >= 0.0f && v.sx < static_cast<f32>(SCREEN_W) && v.sy >= 0.0f && v.sy < static_cast<f32>(SCREEN_H + 1);
}

// Walks the rows of the triangle and calls fill(row start, left, right) with
// the inclusive pixel range of each row: from the left edge's column to the
// right edge's, or with `open_right` to the column before the right edge's
// (where a neighbour sharing that edge starts), unless the edge lies in the
// view's last column or beyond it.
template <class Fill>
void walk_triangle(const Vertex& a, const Vertex& b, const Vertex& c, bool open_right, Fill fill) {
  if (!ScreenBuffer || !corner_in_view(a) || !corner_in_view(b) || !corner_in_view(c)) return;
  // Corners are floored (all of them are on the screen, so truncation is floor).
  const i32 ya = static_cast<i32>(a.sy), yb = static_cast<i32>(b.sy), yc = static_cast<i32>(c.sy);
  if (yc <= ya) return;
  const i32 xa = static_cast<i32>(a.sx), xb = static_cast<i32>(b.sx), xc = static_cast<i32>(c.sx);

  i32 long_x = (xa << 16) | 0x8000;
  const i32 long_step = ((xc - xa) * 65536) / (yc - ya);
  u8* row = ScreenBuffer + ya * SCREEN_PITCH;
  auto rows = [&](i32 count, i32& short_x, i32 short_step, bool long_left) {
    for (i32 i = 0; i < count; ++i) {
      i32 left = (long_left ? long_x : short_x) >> 16;
      i32 right = (long_left ? short_x : long_x) >> 16;
      left = std::max(left, 0);
      right = right < SCREEN_W - 1 ? right - (open_right ? 1 : 0) : SCREEN_W - 1;
      if (right >= left) fill(row, left, right);
      row += SCREEN_PITCH;
      long_x += long_step;
      short_x += short_step;
    }
  };
  // Halves without rows are skipped (no division by their zero height). The
  // upper half takes its sides from the slopes, the lower half from where
  // the long edge stands at row yb.
  if (yb > ya) {
    i32 short_x = (xa << 16) | 0x8000;
    const i32 short_step = ((xb - xa) * 65536) / (yb - ya);
    rows(yb - ya, short_x, short_step, long_step < short_step);
  }
  if (yc > yb) {
    i32 short_x = (xb << 16) | 0x8000;
    const i32 short_step = ((xc - xb) * 65536) / (yc - yb);
    rows(yc - yb, short_x, short_step, long_x < short_x);
  }
}

}  // namespace

void fill_triangle_flat(i32 colour, const Vertex& a, const Vertex& b, const Vertex& c) {
  const u8 value = static_cast<u8>(colour);
  walk_triangle(a, b, c, false,
                [value](u8* row, i32 left, i32 right) { std::memset(row + left, value, right - left + 1); });
}

// A pixel under two translucent triangles that share an edge would be
// blended twice, a light seam along every such edge (the stream's walls, a
// fanned glass pane): each row stops before the right edge's column.
void fill_triangle(const u8* table, const Vertex& a, const Vertex& b, const Vertex& c) {
  if (!table) return;
  walk_triangle(a, b, c, true, [table](u8* row, i32 left, i32 right) {
    for (i32 x = left; x <= right; ++x) row[x] = table[row[x]];
  });
}
