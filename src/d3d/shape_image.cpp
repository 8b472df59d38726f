#include "d3d/shape_image.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "d3d/emit.h"
#include "d3d/texture.h"
#include "render/vertex.h"

ShapeImageState shape_image{};

namespace {

constexpr u32 MATERIAL_MASKED = 1;

// Writes pixels [col, col + n) of a row, clipped to the buffer's width.
struct StagingRow {
  u8* row;  // null: the row is only read past
  i64 x;

  void run(i64 col, i64 n, u8 colour) const {
    if (!row || colour == 0) return;
    const i64 a = std::max<i64>(x + col, 0), e = std::min<i64>(x + col + n, SHAPE_IMAGE_W);
    if (a < e) std::memset(row + a, colour, size_t(e - a));
  }
  void literal(i64 col, const u8* bytes, i64 n) const {
    if (!row) return;
    const i64 a = std::max<i64>(x + col, 0), e = std::min<i64>(x + col + n, SHAPE_IMAGE_W);
    for (i64 c = a; c < e; ++c)
      if (const u8 v = bytes[c - x - col]) row[c] = v;
  }
};

}  // namespace

void shape_image_init() {
  ShapeImageState& s = shape_image;
  s.material = Material{};
  s.material.width = SHAPE_IMAGE_W;
  s.material.height = SHAPE_IMAGE_H;
  s.material.flags = MATERIAL_MASKED;
  s.material.pixels = s.staging;
  s.material.image_bytes = sizeof s.staging;
  std::string_view("SHAPEIMG").copy(s.material.name, MATERIAL_NAME_SIZE);
  texture_acquire(s.material);
}

void shape_image_free() { texture_release(shape_image.material); }

void draw_rle_staging(int x, int y, int width, int height, std::span<const u8> codes, u8* buffer, int pitch) {
  if (!buffer || x >= SHAPE_IMAGE_W || y >= SHAPE_IMAGE_H || i64(x) <= -i64(width) || i64(y) <= -i64(height))
    return;
  size_t pos = 0;
  const auto next = [&]() -> int { return pos < codes.size() ? codes[pos++] : RLE_END; };
  for (i64 row = y; row < SHAPE_IMAGE_H; ++row) {
    const StagingRow out{row >= 0 ? buffer + row * pitch : nullptr, x};
    i64 col = 0;
    for (;;) {
      const int b = next();
      if (b == RLE_END) return;
      if (b == RLE_ROW_END) break;
      if (b >= RLE_RUN_FIRST) {
        const i64 n = b - RLE_RUN_BIAS;
        if (pos >= codes.size()) return;
        out.run(col, n, codes[pos++]);
        col += n;
      } else {
        // A literal string cut short by the end of the image ends the shape.
        const i64 n = i64(b) + 1;
        const i64 held = std::min<i64>(n, i64(codes.size() - pos));
        out.literal(col, codes.data() + pos, held);
        pos += size_t(held);
        if (held < n) return;
        col += n;
      }
    }
  }
}

void draw_image_d3d(int x, int y, const RleShape* shape, const RleShape* second, int dx, int dy) {
  ShapeImageState& s = shape_image;
  if (!shape) return;
  const int x1 = x - shape->hot_x, y1 = y - shape->hot_y;
  ShapeRect box;
  if (!shape_bounds(x1, y1, box, shape->width, shape->height, shape->codes)) return;
  const int x2 = x + dx - (second ? second->hot_x : 0), y2 = y + dy - (second ? second->hot_y : 0);
  ShapeRect other;
  if (second && shape_bounds(x2, y2, other, second->width, second->height, second->codes)) {
    box.left = std::min(box.left, other.left);
    box.top = std::min(box.top, other.top);
    box.right = std::max(box.right, other.right);
    box.bottom = std::max(box.bottom, other.bottom);
  }
  // shape_bounds holds the box to the view, which is the staging picture's
  // size: the clearing and the texture stay inside the buffer.
  const int w = box.right - box.left, h = box.bottom - box.top + 1;
  for (int row = 0; row < h; ++row) std::memset(s.staging + size_t(row) * SHAPE_IMAGE_W, 0, size_t(w));
  if (second)
    draw_rle_staging(x2 - box.left, y2 - box.top, second->width, second->height, second->codes, s.staging,
                     SHAPE_IMAGE_W);
  draw_rle_staging(x1 - box.left, y1 - box.top, shape->width, shape->height, shape->codes, s.staging, SHAPE_IMAGE_W);

  Texture* t = s.material.texture;
  if (!t) return;
  if (t->surface) texture_destroy(t);
  t->width = std::max(w, SHAPE_TEXTURE_MIN);
  t->height = std::max(h, SHAPE_TEXTURE_MIN);
  t->pitch = SHAPE_IMAGE_W;
  t->pixels = s.staging;
  t->inv_width = 1.0f / f32(t->width);
  t->inv_height = 1.0f / f32(t->height);
  if (!texture_create(t)) return;  // its surface fitted to the new size

  Material* table[1] = {&s.material};
  MaterialState& m = materials;
  Material** const old_table = m.current_table;
  const i32 old_count = m.current_count;
  m.current_table = table;
  m.current_count = 1;
  // All four corners at the hero's depth; a depth not yet set (or not in
  // front of the eye) would give no reciprocal, so it counts as 1.
  const f32 z = s.depth > 0.0f ? s.depth : 1.0f;
  const f32 l = f32(box.left), r = f32(box.left + w), top = f32(box.top), bottom = f32(box.top + h);
  const Vertex v[4] = {{0, 0, z, l, top, 0}, {0, 0, z, r, top, 0}, {0, 0, z, r, bottom, 0}, {0, 0, z, l, bottom, 0}};
  const f32 u1 = f32(w) - 0.5f, v1 = f32(h) - 0.5f;
  emit_triangle(v[0], v[1], v[2], {0.5f, 0.5f}, {u1, 0.5f}, {u1, v1}, 0);
  emit_triangle(v[0], v[2], v[3], {0.5f, 0.5f}, {u1, v1}, {0.5f, v1}, 0);
  m.current_table = old_table;
  m.current_count = old_count;
}
