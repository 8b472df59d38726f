// What the rasteriser's span loops share: its plain loops in
// d3d_raster.cpp and their wide twins in raster_wide.cpp.
#pragma once

#include "sys/d3d_raster.h"

namespace raster {

// Attributes carried across a primitive: rhw (1 without perspective), the
// texture position in texels (times rhw with perspective) and the colour.
enum Attr { kW, kU, kV, kR, kG, kB, kA, kAttrs };

struct Colour {
  int r, g, b, a;
};

// A translucent flat colour over each value of a pixel's red, green and
// blue field: that field of the blended pixel.
struct OverTables {
  bool made, rgb555;
  D3DCOLOR colour;
  u16 red[32], green[64], blue[32];
};

struct Span;
// Draws rows y0 .. y1 - 1 of a primitive without attributes, row y0 + i
// from column firsts[i] to ends[i] (none where they meet or cross): what
// its span loop draws row by row, in one call.
using RowsLoop = void (*)(const Span& s, const RasterTarget& t, int y0, int y1, const int* firsts, const int* ends);

// What every row of one primitive shares.
struct Span {
  bool rgb555;
  const RasterTexture* texture;
  bool modulate_alpha;
  Colour flat;      // the first vertex's colour
  u16 flat_pixel;   // and packed
  const u16* packed;  // texels in the target's format (the quick textured loop)
  const u8* skip;     // texels that loop leaves out; null: none
  f64 dx[kAttrs];     // the attributes' step from one pixel to the next
  const OverTables* over;  // the translucent flat loops' tables
  int row_pixels;          // pixels in a row of the target
  RowsLoop rows;           // the primitive's rows in one call, where its loop has that form
};

// A triangle's rows between its long edge from (x0, y0) to (x2, y2) and one
// of its short edges, from (xs, ys) to (xe, ye), in pixel-centre
// coordinates, and the columns they may take: at row y the two edges lie at
// x0 + (x2 - x0) (y - y0) / (y2 - y0) and xs + (xe - xs) (y - ys) / (ye -
// ys), and the row covers the columns from the ceiling of the smaller to the
// ceiling of the larger, each held to [clip_x0, clip_x1].
struct RowEdges {
  f64 x0, y0, x2, y2, xs, ys, xe, ye;
  int clip_x0, clip_x1;
};

// Draws pixels x .. x + n - 1 of a row, with the attributes `at` at the
// first of them.
using SpanLoop = void (*)(const Span& s, u16* row, int x, int y, int n, const f64* at);


}  // namespace raster
