// Animations of the sample data: the title menu's backdrop movie and the two
// logo movies of the start-up sequence, rendered frame by frame and written
// as FLC files whose frames after the first are word deltas (the second logo
// byte deltas, with 64-level colours). Each keeps its
// changes to small areas, so the files stay small and load quickly.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "mkdata/flic_writer.h"
#include "mkdata/picture_art.h"
#include "mkdata/sample_data.h"

namespace mkdata {

namespace {

constexpr int kW = 600, kH = 360;
constexpr u32 kFrameMs = 33;
constexpr double kPi = std::numbers::pi;

double clamp01(double t) { return std::clamp(t, 0.0, 1.0); }
double ease_out(double t) { return 1.0 - std::pow(1.0 - clamp01(t), 3.0); }
// Where frame i lies between frames a and b, 0..1.
double phase(int i, int a, int b) { return clamp01(double(i - a) / std::max(b - a, 1)); }

Bytes flc(const Palette& palette, const std::vector<std::vector<u8>>& pictures, FlicKind kind = FlicKind::flc) {
  std::vector<FlicFrame> frames;
  for (const std::vector<u8>& px : pictures) frames.push_back({px, std::nullopt});
  frames[0].palette = palette;
  return write_flic(kind, kW, kH, kFrameMs, frames);
}

// A shooting star: a head at (x, y) with a tail fading back along (dx, dy).
void streak(Picture& p, double x, double y, double dx, double dy, int length) {
  const double n = std::hypot(dx, dy);
  for (int k = 0; k < length; ++k) {
    const double t = double(k) / length;
    const int px = int(x - dx / n * k), py = int(y - dy / n * k);
    p.put(px, py, ramp(PICTURE_ACCENT, PICTURE_ACCENT_COLOURS, t, px, py));
    if (k < length / 3) p.put(px, py + 1, ramp(PICTURE_ACCENT, PICTURE_ACCENT_COLOURS, 0.4 + t, px, py + 1));
  }
}

// Colour of a text pixel (row y of `rows`) at a glint band position.
int letter_colour(int x, int y, int rows, double glint) {
  const double d = std::fabs((x + y * 0.6) - glint);
  if (d < 14.0) return ramp(192, 32, d / 14.0, x, y);
  return ramp(128, 64, 0.15 + 0.6 * double(y) / rows, x, y);
}

// The pixels of a text of the title font at `size`, with its top-left corner
// at (x0, y0): calls put(x, y, row of the font) for each.
template <class Put>
void text_pixels(const std::string& text, int x0, int y0, int size, Put put) {
  const PsfFont& f = title_font();
  if (!f.ok()) return;
  for (size_t i = 0; i < text.size(); ++i)
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        if (!f.pixel(u8(text[i]), x, y)) continue;
        for (int by = 0; by < size; ++by)
          for (int bx = 0; bx < size; ++bx) put(x0 + (int(i) * f.width + x) * size + bx, y0 + y * size + by, y);
      }
}

Palette logo_palette(const PictureTheme& theme) {
  Palette p = picture_palette(theme);
  return p;
}

}  // namespace

Bytes sample_options_movie() {
  // The title slides in from the left while a shooting star crosses the sky
  // and a few stars sparkle; the last frame is the default backdrop picture.
  constexpr int kFrames = 40;
  std::vector<std::vector<u8>> pictures;
  for (int i = 0; i < kFrames; ++i) {
    const bool last = i == kFrames - 1;
    const int title_x = 40 - int(std::lround(520.0 * (1.0 - ease_out(phase(i, 0, 24)))));
    pictures.push_back(front_end_picture(1, title_x, [&](Picture& p) {
      if (last) return;
      if (i >= 8 && i < 30) {
        const double t = phase(i, 8, 30);
        streak(p, 580 - 420 * t, 18 + 150 * t, -420, 150, 40);
      }
      Lcg r{77u};
      for (int k = 0; k < 10; ++k) {
        const int x = r.next(kW), y = r.next(200);
        if ((i + k * 5) % 14 >= 4) continue;
        for (int d = -2; d <= 2; ++d) {
          p.put(x + d, y, 229 - std::abs(d));
          p.put(x, y + d, 229 - std::abs(d));
        }
      }
    }));
  }
  return flc(theme_palette(1), pictures);
}

