// Writers of the run-length picture formats: shapes (HUD symbols, pointers)
// and full-view screen pictures (the scope overlay).
#pragma once

#include <span>

#include "mkdata/writers.h"

namespace mkdata {

// A shape image of a width x height picture (colour 0 transparent): runs of
// four or more equal pixels become run codes, the rest literal strings;
// transparent pixels at the end of a row are left out.
Bytes write_rle_shape(int width, int height, int hot_x, int hot_y, std::span<const u8> pixels);

// A screen-picture stream of a 600 x 360 picture: colour-0 pixels are
// skipped, the others copied.
Bytes write_rle_screen(std::span<const u8> pixels);

}  // namespace mkdata
