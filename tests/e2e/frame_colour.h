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
