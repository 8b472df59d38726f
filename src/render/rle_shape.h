// Run-length coded shapes: small pictures (HUD symbols, inventory items, the
// arrow pointer) drawn unscaled into the view at a hot spot, clipped, with
// colour 0 transparent and optional mirroring.
//
// A shape image is: u16 width, u16 height, i16 hot x, i16 hot y, then codes
// read a byte b at a time:
//   255        end of the shape
//   254        end of the row; the next code starts the next row at the left
//   128..253   a run of b - 124 pixels (4..129) of the colour in the next
//              byte (a run of colour 0 only moves on)
//   0..127     b + 1 literal colours follow (1..128); zeros are transparent
// Every row ends with 254 and the shape with 255 after it. Codes are never
// read past the end of the image: a shape cut short ends there.
#pragma once

#include <span>

#include "shell/types.h"

constexpr size_t RLE_SHAPE_HEAD = 8;
constexpr u8 RLE_END = 255;
constexpr u8 RLE_ROW_END = 254;
constexpr u8 RLE_RUN_FIRST = 128;
constexpr int RLE_RUN_BIAS = 124;
constexpr int RLE_MAX_LITERAL = 128;
constexpr int RLE_MAX_RUN = 129;

struct RleShape {
  u16 width;
  u16 height;
  i16 hot_x;
  i16 hot_y;
  std::span<const u8> codes;
};

// The shape held in `image`; false when the image is shorter than its head.
bool rle_shape_from(std::span<const u8> image, RleShape& out);

// Draws the shape with its hot spot at (x, y) through shape_blit_clipped;
// a null shape draws nothing.
void draw_shape_at(int x, int y, const RleShape* shape);
// Draws `second` (when there is one) at (x + dx, y + dy), then `shape` at
// (x, y).
void draw_shape(int x, int y, const RleShape* shape, const RleShape* second, int dx, int dy);
// Draws the shape mirrored left-right and/or upside down; the hot spot is
// mirrored with it.
void draw_shape_mirrored(int x, int y, int mirror_x, int mirror_y, const RleShape* shape);

// The blitters take the top-left corner of the shape's box. The clipped blit
// (the path of draw_shape_at) draws a shape that starts right of column 0
// only when its whole box fits left of column 600; the four-sided one clips
// at every edge.
void shape_blit_clipped(int x, int y, const RleShape& shape);
void shape_blit(int x, int y, const RleShape& shape);
void shape_blit_mirror_x(int x, int y, const RleShape& shape);
void shape_blit_mirror_y(int x, int y, const RleShape& shape);
void shape_blit_mirror_xy(int x, int y, const RleShape& shape);

// Rectangle of a shape's drawn (non-zero) pixels: left and top inclusive,
// right exclusive, bottom the last row holding a pixel.
struct ShapeRect {
  i32 left, top, right, bottom;
};
// The rectangle of the shape drawn with its box at (x, y), held to the view
// (0..600, 0..360); 1, or 0 when none of it lies in the view.
int shape_bounds(int x, int y, ShapeRect& out, int width, int height, std::span<const u8> codes);
