#include "render/effect_fills.h"

#include <algorithm>
#include <cstring>

#include "render/backdrop.h"
#include "render/fixed_point.h"
#include "render/raster_tables.h"
#include "render/screen_buffer.h"
#include "shell/float_int.h"
#include "shell/shell_state.h"

namespace {

// The polygon drawer hands over clipped corners; a corner off the screen
// (or not a number) can only come from broken geometry and draws nothing,
// as with the other fillers.
bool corner_in_view(const Vertex& v) {
  return v.sx >= 0.0f && v.sx < static_cast<f32>(SCREEN_W) && v.sy >= 0.0f && v.sy < static_cast<f32>(SCREEN_H + 1);
}

// The edge walk of both fills: 16.16 edges stepped by integer slopes, each
// row covering the columns left .. right - 1. Calls row(pixels of the row,
// row index from the top of the triangle, left, right) for the rows inside
// the view, with the columns cut to it.
template <class Row>
void effect_walk(const Vertex& a, const Vertex& b, const Vertex& c, Row row) {
  if (!ScreenBuffer || !corner_in_view(a) || !corner_in_view(b) || !corner_in_view(c)) return;
  const i32 ya = to_int_trunc(a.sy), yc = to_int_trunc(c.sy);
  if (yc <= ya) return;
  const i32 yb = std::clamp(to_int_trunc(b.sy), ya, yc);
  i32 long_x = fix16(a.sx);
  const i32 long_step = fix16(f64(c.sx) - a.sx) / (yc - ya);
  i32 j = 0;
  auto half = [&](i32 y0, i32 y1, i32 short_x, i32 short_step) {
    for (i32 y = y0; y < y1; ++y, ++j) {
      const i32 left = std::max(std::min(long_x, short_x) >> 16, 0);
      const i32 right = std::min(std::max(long_x, short_x) >> 16, SCREEN_W);
      if (y >= 0 && y < SCREEN_H && left < right) row(ScreenBuffer + y * SCREEN_PITCH, j, left, right);
      long_x += long_step;
      short_x += short_step;
    }
  };
  if (yb > ya) half(ya, yb, fix16(a.sx), fix16(f64(b.sx) - a.sx) / (yb - ya));
  if (yc > yb) half(yb, yc, fix16(b.sx), fix16(f64(c.sx) - b.sx) / (yc - yb));
}

// Copies n bytes of `picture` (of `bytes` bytes) from `offset` on; what
// lies before the picture takes the colour `before`, what lies after it
// `after`.
void copy_picture_run(u8* to, const u8* picture, i64 bytes, i64 offset, i64 n, u8 before, u8 after) {
  const i64 lead = std::clamp<i64>(-offset, 0, n);
  std::memset(to, before, size_t(lead));
  const i64 inside = std::clamp<i64>(bytes - (offset + lead), 0, n - lead);
  if (inside > 0) std::memcpy(to + lead, picture + offset + lead, size_t(inside));
  std::memset(to + lead + inside, after, size_t(n - lead - inside));
}

}  // namespace

void DrawShimmerTriangle(const Vertex& a, const Vertex& b, const Vertex& c) {
  const i32 start = (to_int_trunc(a.sy) + i32(shell.frame_count)) & 1023;
  effect_walk(a, b, c, [start](u8* p, i32 j, i32 left, i32 right) {
    const i32 d = raster_tables.ShimmerTable[size_t(std::min(start + j, SHIMMER_ENTRIES - 1))];
    if (d > 0) {
      // Left to right from the pixels d to the right; past the view's right
      // edge the edge pixel repeats.
      const u8 edge = p[SCREEN_W - 1];
      const i32 split = std::clamp(SCREEN_W - d, left, right);
      std::memmove(p + left, p + left + d, size_t(split - left));
      std::memset(p + split, edge, size_t(right - split));
    } else if (d < 0) {
      const u8 edge = p[0];
      const i32 split = std::clamp(-d, left, right);
      std::memmove(p + split, p + split + d, size_t(right - split));
      std::memset(p + left, edge, size_t(split - left));
    }
  });
}

void DrawReflectionTriangle(i32 k, const Vertex& a, const Vertex& b, const Vertex& c) {
  const Backdrop& bd = backdrop;
  const u8* picture = bd.picture;
  i64 bytes = std::min<i64>(i64(bd.picture_bytes), i64(bd.picture_size));
  u32 above = bd.fill_above, below = bd.fill_below;
  if (bd.second_fill) {
    picture = picture ? picture + std::min<i64>(bd.picture_size, i64(bd.picture_bytes)) : nullptr;
    bytes = std::clamp<i64>(i64(bd.picture_bytes) - bd.picture_size, 0, bd.picture_size);
    above = bd.second_fill_a;
    below = bd.second_fill_b;
  }
  if (!picture) bytes = 0;
  const i64 stride = i64(bd.W) + 4;
  const i64 first_row = 8 * i64(k) + 360 - (i64(bd.pitch_offset) + to_int_trunc(a.sy));
  effect_walk(a, b, c, [&](u8* p, i32 j, i32 left, i32 right) {
    const i64 r = first_row - j;
    const i64 n = right - left;
    if (r >= 0 && r < i64(bd.H) - 1) {
      // Read straight on along the stored rows (no wrap), within the picture.
      copy_picture_run(p + left, picture, bytes, r * stride + bd.start_column + left, n, u8(above), u8(below));
    } else {
      std::memset(p + left, u8(r < 0 ? above : below), size_t(n));
    }
  });
}
