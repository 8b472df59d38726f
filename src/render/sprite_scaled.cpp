#include "render/sprite_scaled.h"

#include <algorithm>

#include "level/traverse/camera.h"
#include "render/screen_buffer.h"

namespace {

// Largest source side: the 16.16 steps of a wider picture would not fit.
constexpr i32 kMaxSide = 32767;

// Clips and draws the sprite with the rectangle's top-left at (origin_x,
// origin_y) of a buffer of pitch `pitch`.
void sprite_blit(const SpriteDraw& sd, i64 origin_x, i64 origin_y, i64 clip_w, i64 clip_h, i64 pitch, u8* base) {
  if (!sd.pixels || !sd.span || sd.width <= 0 || sd.height <= 0 || sd.width > kMaxSide || sd.height > kMaxSide) return;
  const i64 full_w = i64(sd.width) * sd.scale_x;
  const i64 full_h = i64(sd.height) * sd.scale_y;
  i64 dw = full_w >> 8;
  i64 dh = full_h >> 8;
  if (dw <= 0 || dh <= 0) return;
  const i64 sx = (i64(sd.width) << 16) / dw;
  const i64 sy = (i64(sd.height) << 16) / dh;
  i64 left = sd.centre_x - (full_w >> 9) - origin_x;
  i64 top = sd.centre_y - (full_h >> 9) - origin_y;
  i64 x_start = 0, y_start = 0;  // 16.16 source position of the first pixel drawn
  if (left < 0) {
    dw += left;
    if (dw < 1) return;
    x_start = -sx * left;
    left = 0;
  }
  if (top < 0) {
    dh += top;
    if (dh < 1) return;
    y_start = -sy * top;
    top = 0;
  }
  if (clip_w - left <= 0 || clip_h - top <= 0) return;
  dw = std::min(dw, clip_w - left);
  dh = std::min(dh, clip_h - top);

  SpanBlitParams p{};
  p.source = sd.pixels + (y_start >> 16) * sd.width + (x_start >> 16);
  p.dest = base + (origin_y + top) * pitch + origin_x + left;
  p.dest_line_add = i32(pitch - dw);
  p.source_pitch = sd.width;
  p.width = i32(dw);
  p.lines = i32(dh);
  p.x_step_whole = u32(sx >> 16);
  p.x_step_fraction = u32(sx & 0xFFFF) << 16;
  p.x_start_fraction = u32(x_start & 0xFFFF) << 16;
  p.vertical_step = u32(sd.width) * u32(sy >> 16);
  p.y_step_fraction = u32(sy & 0xFFFF) << 16;
  p.y_fraction = u32(y_start & 0xFFFF) << 16;
  p.blend_table = sd.blend_table;
  sd.span(p);
}

// Walks the lines and pixels of a span block, handing each source pixel and
// its destination to `put`; the source steps by the whole step plus one on
// every carry of the fraction, the rows likewise.
template <class Put>
void walk_spans(SpanBlitParams& p, Put put) {
  const u8* row = p.source;
  u8* d = p.dest;
  for (i32 line = 0; line < p.lines; ++line) {
    const u8* s = row;
    u32 frac = p.x_start_fraction;
    for (i32 i = 0; i < p.width; ++i, ++d) {
      put(*s, d);
      u32 next = frac + p.x_step_fraction;
      s += p.x_step_whole + (next < frac ? 1 : 0);
      frac = next;
    }
    u32 next = p.y_fraction + p.y_step_fraction;
    row += p.vertical_step + (next < p.y_fraction ? u32(p.source_pitch) : 0);
    p.y_fraction = next;
    d += p.dest_line_add;
  }
}

}  // namespace

void draw_sprite_scaled(const SpriteDraw& sprite) {
  const CameraBlock& c = camera_block;
  sprite_blit(sprite, c.viewport_origin_x, c.viewport_origin_y, c.viewport_width, c.viewport_height, SCREEN_PITCH,
              ScreenBuffer);
}

void draw_sprite_scaled_to(const SpriteDraw& sprite, int clip_width, int clip_height, int dest_pitch, u8* dest_base) {
  sprite_blit(sprite, 0, 0, clip_width, clip_height, dest_pitch, dest_base);
}

void blit_span_masked(SpanBlitParams& p) {
  walk_spans(p, [](u8 s, u8* d) {
    if (s) *d = s;
  });
}

void blit_span_blend(SpanBlitParams& p) {
  const u8* table = p.blend_table;
  if (!table) return;
  walk_spans(p, [table](u8 s, u8* d) {
    if (s) *d = table[s * 256 + *d];
  });
}
