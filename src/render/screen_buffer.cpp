#include "render/screen_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "d3d/view16.h"
#include "render/flat_fill.h"
#include "render/raster_tables.h"
#include "render/vertex.h"
#include "render/view_target.h"
#include "shell/memory/mem_pool.h"
#include "shell/program.h"

u8* ScreenBuffer = nullptr;

namespace {
// The allocation (guard row, 360 view rows, guard row); kept in game memory
// for the whole run, so a second init reuses it.
u8* screen_allocation = nullptr;

// A rectangle of the view, half-open: columns x0..x1-1, rows y0..y1-1.
struct ViewRect {
  int x0, y0, x1, y1;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// The part of the inclusive rectangle (x0, y0)..(x1, y1) that lies inside
// the view. 64-bit sums, so extreme arguments cannot overflow.
ViewRect clip_inclusive(int x0, int y0, int x1, int y1) {
  return {int(std::max<i64>(x0, 0)), int(std::max<i64>(y0, 0)), int(std::min<i64>(i64(x1) + 1, SCREEN_W)),
          int(std::min<i64>(i64(y1) + 1, SCREEN_H))};
}

// The part of the block of `rows` rows of `width` pixels at (x, y) that lies
// inside the view.
ViewRect clip_block(int x, int y, int width, int rows) {
  return {int(std::max<i64>(x, 0)), int(std::max<i64>(y, 0)), int(std::min<i64>(i64(x) + width, SCREEN_W)),
          int(std::min<i64>(i64(y) + rows, SCREEN_H))};
}

void hline(const ViewTarget& view, i64 x0, i64 y, i64 width, u8 colour) {
  if (y < 0 || y >= SCREEN_H || width <= 0) return;
  i64 a = std::max<i64>(x0, 0);
  i64 b = std::min<i64>(x0 + width, SCREEN_W);
  if (a < b) view.fill(int(a), int(y), int(b - a), colour);
}

void put_clipped(const ViewTarget& view, int x, int y, u8 colour) {
  if (unsigned(x) < unsigned(SCREEN_W) && unsigned(y) < unsigned(SCREEN_H)) view.put(x, y, colour);
}

// The view rectangle that a block of `rows` rows of `width` bytes starting
// at the buffer address `at` covers, cut to the view (a row does not run on
// into the next one). Empty when `at` lies outside the view.
ViewRect clip_at(const u8* at, int width, int rows) {
  if (!ScreenBuffer || at < ScreenBuffer || at >= ScreenBuffer + SCREEN_PIXELS) return {0, 0, 0, 0};
  ptrdiff_t offset = at - ScreenBuffer;
  int x = int(offset % SCREEN_PITCH);
  int y = int(offset / SCREEN_PITCH);
  return {x, y, int(std::min<i64>(i64(x) + std::max(width, 0), SCREEN_W)),
          int(std::min<i64>(i64(y) + std::max(rows, 0), SCREEN_H))};
}
}  // namespace

void screen_buffer_init() {
  if (!screen_allocation) screen_allocation = static_cast<u8*>(pool_game_alloc(SCREEN_PITCH * (SCREEN_H + 2)));
  std::memset(screen_allocation, GUARD_ABOVE_COLOUR, SCREEN_PITCH);
  std::memset(screen_allocation + SCREEN_PITCH * (SCREEN_H + 1), GUARD_BELOW_COLOUR, SCREEN_PITCH);
  ScreenBuffer = screen_allocation + SCREEN_PITCH;
  RasterInit();
}

void screen_buffer_release() {
  if (!ScreenBuffer) return;
  ScreenBuffer = nullptr;
  screen_allocation = nullptr;
  RasterShutdown();
}

void clear_screen() {
  if (is_d3dgame()) view16_clear();
  else if (ScreenBuffer) std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
}

void clear_screen_16() {
  if (is_d3dgame()) view16_fill_entry16();
  else if (ScreenBuffer) std::memset(ScreenBuffer, EMPTY_BACKDROP_COLOUR, SCREEN_PIXELS);
}

void put_pixel(int x, int y, int colour) {
  if (unsigned(x) < unsigned(SCREEN_W) && unsigned(y) < unsigned(SCREEN_H))
    ScreenBuffer[y * SCREEN_PITCH + x] = u8(colour);
}

void draw_box(int colour, int x0, int y0, int x1, int y1) {
  i64 w = i64(x1) - x0 + 1;
  i64 h = i64(y1) - y0 + 1;
  if (w <= 0) return;
  u8 c = u8(colour);
  const ViewTarget view;
  if (!view) return;
  // Top row, h - 2 inner rows, then the bottom row just below the last inner
  // row (one row below the top when the box is one or two rows high).
  i64 bottom = i64(y0) + std::max<i64>(h - 1, 1);
  hline(view, x0, y0, w, c);
  for (i64 y = std::max<i64>(i64(y0) + 1, 0); y < std::min<i64>(bottom, SCREEN_H); ++y) {
    put_clipped(view, x0, int(y), c);
    put_clipped(view, x1, int(y), c);
  }
  hline(view, x0, bottom, w, c);
}

void fill_rect(int colour, int x0, int y0, int x1, int y1) {
  ViewRect r = clip_inclusive(x0, y0, x1, y1);
  if (r.empty()) return;
  const ViewTarget view;
  if (!view) return;
  for (int y = r.y0; y < r.y1; ++y) view.fill(r.x0, y, r.x1 - r.x0, u8(colour));
}

void fill_rows_16(u8* at, int width, int rows) {
  ViewRect r = clip_at(at, width, rows);
  for (int y = r.y0; y < r.y1 && r.x0 < r.x1; ++y)
    std::memset(ScreenBuffer + y * SCREEN_PITCH + r.x0, EMPTY_BACKDROP_COLOUR, size_t(r.x1 - r.x0));
}

void remap_rect(const u8* table, int x, int y, int width, int rows) {
  if (is_d3dgame()) return;  // the 16-bit view has no indices to remap
  ViewRect r = clip_block(x, y, width, rows);
  for (int row = r.y0; row < r.y1; ++row) {
    u8* p = ScreenBuffer + row * SCREEN_PITCH;
    for (int col = r.x0; col < r.x1; ++col) p[col] = table[p[col]];
  }
}

void copy_rect_to_screen(int x, int y, int width, int rows, const u8* source) {
  ViewRect r = clip_block(x, y, width, rows);
  if (r.empty() || !source) return;
  const ViewTarget view;
  if (!view) return;
  for (int row = r.y0; row < r.y1; ++row)
    view.copy(r.x0, row, r.x1 - r.x0, source + size_t(row - y) * size_t(width) + size_t(r.x0 - x));
}

void draw_line_shaded(int colour_a, int colour_b, int x0, int y0, int x1, int y1) {
  int dx = std::abs(x1 - x0);
  int dy = std::abs(y1 - y0);
  bool along_x = dx >= dy;
  // Start at the end with the smaller coordinate on the major axis; the ramp
  // runs from that end's colour to the other's over the major extent + 1.
  bool swap = along_x ? x0 > x1 : y0 > y1;
  if (swap) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    std::swap(colour_a, colour_b);
  }
  int major = along_x ? dx : dy;
  int minor = along_x ? dy : dx;
  int minor_step = minor == 0 ? 0 : along_x ? (y1 > y0 ? 1 : -1) : (x1 > x0 ? 1 : -1);
  f32 colour = f32(colour_a);
  f32 step = f32(colour_b - colour_a) / f32(major + 1);
  int err = 2 * minor - major;
  int x = x0, y = y0;
  for (int i = 0; i <= major; ++i) {
    put_pixel(x, y, static_cast<int>(colour));
    if (along_x) ++x;
    else ++y;
    if (err < 0) {
      err += 2 * minor;
    } else {
      if (along_x) y += minor_step;
      else x += minor_step;
      err += 2 * (minor - major);
    }
    colour += step;
  }
}

