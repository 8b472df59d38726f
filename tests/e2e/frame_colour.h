// The colour of a pixel of a captured frame, whether the frame was saved
// with a palette (swgame's 8-bit view) or as RGB (d3dgame).
#pragma once

#include <array>
#include <cstddef>

#include "shell/types.h"
#include "support/png_read.h"

inline std::array<u8, 3> rgb(const PngImage& img, int x, int y) {
  const size_t i = size_t(y) * size_t(img.width) + size_t(x);
  if (!img.palette.empty()) {
    const size_t p = img.pixels[i];
    return {img.palette[3 * p], img.palette[3 * p + 1], img.palette[3 * p + 2]};
  }
  return {img.pixels[3 * i], img.pixels[3 * i + 1], img.pixels[3 * i + 2]};
}

// The pixels of rows top..bottom - 1 of a captured frame that are not black.
inline int lit_in_rows(const PngImage& img, int top, int bottom) {
  int lit = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < img.width; ++x) {
      const std::array<u8, 3> c = rgb(img, x, y);
      lit += (c[0] | c[1] | c[2]) != 0;
    }
  return lit;
}

// The summed channels of the view's pixels (every other row and column) of a
// captured frame: how light the player's view is.
inline long long view_light(const PngImage& img) {
  long long sum = 0;
  for (int y = 60; y < 420; y += 2)
    for (int x = 20; x < 620; x += 2) {
      const std::array<u8, 3> c = rgb(img, x, y);
      sum += c[0] + c[1] + c[2];
    }
  return sum;
}
