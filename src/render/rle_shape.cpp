#include "render/rle_shape.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "d3d/d3d_device.h"
#include "d3d/shape_image.h"
#include "render/screen_buffer.h"
#include "render/view_target.h"
#include "shell/bytes.h"
#include "shell/program.h"

namespace {

// Reads codes; past the end of the image every read is the end code.
struct CodeReader {
  std::span<const u8> codes;
  size_t pos = 0;

  int next() { return pos < codes.size() ? codes[pos++] : RLE_END; }
  // Up to n literal bytes (fewer where the image ends).
  std::span<const u8> take(size_t n) {
    n = std::min(n, codes.size() - pos);
    auto s = codes.subspan(pos, n);
    pos += n;
    return s;
  }
};

// Walks one row of codes, handing each run (column, length, colour) and
// each literal string (column, bytes) to the sink, columns counted from the
// box's left edge. Returns the code that ended the row (254, or 255 at the
// end of the shape).
template <class Sink>
int walk_row(CodeReader& r, Sink& sink) {
  i64 col = 0;
  for (;;) {
    int b = r.next();
    if (b >= RLE_ROW_END) return b;
    if (b >= RLE_RUN_FIRST) {
      int n = b - RLE_RUN_BIAS;
      if (r.pos >= r.codes.size()) return RLE_END;
      int colour = r.next();
      if (colour != 0) sink.run(col, n, u8(colour));
      col += n;
    } else {
      size_t n = size_t(b) + 1;
      auto lit = r.take(n);
      sink.literal(col, lit);
      if (lit.size() < n) return RLE_END;
      col += i64(n);
    }
  }
}

// Where a decoded row goes: a row of 8-bit colours (a buffer of the box's
// width), or row y of the view.
struct RowTarget {
  u8* row;
  const ViewTarget* view;
  i64 y;
};

// Writes a row at box column 0 = column x, only columns lo..hi-1, never
// colour 0.
struct RowWriter {
  RowTarget to;
  i64 x, lo, hi;
  void run(i64 col, i64 n, u8 colour) {
    i64 a = std::max(x + col, lo), e = std::min(x + col + n, hi);
    if (a >= e) return;
    if (to.row) std::memset(to.row + a, colour, size_t(e - a));
    else if (to.view) to.view->fill(int(a), int(to.y), int(e - a), colour);
  }
  void literal(i64 col, std::span<const u8> lit) {
    i64 a = std::max(x + col, lo), e = std::min(x + col + i64(lit.size()), hi);
    for (i64 c = a; c < e; ++c) {
      const u8 v = lit[size_t(c - x - col)];
      if (!v) continue;
      if (to.row) to.row[c] = v;
      else if (to.view) to.view->put(int(c), int(to.y), v);
    }
  }
};

int decode_row(CodeReader& r, RowTarget to, i64 x, i64 lo, i64 hi) {
  RowWriter w{to, x, lo, hi};
  return walk_row(r, w);
}

bool rejected(int x, int y, const RleShape& s) {
  return x >= SCREEN_W || y >= SCREEN_H || i64(x) + s.width <= 0 || i64(y) + s.height <= 0;
}

// Reads past rows until `row` reaches `target`, counting `dir` per row;
// false when the shape ends first.
bool skip_rows(CodeReader& r, i64& row, i64 target, int dir) {
  for (; row * dir < target * dir; row += dir)
    if (decode_row(r, RowTarget{}, 0, 0, 0) == RLE_END) return false;
  return true;
}

// Draws the rows top-down from y, clipped to the view at every edge.
void blit_rows(int x, int y, const RleShape& s) {
  const ViewTarget view;
  if (!view) return;
  CodeReader r{s.codes};
  i64 row = y;
  if (!skip_rows(r, row, 0, 1)) return;
  for (; row < SCREEN_H; ++row)
    if (decode_row(r, RowTarget{nullptr, &view, row}, x, 0, SCREEN_W) == RLE_END) return;
}

// The mirrored blitters: each row is decoded into a row buffer of the box
// width and copied when its row-end code is met; upside down, the rows go
// from the box's bottom row upward.
struct MirrorState {
  std::array<u8, 65536> row;
};
MirrorState mirror;

void blit_mirrored(int x, int y, const RleShape& s, bool flip_x, bool flip_y) {
  if (rejected(x, y, s)) return;
  const ViewTarget view;
  if (!view) return;
  CodeReader r{s.codes};
  const int dir = flip_y ? -1 : 1;
  i64 row = flip_y ? i64(y) + s.height - 1 : y;
  if (!skip_rows(r, row, flip_y ? SCREEN_H - 1 : 0, dir)) return;
  const i64 w = s.width;
  for (; row >= 0 && row < SCREEN_H; row += dir) {
    if (!flip_x) {
      if (decode_row(r, RowTarget{nullptr, &view, row}, x, 0, SCREEN_W) == RLE_END) return;
      continue;
    }
    std::memset(mirror.row.data(), 0, size_t(w));
    if (decode_row(r, RowTarget{mirror.row.data(), nullptr, 0}, 0, 0, w) == RLE_END) return;
    i64 a = std::max<i64>(x, 0), e = std::min<i64>(x + w, SCREEN_W);
    for (i64 c = a; c < e; ++c)
      if (u8 v = mirror.row[size_t(x + w - 1 - c)]) view.put(int(c), int(row), v);
  }
}

}  // namespace