void backdrop_rows_copy(u8* dest, const BackdropRowSource& source, const i32 pos[2], const i32 size[2]) {
  ViewRect r = clip_at(dest, size[0], size[1]);
  if (r.empty() || source.width <= 0 || source.height < 0) return;
  const i64 stride = i64(source.width) + 4;
  const i64 width = r.x1 - r.x0;  // the view cut only ever shortens a row at its right end
  i64 rows = r.y1 - r.y0;
  // A column outside the stored row is brought back into it.
  i64 x = ((i64(pos[0]) % stride) + stride) % stride;
  i64 y = pos[1];
  u8* out = ScreenBuffer + r.y0 * SCREEN_PITCH + r.x0;

  auto fill = [&](u32 word, i64 n) {
    for (; n > 0; --n, --rows, out += SCREEN_PITCH) std::memset(out, u8(word), size_t(width));
  };
  // Copies n bytes from picture offset `from` (within the loaded bytes only).
  auto copy = [&](u8* to, i64 from, i64 n) {
    if (from < 0 || from >= i64(source.bytes)) return;
    std::memcpy(to, source.picture + from, size_t(std::min<i64>(n, i64(source.bytes) - from)));
  };

  if (y < 0) {
    fill(source.fill_above, std::min(-y, rows));
    y = 0;
  }
  for (i64 n = std::min<i64>(std::max<i64>(source.height - y, 0), rows); n > 0; --n, --rows, ++y, out += SCREEN_PITCH) {
    i64 row = y * stride;
    if (x + width <= stride) {
      copy(out, row + x, width);
    } else {
      // Two pieces: the rest of the stored row, in whole words (so up to
      // three bytes of the next stored row come with it), then the start of
      // the same row after it.
      i64 first = ((stride - x) + 3) / 4 * 4;
      copy(out, row + x, std::min(first, width));
      if (first < width) copy(out + first, row, std::min((width - (stride - x)) / 4 * 4, width - first));
    }
  }
  fill(source.fill_below, rows);
}

void flat_triangle_checked(int colour, const Vertex& a, const Vertex& b, const Vertex& c) {
  const Vertex* v[3] = {&a, &b, &c};
  // Three compare-and-swap steps, a swap only when strictly greater.
  auto order = [&](int i, int j) {
    if (v[i]->sy > v[j]->sy) std::swap(v[i], v[j]);
  };
  order(0, 1);
  order(1, 2);
  order(0, 1);
  for (const Vertex* p : v)
    if (!(p->sx >= 0.0f && p->sx < f32(SCREEN_W) && p->sy >= 0.0f && p->sy < f32(SCREEN_H))) return;
  fill_triangle_flat(colour, *v[0], *v[1], *v[2]);
}