Bytes sample_logo_tolva() {
  // A golden ring opens around a glow, the name appears dot by dot inside it,
  // and a glint runs over the letters.
  const PictureTheme theme{{0, 0, 0},       {24, 34, 90},   {255, 246, 210}, {120, 44, 0},
                           {255, 255, 255}, {255, 196, 80}, {255, 236, 170}, {70, 24, 0}};
  constexpr int kFrames = 48, cx = 300, cy = 160;
  const std::string name = "TOLVA";
  const int size = 2, tw = int(name.size()) * 14 * size, th = 28 * size;
  std::vector<std::vector<u8>> pictures;
  for (int i = 0; i < kFrames; ++i) {
    Picture p(kW, kH);
    std::fill(p.px.begin(), p.px.end(), u8(64));
    const double radius = 120.0 * ease_out(phase(i, 0, 16));
    const double spin = i * 0.25;
    for (int y = cy - 130; y <= cy + 130; ++y)
      for (int x = cx - 130; x <= cx + 130; ++x) {
        const double d = std::hypot(x - cx, y - cy);
        if (d < radius - 8) {
          p.put(x, y, ramp(64, 64, 0.55 * (1.0 - d / 120.0), x, y));  // the glow inside
        } else if (d < radius) {
          const double a = std::atan2(y - cy, x - cx);
          const double shine = 0.5 + 0.5 * std::sin(a * 2.0 - spin);
          p.put(x, y, ramp(128, 64, 0.65 - 0.6 * shine * (1.0 - std::fabs(d - radius + 4) / 4.0), x, y));
        }
      }
    const double shown = phase(i, 16, 32) * 16.0;
    const double glint = -40.0 + (tw + 120.0) * phase(i, 32, 44);
    const int x0 = cx - tw / 2, y0 = cy - th / 2;
    text_pixels(name, x0, y0, size, [&](int x, int y, int row) {
      if (bayer(x, y) >= shown) return;
      p.put(x + 2, y + 2, 65);  // a shadow on the glow
      p.put(x, y, i < 32 || i > 44 ? letter_colour(x - x0, row, 28, -100.0) : letter_colour(x - x0, row, 28, glint));
    });
    // A line under the name, drawn out from the middle.
    const int half = int((tw / 2 + 10) * ease_out(phase(i, 20, 34)));
    for (int x = cx - half; x <= cx + half; ++x) {
      p.put(x, cy + th / 2 + 12, ramp(192, 32, 0.4 + 0.6 * std::fabs(x - cx) / (tw / 2 + 10.0), x, 0));
    }
    pictures.push_back(std::move(p.px));
  }
  return flc(logo_palette(theme), pictures);
}

Bytes sample_logo_oxu() {
  // Three letters drawn by a glowing pen, one after the other, then a band of
  // light sweeps down over them.
  const PictureTheme theme{{0, 0, 0},       {0, 44, 56},   {236, 255, 255}, {0, 70, 96},
                           {240, 255, 240}, {40, 210, 130}, {200, 255, 255}, {0, 40, 60}};
  constexpr int kFrames = 48, cy = 160;
  // The pen's path of each letter as points, in drawing order.
  std::vector<std::vector<std::pair<double, double>>> paths(3);
  for (int k = 0; k <= 96; ++k) {  // O: a circle from the top, clockwise
    const double a = -kPi / 2 + 2 * kPi * k / 96;
    paths[0].push_back({185 + 52 * std::cos(a), cy + 52 * std::sin(a)});
  }
  for (int k = 0; k <= 40; ++k) {  // X: two strokes from the corners
    const double t = double(k) / 40;
    paths[1].push_back({255 + 90 * t, cy - 52 + 104 * t});
  }
  for (int k = 0; k <= 40; ++k) {
    const double t = double(k) / 40;
    paths[1].push_back({345 - 90 * t, cy - 52 + 104 * t});
  }
  for (int k = 0; k <= 96; ++k) {  // U: down, round the bottom, up
    const double t = double(k) / 96;
    if (t < 0.35) paths[2].push_back({375, cy - 52 + (t / 0.35) * 52});
    else if (t < 0.65) {
      const double a = kPi - kPi * (t - 0.35) / 0.3;
      paths[2].push_back({415 + 40 * std::cos(a), cy + 40 * std::sin(a) * 1.3});
    } else {
      paths[2].push_back({455, cy - (t - 0.65) / 0.35 * 52});
    }
  }
  const int starts[3] = {0, 10, 20};
  std::vector<std::vector<u8>> pictures;
  std::vector<double> dist(size_t(kW) * kH);
  for (int i = 0; i < kFrames; ++i) {
    Picture p(kW, kH);
    std::fill(p.px.begin(), p.px.end(), u8(64));
    std::fill(dist.begin(), dist.end(), 1e9);
    for (int l = 0; l < 3; ++l) {
      const auto& path = paths[size_t(l)];
      const size_t drawn = size_t(std::lround(double(path.size()) * phase(i, starts[l], starts[l] + 14)));
      for (size_t k = 0; k < drawn; ++k) {
        const auto [px, py] = path[k];
        for (int y = int(py) - 14; y <= int(py) + 14; ++y)
          for (int x = int(px) - 14; x <= int(px) + 14; ++x) {
            if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
            double& d = dist[size_t(y) * kW + size_t(x)];
            d = std::min(d, std::hypot(x - px, y - py));
          }
      }
    }
    const double band = cy - 90 + 200 * phase(i, 34, 46);
    const bool sweeping = i >= 34 && i < 46;
    for (int y = cy - 80; y <= cy + 80; ++y)
      for (int x = 100; x < 500; ++x) {
        const double d = dist[size_t(y) * kW + size_t(x)];
        const double lit = sweeping ? std::max(0.0, 1.0 - std::fabs(y - band) / 18.0) : 0.0;
        if (d < 5.0) p.put(x, y, ramp(128, 64, 0.45 * (d / 5.0) * (1.0 - lit), x, y));
        else if (d < 13.0) p.put(x, y, ramp(64, 64, 0.9 - 0.7 * (d - 5.0) / 8.0 + 0.1 * lit, x, y));
      }
    // The last two frames underline the name with a dotted rule across the
    // whole width: a line of more changes than a byte delta holds, so those
    // frames (and the ring back to the first) are stored whole.
    if (i >= kFrames - 2)
      for (int x = 0; x < kW; x += 2) p.put(x, OXU_RULE_Y, ramp(128, 64, 0.1, x, OXU_RULE_Y));
    pictures.push_back(std::move(p.px));
  }
  // Written with the older chunks (64-level colours, byte deltas), as a logo
  // converted from an FLI file would be.
  return flc(logo_palette(theme), pictures, FlicKind::flc_fli_chunks);
}

}  // namespace mkdata