bool rle_shape_from(std::span<const u8> image, RleShape& out) {
  if (image.size() < RLE_SHAPE_HEAD) return false;
  out.width = get_u16le(&image[0]);
  out.height = get_u16le(&image[2]);
  out.hot_x = get_i16le(&image[4]);
  out.hot_y = get_i16le(&image[6]);
  out.codes = image.subspan(RLE_SHAPE_HEAD);
  return true;
}

void shape_blit_clipped(int x, int y, const RleShape& s) {
  if (rejected(x, y, s)) return;
  // A shape that starts right of column 0 is drawn whole or not at all.
  if (x > 0 && i64(x) + s.width > SCREEN_W) return;
  blit_rows(x, y, s);
}

void shape_blit(int x, int y, const RleShape& s) {
  if (!rejected(x, y, s)) blit_rows(x, y, s);
}

void shape_blit_mirror_x(int x, int y, const RleShape& s) { blit_mirrored(x, y, s, true, false); }
void shape_blit_mirror_y(int x, int y, const RleShape& s) { blit_mirrored(x, y, s, false, true); }
void shape_blit_mirror_xy(int x, int y, const RleShape& s) { blit_mirrored(x, y, s, true, true); }

void draw_shape_at(int x, int y, const RleShape* shape) {
  if (shape) shape_blit_clipped(x - shape->hot_x, y - shape->hot_y, *shape);
}

void draw_shape(int x, int y, const RleShape* shape, const RleShape* second, int dx, int dy) {
  // d3dgame draws inside an open scene: either as a texture of the scene, or
  // in software with the scene's drawing so far flushed first.
  const bool d3d = is_d3dgame();
  if (d3d && (direct3d.D3DOptions & D3DOPT_HERO_TEXTURE)) {
    draw_image_d3d(x, y, shape, second, dx, dy);
    return;
  }
  if (d3d) scene_suspend();
  if (second) draw_shape_at(x + dx, y + dy, second);
  draw_shape_at(x, y, shape);
  if (d3d) scene_resume();
}

void draw_shape_mirrored(int x, int y, int mirror_x, int mirror_y, const RleShape* shape) {
  if (!shape) return;
  int left = mirror_x ? x - (shape->width - shape->hot_x) : x - shape->hot_x;
  int top = mirror_y ? y - (shape->height - shape->hot_y) : y - shape->hot_y;
  if (mirror_x && mirror_y) shape_blit_mirror_xy(left, top, *shape);
  else if (mirror_x) shape_blit_mirror_x(left, top, *shape);
  else if (mirror_y) shape_blit_mirror_y(left, top, *shape);
  else shape_blit(left, top, *shape);
}

int shape_bounds(int x, int y, ShapeRect& out, int width, int height, std::span<const u8> codes) {
  RleShape s{u16(std::clamp(width, 0, 65535)), u16(std::clamp(height, 0, 65535)), 0, 0, codes};
  if (rejected(x, y, s)) return 0;
  // The extent of the drawn pixels in box coordinates.
  struct Extent {
    i64 row = 0, left = INT64_MAX, right = INT64_MIN, top = INT64_MAX, bottom = INT64_MIN;
    void mark(i64 a, i64 e) {
      left = std::min(left, a);
      right = std::max(right, e);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
    void run(i64 col, i64 n, u8) { mark(col, col + n); }
    void literal(i64 col, std::span<const u8> lit) {
      for (size_t i = 0; i < lit.size(); ++i)
        if (lit[i]) mark(col + i64(i), col + i64(i) + 1);
    }
  } extent;
  CodeReader r{codes};
  for (; walk_row(r, extent) != RLE_END; ++extent.row) {
  }
  if (extent.left > extent.right) return 0;
  out.left = i32(std::max<i64>(x + extent.left, 0));
  out.top = i32(std::max<i64>(y + extent.top, 0));
  out.right = i32(std::min<i64>(x + extent.right, SCREEN_W));
  out.bottom = i32(std::min<i64>(y + extent.bottom, SCREEN_H - 1));
  return out.left < out.right && out.top <= out.bottom ? 1 : 0;
}
