// Text drawing into the 600 x 360 view with the three fonts of the language
// resource file (the 8-bit ScreenBuffer, or in d3dgame the 16-bit back
// surface through ColourLookup16). Every drawer clips to the view pixel by
// pixel, so long texts, large scales and positions near the edges never
// write outside it; the pixels inside the view are those of unclipped
// drawing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/screen_buffer.h"
#include "render/view_target.h"
#include "shell/bytes.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/run/stereo_view.h"

namespace {

constexpr int kBigMissingAdvance = 6;
constexpr int kSmallMissingAdvance = 4;

struct Glyph {
  int a;  // rows above the baseline
  int rows;
  int w;
  const u8* pixels;
};

// Looks the fonts up on first use; false while no language file is loaded.
bool fonts_ready() {
  if (font_table.fonts_ready) return true;
  if (!font_table_loaded()) return false;
  font_select();
  return true;
}

bool glyph_of(const u8* font, u8 c, Glyph& g) {
  const u32 offset = get_u32le(font + 4 * c);
  if (offset == 0) return false;
  const u8* p = font + offset;
  g.a = i8(p[0]);
  g.rows = g.a + i8(p[1]) + 1;
  g.w = p[2];
  g.pixels = p + 3;
  return true;
}

int clamp_to_int(i64 v) { return int(std::clamp<i64>(v, -(i64(1) << 30), i64(1) << 30)); }

// Copies a glyph's non-zero bytes with its top-left corner at (x, top).
void blit_glyph(const ViewTarget& view, const Glyph& g, i64 x, i64 top) {
  const i64 r0 = std::max<i64>(0, -top), r1 = std::min<i64>(g.rows, SCREEN_H - top);
  const i64 c0 = std::max<i64>(0, -x), c1 = std::min<i64>(g.w, SCREEN_W - x);
  if (c0 >= c1) return;
  for (i64 r = r0; r < r1; ++r) {
    const u8* src = g.pixels + r * g.w;
    for (i64 c = c0; c < c1; ++c)
      if (src[c]) view.put(int(x + c), int(top + r), src[c]);
  }
}

// Draws a string in a proportional font from pen x along baseline y and
// gives back the end pen position.
i64 draw_prop(const u8* font, int missing_advance, i64 x, i64 y, const char* text) {
  if (!text) return x;
  const ViewTarget view;
  for (const char* p = text; *p; ++p) {
    Glyph g;
    if (!glyph_of(font, u8(*p), g)) {
      x += missing_advance;
      continue;
    }
    if (view) blit_glyph(view, g, x, y - g.a);
    x += g.w;
  }
  return x;
}

i64 width_of(const u8* font, int missing_advance, const char* text) {
  i64 w = 0;
  for (const char* p = text; p && *p; ++p) {
    Glyph g;
    w += glyph_of(font, u8(*p), g) ? g.w : missing_advance;
  }
  return w;
}

// The highlight frame of a big-font text from x to end pen along baseline y.
void frame_big(i64 x, i64 end, i64 y) {
  draw_flash_frame(clamp_to_int(x), clamp_to_int(y - 26), clamp_to_int(end), clamp_to_int(y + 5));
}

}  // namespace

void draw_glyph8(int character, int colour, int x, int y) {
  if (!fonts_ready()) return;
  const ViewTarget view;
  if (!view) return;
  const u8* rows = font_table.f8 + 8 * (character & 0xFF);
  for (int r = 0; r < 8; ++r) {
    const i64 py = i64(y) + r;
    if (py < 0 || py >= SCREEN_H) continue;
    for (int b = 0; b < 8; ++b) {
      const i64 px = i64(x) + b;
      if ((rows[r] & (0x80 >> b)) && px >= 0 && px < SCREEN_W) view.put(int(px), int(py), u8(colour));
    }
  }
}

void draw_debug_text(int colour, int x, int y, const char* text) {
  for (i64 i = 0; text && text[i]; ++i) {
    const i64 px = x + 8 * i;
    if (px >= SCREEN_W) break;
    draw_glyph8(u8(text[i]), colour, int(px), y);
  }
}

int text_width_big(const char* text) {
  if (!fonts_ready()) return 0;
  return clamp_to_int(width_of(font_table.font_big, kBigMissingAdvance, text));
}

int text_width_small(const char* text) {
  if (!fonts_ready()) return 0;
  return clamp_to_int(width_of(font_table.font_small, kSmallMissingAdvance, text));
}

