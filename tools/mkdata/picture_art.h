// Drawing helpers for the sample data's pictures and animations: an 8-bit
// picture, dithered colour ramps, and the scenery the front end's pictures
// are made of (sky, stars, a ringed planet, a floor grid, titles in a
// console font). Pictures use colours 64..255 of their own palettes; 0..63
// stay the system colours.
#pragma once

#include <string>
#include <vector>

#include "mkdata/psf_font.h"
#include "mkdata/writers.h"

namespace mkdata {

struct Picture {
  int width, height;
  std::vector<u8> px;
  Picture(int w, int h) : width(w), height(h), px(size_t(w * h), 0) {}
  void put(int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < width && y < height) px[size_t(y * width + x)] = u8(c);
  }
};

// The game's own generator constants, for star positions.
struct Lcg {
  u32 s;
  int next(int n) {
    s = s * 214013u + 2531011u;
    return int(((s >> 16) & 0x7FFF) * u32(n) >> 15);
  }
};

// 4x4 ordered dither threshold in 0..15.
int bayer(int x, int y);
// A ramp colour first..first+count-1 for t in 0..1, dithered.
int ramp(int first, int count, double t, int x, int y);

// The sky's ramp (64..127) from the top down to the horizon row.
void sky(Picture& p, int horizon);
// Stars in the accent ramp (224..) above the horizon, placed by the seed.
void stars(Picture& p, int horizon, u32 seed, int count);
// A lit sphere (128..191) with a tilted ring (224..255), radius r.
void planet(Picture& p, double cx, double cy, double r);
// A floor of grid lines (192..223) on its ground (96..127) from the horizon down.
void grid(Picture& p, int horizon);
// Text from a console font, each pixel a size x size block, with a dark
// edge (colour 255); colours from the accent ramp by row.
void title(Picture& p, const PsfFont& f, const std::string& text, int x0, int y0, int size);
// The console font of the titles (loaded once).
const PsfFont& title_font();
// The palettes of the three scenery themes (dusk, dawn, night).
Palette theme_palette(int variant);

}  // namespace mkdata
