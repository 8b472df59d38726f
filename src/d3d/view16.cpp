#include "d3d/view16.h"

#include <algorithm>

#include "d3d/back_surface.h"
#include "platform/display.h"
#include "shell/bytes.h"

namespace {

constexpr size_t kShadeSourcePitch = 1024;
constexpr int kShadeLineRecords = 180;

void view_fill(u8 index) {
  backsurface_unlock();
  if (!display.target) return;
  const int x = back_surface.view_origin[0], y = back_surface.view_origin[1];
  RECT r{x, y, x + VIEW16_W, y + VIEW16_H};
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = ColourLookup16[index];
  display.target->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

u16* row16(u8* base, int pitch, int y) { return reinterpret_cast<u16*>(base + size_t(y) * size_t(pitch)); }

// A pixel with a tint's red, green and blue added, each capped, in the
// display's format (a 5-5-5 pixel read as 5-6-5 would mix its channels).
u16 tinted(u16 p, const u8* tint) {
  int r, g, b;
  pixel_channels(p, r, g, b);
  return pack_rgb(u8(std::min(r + tint[2], 255)), u8(std::min(g + tint[1], 255)), u8(std::min(b + tint[0], 255)));
}

// Walks the lines and pixels of a 16-bit span block as the 8-bit span
// routines do.
template <class Put>
void walk_spans16(SpanBlitParams& p, Put put) {
  const u8* row = p.source;
  u8* d = p.dest;
  for (i32 line = 0; line < p.lines; ++line) {
    const u8* s = row;
    u32 frac = p.x_start_fraction;
    u16* out = reinterpret_cast<u16*>(d);
    for (i32 i = 0; i < p.width; ++i, ++out) {
      put(*s, out);
      const u32 next = frac + p.x_step_fraction;
      s += p.x_step_whole + (next < frac ? 1 : 0);
      frac = next;
    }
    const u32 next = p.y_fraction + p.y_step_fraction;
    row += p.vertical_step + (next < p.y_fraction ? u32(p.source_pitch) : 0);
    p.y_fraction = next;
    d += 2 * size_t(p.width) + p.dest_line_add;
  }
}

}  // namespace

void view16_clear() { view_fill(0); }

void view16_fill_entry16() { view_fill(16); }

void view16_present(const u8* picture) {
  u8* view;
  int pitch;
  if (!picture || backsurface_lock(&view, &pitch) != DD_OK) return;
  for (int y = 0; y < VIEW16_H; ++y) convert_row16(row16(view, pitch, y), picture + size_t(y) * VIEW16_W, VIEW16_W);
  backsurface_unlock();
}

u16* span16_fill(u16* out, u8 index, int n) {
  const u16 p = ColourLookup16[index];
  for (int i = 0; i < n; ++i) *out++ = p;
  return out;
}

void tint_rect16(int selector, int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, VIEW16_W - 1);
  bottom = std::min(bottom, VIEW16_H - 1);
  if (left > right || top > bottom) return;
  u8* view;
  int pitch;
  if (backsurface_lock(&view, &pitch) != DD_OK) return;
  const u8* tint = TintTable[selector & 3];
  for (int y = top; y <= bottom; ++y) {
    u16* row = row16(view, pitch, y);
    for (int x = left; x <= right; ++x) row[x] = tinted(row[x], tint);
  }
  backsurface_unlock();
}

void rle_decode16(std::span<const u8> data, const u16* lookup, u8* out, int pitch) {
  if (!lookup || !out) return;
  ByteReader r(data);
  int x = 0, y = 0;
  auto advance = [&](u32 n) {
    const u64 at = u64(x) + n;
    y = int(std::min<u64>(u64(y) + at / VIEW16_W, VIEW16_H));
    x = int(at % VIEW16_W);
  };
  auto literals = [&](size_t n) {
    for (; n > 0 && r.remaining() > 0 && y < VIEW16_H; --n) {
      row16(out, pitch, y)[x] = lookup[r.u8_()];
      advance(1);
    }
  };
  while (y < VIEW16_H && r.remaining() >= 2) {
    const u16 word = r.u16_();
    if (!(word & 0x8000)) literals(size_t(word) * 4);
    else if (word == 0xFF00) return;
    else if (word > 0xFF00 && word <= 0xFF03) literals(word - 0xFF00);
    else advance(word & 0x0FFF);
  }
}

void shade_run_list_scaled16(ShadeScaled16Params& p) {
  if (!p.source || !p.dest || !p.shade_table || !p.colour_table) return;
  // Every row samples the same columns of its source row: column c lies c
  // whole steps and as many texels more as its fractions have carried over
  // from the start, worked out once here rather than carried along each row.
  u32 offset[VIEW16_W];
  u64 fraction = p.x_fraction_start;
  for (int c = 0; c < VIEW16_W; ++c, fraction += p.x_step_fraction)
    offset[c] = u32(u64(c) * p.x_step_whole + (fraction >> 32));
  ByteReader r(p.list);
  const u8* source_row = p.source;
  for (int k = 0; k < kShadeLineRecords; ++k) {
    // The record: shaded groups with their shade bytes, a count of unshaded
    // groups, more shaded groups; a record cut short keeps what it has.
    auto groups = [&r]() { return r.bytes(std::min<u64>(u64(r.u32_()) * 4, r.remaining()) / 4 * 4); };
    const std::span<const u8> first = groups();
    const u32 middle = r.u32_();
    const std::span<const u8> last = groups();
    for (int half = 0; half < 2; ++half) {
      u16* out = row16(p.dest, p.dest_pitch, 2 * k + half);
      const u8* s = source_row;
      int col = 0;
      auto shade = [&](std::span<const u8> shades) {
        const int end = int(std::min<u64>(u64(col) + shades.size(), VIEW16_W));
        for (const u8* shade = shades.data(); col < end; ++col, ++shade)
          out[col] = p.shade_table[*shade * 256 + s[offset[col]]];
      };
      shade(first);
      const int end = int(std::min<u64>(u64(col) + u64(middle) * 4, VIEW16_W));
      sample_row16(out + col, s, offset + col, end - col, p.colour_table);
      col = end;
      shade(last);
      const u32 next = p.y_fraction + p.y_step_fraction;
      source_row += p.source_row_step + (next < p.y_fraction ? kShadeSourcePitch : 0);
      p.y_fraction = next;
    }
  }
}

void scale_blit16_masked(SpanBlit16Params& p) {
  const u16* lookup = p.lookup;
  walk_spans16(p.span, [lookup](u8 s, u16* d) {
    if (s) *d = lookup[s];
  });
}

void scale_blit16(SpanBlit16Params& p) {
  const u16* lookup = p.lookup;
  walk_spans16(p.span, [lookup](u8 s, u16* d) { *d = lookup[s]; });
}