void draw_text_big(int highlight, int x, int y, const char* text) {
  if (!fonts_ready()) return;
  i64 end = draw_prop(font_table.font_big, kBigMissingAdvance, x, y, text);
  if (highlight) frame_big(x, end, y);
}

void draw_text_small(int highlight, int x, int y, const char* text) {
  if (!fonts_ready()) return;
  i64 end = draw_prop(font_table.font_small, kSmallMissingAdvance, x, y, text);
  if (highlight) draw_flash_frame(x, clamp_to_int(i64(y) - 14), clamp_to_int(end), clamp_to_int(i64(y) + 2));
}

void draw_text_centred(int highlight, int y, const char* text) {
  const int w = text_width_big(text);
  if (w >= SCREEN_W) {
    draw_text_small_centred(highlight, y, text);
    return;
  }
  draw_text_big(highlight, (SCREEN_W - w) / 2, y, text);
}

void draw_text_small_centred(int highlight, int y, const char* text) {
  draw_text_small(highlight, (SCREEN_W - text_width_small(text)) / 2, y, text);
}

void draw_text_big_scaled(int highlight, int x, int y, const char* text, f32 scale) {
  if (!(scale > 0.05f) || !std::isfinite(scale) || !text) return;  // also refuses NaN
  if (scale == 1.0f) {
    draw_text_big(highlight, x, y, text);
    return;
  }
  if (!fonts_ready()) return;
  // 16.16 source step per destination pixel, and the pen kept as a float.
  const i64 step = i64(65536.0f / scale);
  f64 pen = x;
  const ViewTarget view;
  for (const char* p = text; *p; ++p) {
    Glyph g;
    if (!glyph_of(font_table.font_big, u8(*p), g)) {
      pen += kBigMissingAdvance * f64(scale);
      continue;
    }
    const i64 gx = i64(pen);
    const i64 top = i64(y) - i64(f64(g.a) * scale);
    if (view && step > 0) {
      // Destination rows and columns whose source position stays inside the
      // glyph, limited to the view.
      const i64 rows = (i64(g.rows) << 16) + step - 1;
      const i64 cols = (i64(g.w) << 16) + step - 1;
      const i64 r0 = std::max<i64>(0, -top), r1 = std::min<i64>(rows / step, SCREEN_H - top);
      const i64 c0 = std::max<i64>(0, -gx), c1 = std::min<i64>(cols / step, SCREEN_W - gx);
      for (i64 r = r0; r < r1 && c0 < c1; ++r) {
        const u8* src = g.pixels + ((r * step) >> 16) * g.w;
        for (i64 c = c0; c < c1; ++c) {
          const u8 v = src[(c * step) >> 16];
          if (v) view.put(int(gx + c), int(top + r), v);
        }
      }
    }
    pen += g.w * f64(scale);
  }
  if (highlight) frame_big(x, i64(std::clamp(pen, -1e9, 1e9)), y);
}

void draw_text_big_centred_scaled(int highlight, int y, const char* text, f32 scale) {
  if (!(scale > 0.0f)) return;
  f64 x = std::trunc((SCREEN_W - text_width_big(text) * f64(scale)) * 0.5);
  if (stereo.eye != 0) x = std::trunc(x - (f64(scale) - 0.5) * stereo.eye * 0.5);
  const int ix = clamp_to_int(i64(std::clamp(x, -1e9, 1e9)));
  if (scale == 1.0f)
    draw_text_big(highlight, ix, y, text);
  else
    draw_text_big_scaled(highlight, ix, y, text, scale);
}

void draw_flash_frame(int left, int top, int right, int bottom) {
  left = std::max(left, 2);
  right = std::min(right, 597);
  top = std::max(top, 0);
  bottom = std::min(bottom, 357);
  // Only bit 3 of the whole count matters, so the count is kept below 16.
  font_table.flash_counter += main_clock.scale;
  if (!(font_table.flash_counter < 16.0f)) font_table.flash_counter = std::fmod(font_table.flash_counter, 16.0f);
  if (!(font_table.flash_counter >= 0.0f)) font_table.flash_counter = 0.0f;
  // Nothing of a frame wholly outside the view is drawn.
  if (left > right || top > bottom) return;
  const int phase = int(font_table.flash_counter) & 8;
  const int inner = phase ? 1 : 2;
  const int outer = phase ? 2 : 1;
  draw_box(inner, left - 1, top + 1, right + 1, bottom + 1);
  draw_box(outer, left - 2, top, right + 2, bottom + 2);
}
