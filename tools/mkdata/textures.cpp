/*
 * Draws pictures pixel by pixel, working out a level from the position and turning it into a
 * palette index. Ramp levels go through shade, which holds them inside the ramp, so a pattern may
 * overshoot at either end. Panels and bricks take their noise from the caller's seed, so the same
 * arguments give the same picture.
 */
#include "mkdata/textures.h"

#include <algorithm>
#include <cmath>

namespace mkdata {

namespace {

// A small deterministic generator for texture noise (not the game's).
struct Noise {
  u32 state;
  u32 next() {
    // The low bits of such a generator repeat after a few steps, so the upper 16 are handed out.
    state = state * 1664525u + 1013904223u;
    return state >> 16;
  }
};

u8 shade(Ramp r, int level) {
  if (level < 0) level = 0;
  if (level >= r.shades) level = r.shades - 1;
  return u8(r.base + level);
}

}  // namespace

std::vector<u8> texture_panels(int width, int height, Ramp ramp, u32 seed) {
  std::vector<u8> p(size_t(width) * height);
  Noise noise{seed};
  const int panel = std::max(8, width / 2);
  const int mid = ramp.shades / 2;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int px = x % panel, py = y % panel;
      // Noise is drawn even for pixels that a seam or rivet then overwrites, so the grain does not
      // depend on those tests.
      int level = mid + int(noise.next() % 3) - 1;
      if (px == 0 || py == 0) level = 1;                          // seam shadow
      else if (px == 1 || py == 1) level = ramp.shades - 2;       // seam highlight
      else if ((px == 4 || px == panel - 4) && (py == 4 || py == panel - 4)) level = ramp.shades - 1;  // rivets
      p[size_t(y) * width + x] = shade(ramp, level);
    }
  return p;
}

std::vector<u8> texture_bricks(int width, int height, Ramp ramp, u32 seed) {
  std::vector<u8> p(size_t(width) * height);
  Noise noise{seed};
  const int bh = std::max(4, height / 8), bw = std::max(8, width / 4);
  std::vector<int> tone(size_t((height / bh + 1) * (width / bw + 2)));
  for (int& t : tone) t = int(noise.next() % 4);
  for (int y = 0; y < height; ++y) {
    const int course = y / bh;
    const int offset = (course & 1) ? bw / 2 : 0;
    for (int x = 0; x < width; ++x) {
      // Wrapping at the width lets a shifted brick go on across the picture's edge: at width 64
      // bricks are 16 wide, and x = 60 and x = 0 of an odd course both fall in brick 0.
      const int bx = (x + offset) % width;
      int level;
      if (y % bh == 0 || bx % bw == 0) level = 0;  // mortar
      else level = 3 + 2 * tone[size_t(course * (width / bw + 2) + bx / bw)] + (y % bh == 1 ? 2 : 0);
      p[size_t(y) * width + x] = shade(ramp, level);
    }
  }
  return p;
}

std::vector<u8> texture_grate(int width, int height, Ramp ramp, int cell) {
  std::vector<u8> p(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int cx = x % cell, cy = y % cell;
      bool bar = cx < 2 || cy < 2;
      p[size_t(y) * width + x] = bar ? shade(ramp, (cx == 0 || cy == 0) ? ramp.shades - 1 : ramp.shades / 2) : 0;
    }
  return p;
}

std::vector<u8> texture_stripes(int width, int height, Ramp a, Ramp b, int period) {
  std::vector<u8> p(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int d = (x + y) % period;
      bool first = d < period / 2;
      Ramp r = first ? a : b;
      // The distance to the nearer side of the stripe, which makes its middle brightest: period 16
      // gives 0 1 2 3 3 2 1 0. The period must be at least 2, as its half is a divisor.
      int edge = std::min(d % (period / 2), period / 2 - 1 - d % (period / 2));
      p[size_t(y) * width + x] = shade(r, r.shades / 2 + std::min(edge, r.shades / 2));
    }
  return p;
}

std::vector<std::vector<u8>> texture_wave_frames(int width, int height, Ramp ramp, int frames) {
  std::vector<std::vector<u8>> out;
  for (int f = 0; f < frames; ++f) {
    std::vector<u8> p(size_t(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // One full turn over the width and one over the frames, so the picture joins at its sides
        // and the last frame leads into the first.
        double phase = 6.283185307179586 * (double(x) / width + double(f) / frames);
        double wave = std::sin(phase) * 0.5 + 0.5 + 0.25 * std::sin(6.283185307179586 * double(y) / height);
        p[size_t(y) * width + x] = shade(ramp, int(wave * (ramp.shades - 1)));
      }
    out.push_back(std::move(p));
  }
  return out;
}

// The texel at x = 20, y = 9 is base + 0x12; sums above 255 wrap.
std::vector<u8> texture_grid(int width, int height, u8 base) {
  std::vector<u8> p(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p[size_t(y) * width + x] = u8(base + (((y / 8) & 15) << 4 | ((x / 8) & 15)));
  return p;
}

}  // namespace mkdata
