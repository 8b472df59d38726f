// Drawing helpers for the sample data's pictures and animations.
#include "mkdata/picture_art.h"

#include <algorithm>
#include <cmath>

#include "mkdata/sample_data.h"

namespace mkdata {

// 4x4 ordered dither threshold in 0..15.
int bayer(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return m[y & 3][x & 3];
}

// A ramp colour first..first+count-1 for t in 0..1, dithered.
int ramp(int first, int count, double t, int x, int y) {
  double v = std::clamp(t, 0.0, 1.0) * (count - 1);
  int i = int(v);
  if ((v - i) * 16 > bayer(x, y) && i < count - 1) ++i;
  return first + i;
}

void sky(Picture& p, int horizon) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.put(x, y, ramp(64, 64, double(y) / std::max(horizon, 1), x, y));
}

void stars(Picture& p, int horizon, u32 seed, int count) {
  Lcg r{seed};
  for (int i = 0; i < count; ++i) {
    int x = r.next(p.width), y = r.next(std::max(horizon - 20, 1));
    int c = PICTURE_ACCENT + r.next(6);
    p.put(x, y, c);
    if (r.next(8) == 0) {  // a few larger ones
      p.put(x + 1, y, c + 2);
      p.put(x - 1, y, c + 2);
      p.put(x, y + 1, c + 2);
      p.put(x, y - 1, c + 2);
    }
  }
}

// A lit sphere with a tilted ring.
void planet(Picture& p, double cx, double cy, double r) {
  const double lx = -0.55, ly = -0.6, lz = 0.58;
  for (int y = int(cy - r * 1.8); y <= int(cy + r * 1.8); ++y)
    for (int x = int(cx - r * 2.2); x <= int(cx + r * 2.2); ++x) {
      const double dx = (x - cx) / r, dy = (y - cy) / r;
      // The ring: an ellipse band, hidden behind the sphere's upper half.
      const double rx = dx * 0.94 + dy * 0.34, ry = (-dx * 0.34 + dy * 0.94) * 4.2;
      const double rd = std::sqrt(rx * rx + ry * ry);
      const bool on_ring = rd > 1.35 && rd < 1.95;
      const double d2 = dx * dx + dy * dy;
      const bool ring_in_front = ry > 0;
      if (d2 <= 1.0 && !(on_ring && ring_in_front)) {
        const double dz = std::sqrt(1.0 - d2);
        const double lit = std::max(0.0, dx * lx + dy * ly + dz * lz);
        p.put(x, y, ramp(128, 64, 1.0 - lit, x, y));
      } else if (on_ring) {
        const double band = std::fabs(std::sin(rd * 14.0));
        p.put(x, y, ramp(PICTURE_ACCENT, PICTURE_ACCENT_COLOURS, 0.25 + 0.6 * band, x, y));
      }
    }
}

// A floor of grid lines running to the vanishing point on the horizon.
void grid(Picture& p, int horizon) {
  const double vx = p.width / 2.0;
  for (int y = horizon; y < p.height; ++y) {
    const double depth = double(y - horizon + 1) / (p.height - horizon);  // 0 far .. 1 near
    const double z = 1.0 / depth;
    const bool row_line = std::fmod(z * 6.0, 1.0) < 0.09 * z;
    for (int x = 0; x < p.width; ++x) {
      const double u = (x - vx) / (depth * p.width) * 8.0;
      const bool col_line = std::fabs(u - std::round(u)) < 0.05 / depth * 0.6;
      p.put(x, y, (row_line || col_line) ? ramp(192, 32, 1.0 - depth, x, y) : ramp(96, 32, 1.0 - depth * 0.8, x, y));
    }
  }
}

// Text from a console font, each pixel a size x size block, with a one-block
// dark edge; colours from the accent ramp by row.
void title(Picture& p, const PsfFont& f, const std::string& text, int x0, int y0, int size) {
  if (!f.ok()) return;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < text.size(); ++i)
      for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
          if (!f.pixel(u8(text[i]), x, y)) continue;
          for (int by = 0; by < size; ++by)
            for (int bx = 0; bx < size; ++bx) {
              const int px = x0 + (int(i) * f.width + x) * size + bx, py = y0 + y * size + by;
              if (pass == 0) {
                for (int d = 1; d <= std::max(size / 3, 1); ++d) p.put(px + d, py + d, PICTURE_SHADOW);
              } else {
                p.put(px, py, ramp(PICTURE_ACCENT, PICTURE_ACCENT_COLOURS - 3, double(y) / f.height, px, py));
              }
            }
        }
}

const PsfFont& title_font() {
  static const PsfFont font = psf_load(console_font_path("Lat15-TerminusBold28x14"));
  return font;
}

Palette theme_palette(int variant) {
  static const PictureTheme themes[] = {
      // dusk
      {{8, 10, 40}, {236, 110, 70}, {255, 236, 190}, {40, 16, 70}, {255, 90, 200}, {40, 10, 60},
       {255, 244, 200}, {120, 60, 20}},
      // dawn
      {{20, 60, 110}, {250, 190, 160}, {220, 250, 255}, {20, 50, 90}, {120, 220, 255}, {10, 30, 70},
       {255, 255, 240}, {90, 90, 140}},
      // night
      {{2, 2, 12}, {40, 30, 90}, {200, 210, 255}, {20, 10, 40}, {80, 255, 160}, {0, 30, 30},
       {230, 255, 230}, {20, 80, 60}},
  };
  const PictureTheme& t = themes[size_t(variant) % std::size(themes)];
  Palette pal = picture_palette(t);
  pal[PICTURE_SHADOW * 3] = pal[PICTURE_SHADOW * 3 + 1] = pal[PICTURE_SHADOW * 3 + 2] = 8;
  return pal;
}

}  // namespace mkdata
