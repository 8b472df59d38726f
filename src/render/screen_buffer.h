// The 8-bit view every picture of the software build is drawn into:
// 600 x 360 colour indices, row pitch 600, with a guard row above (colour
// 115) and below (colour 101), and the small 2D primitives that write into
// it directly.
//
// The primitives are meant for callers that stay inside the view (menus,
// bars and boxes at fixed places, line ends clipped by the 3D line drawer).
// Each one still clips what it writes to the 600 x 360 view, so that a value
// that comes from data or from a rounding at the view's edge can never write
// outside the buffer; inside the view the pixels are exactly the unclipped
// ones.
#pragma once

#include <cstddef>

#include "shell/types.h"

struct Vertex;

constexpr int SCREEN_W = 600;
constexpr int SCREEN_H = 360;
constexpr int SCREEN_PITCH = 600;
constexpr int SCREEN_PIXELS = SCREEN_PITCH * SCREEN_H;
constexpr u8 GUARD_ABOVE_COLOUR = 115;
constexpr u8 GUARD_BELOW_COLOUR = 101;
constexpr u8 EMPTY_BACKDROP_COLOUR = 16;

// First visible pixel; null before screen_buffer_init.
extern u8* ScreenBuffer;

void screen_buffer_init();
void screen_buffer_release();
void clear_screen();     // all visible pixels to colour 0
void clear_screen_16();  // all visible pixels to colour 16

void put_pixel(int x, int y, int colour);
// Outline of the rectangle with inclusive corners (x0, y0) and (x1, y1): the
// top row, the two side pixels of each inner row, then the bottom row one row
// below the last inner row (so a box one row high paints two rows).
void draw_box(int colour, int x0, int y0, int x1, int y1);
// Fills x0..x1 by y0..y1, both inclusive.
void fill_rect(int colour, int x0, int y0, int x1, int y1);
// Fills `rows` rows of `width` pixels from `at` (a pixel of the view) with
// colour 16, stepping one view row per row.
void fill_rows_16(u8* at, int width, int rows);
// Every pixel p of the rectangle becomes table[p].
void remap_rect(const u8* table, int x, int y, int width, int rows);
// Copies `rows` rows of `width` bytes (source pitch = width) to (x, y).
void copy_rect_to_screen(int x, int y, int width, int rows, const u8* source);
// Line from (x0, y0) to (x1, y1), both ends included, with its colour ramped
// from colour_a at the first end to colour_b at the second.
void draw_line_shaded(int colour_a, int colour_b, int x0, int y0, int x1, int y1);

// The panoramic backdrop picture as backdrop_rows_copy reads it: `height`
// rows of `width + 4` bytes, and the two fill words (a colour in each of
// their four bytes) for the rows above and below it. `bytes` is the size of
// the memory behind `picture`; nothing is read outside it.
struct BackdropRowSource {
  const u8* picture;
  size_t bytes;
  i32 width;   // W
  i32 height;  // H
  u32 fill_above;
  u32 fill_below;
};

// Copies a `size` = (width, rows) block of backdrop rows to `dest` (a pixel
// of the view), starting at picture column pos[0] and row pos[1]: rows above
// the picture take the fill above, picture rows are copied with wrap-around
// at the end of each stored row, rows below take the fill below. The width is
// a multiple of 4.
void backdrop_rows_copy(u8* dest, const BackdropRowSource& source, const i32 pos[2], const i32 size[2]);

// Hands the triangle (sorted by screen y) to the single-colour triangle
// filler only when every corner lies inside the view (0 <= sx < 600,
// 0 <= sy < 360); otherwise draws nothing.
void flat_triangle_checked(int colour, const Vertex& a, const Vertex& b, const Vertex& c);
