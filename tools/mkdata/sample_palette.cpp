// The system palette and the picture palettes of the sample data.
#include <algorithm>

#include "mkdata/sample_data.h"

namespace mkdata {

namespace {

// Entries are packed as three bytes, red first, so index must stay within 0..255; a component
// outside 0..255 would wrap in the cast, not clamp.
void set(Palette& p, int index, int r, int g, int b) {
  p[size_t(index) * 3] = u8(r);
  p[size_t(index) * 3 + 1] = u8(g);
  p[size_t(index) * 3 + 2] = u8(b);
}

// count colours from `from` to `to`, both included.
void ramp(Palette& p, int first, int count, const u8 from[3], const u8 to[3]) {
  for (int i = 0; i < count; ++i) {
    int c[3];
    // Multiplying before dividing keeps the integer steps even, and dividing by count - 1 lands
    // the last entry exactly on `to`. From 214 to 64 over 9 entries, step 1 gives 214 - 150 / 8 =
    // 196. The max avoids a division by zero when count is 1, which yields `from`.
    for (int k = 0; k < 3; ++k) c[k] = from[k] + (to[k] - from[k]) * i / std::max(count - 1, 1);
    set(p, first + i, c[0], c[1], c[2]);
  }
}

}  // namespace

// Writes only entries 0..9 and 246..255, in full eight-bit values, and leaves the rest of p as it
// was.
void put_static_colours(Palette& p) {
  static const u8 low[10][3] = {{0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                                {128, 0, 128}, {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
  static const u8 high[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                 {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
  for (int i = 0; i < 10; ++i) {
    set(p, i, low[i][0], low[i][1], low[i][2]);
    set(p, 246 + i, high[i][0], high[i][1], high[i][2]);
  }
}

// Entries not set here stay black, including 64..245, which picture_palette builds on.
Palette sample_system_palette() {
  Palette p{};
  put_static_colours(p);
  set(p, SYS_TEXT, 110, 240, 110);
  set(p, 11, 80, 220, 230);
  set(p, 12, 210, 80, 210);
  set(p, 13, 24, 40, 110);
  set(p, SYS_GRID, 172, 176, 190);
  set(p, 15, 58, 60, 72);
  set(p, SYS_BACKDROP, 10, 14, 40);
  const u8 grey_dark[3] = {22, 22, 28}, grey_light[3] = {236, 236, 244};
  ramp(p, SYS_GREY, 15, grey_dark, grey_light);
  const u8 face_top[3] = {255, 252, 214}, face_mid[3] = {255, 200, 64}, face_bottom[3] = {196, 76, 14};
  ramp(p, SYS_FACE, 9, face_top, face_mid);
  // Starts on the entry where the previous ramp ended, writing face_mid there again, so the two
  // ramps join without a repeated shade and cover 16 entries.
  ramp(p, SYS_FACE + 8, 8, face_mid, face_bottom);
  set(p, SYS_SMALL, 236, 242, 255);
  set(p, SYS_KEYCAP, 150, 170, 214);
  set(p, SYS_KEYCAP_FILL, 34, 40, 66);
  for (int i = 51; i < 56; ++i) set(p, i, 60 + 30 * (i - 51), 90 + 28 * (i - 51), 160 + 18 * (i - 51));
  set(p, SYS_OUTLINE, 30, 14, 4);
  set(p, 57, 40, 40, 64);
  // Counting from 57 makes entry 58 already one step up: (40, 20, 90), rising to (200, 100, 210)
  // at 62.
  for (int i = 58; i < 63; ++i) set(p, i, 40 * (i - 57), 20 * (i - 57), 60 + 30 * (i - 57));
  set(p, SYS_STATS_BAR, 60, 200, 92);
  return p;
}

// The system colours go in first and the theme's ramps then overwrite their ranges from 64 up, so
// 0..63 are the same under every theme.
Palette picture_palette(const PictureTheme& t) {
  Palette p = sample_system_palette();
  ramp(p, 64, 64, t.sky_top, t.sky_bottom);
  ramp(p, 128, 64, t.disc_light, t.disc_dark);
  ramp(p, 192, 32, t.grid_near, t.grid_far);
  ramp(p, PICTURE_ACCENT, PICTURE_ACCENT_COLOURS, t.accent_light, t.accent_dark);
  return p;
}

}  // namespace mkdata
