// The span fillers: the innermost loops of the software renderer, reading
// texels of an 8-bit texture and writing them into the ScreenBuffer.
//
// Twelve slots in three groups of four. The perspective group (0-3) and the
// two-point group (4-7) draw one span per call from SpanState; the
// half-triangle group (8-11) draws one half of a triangle per call from
// AffineState and leaves it advanced past its last row. Within a group, +1
// leaves colour 0 unwritten (a colour key) and +2 wraps the texture (the
// texel offset is masked before every read).
//
// The triangle set-up calls only through SpanFillerTable, which
// SelectSpanFillers fills from one of two processor sets at start-up. The
// two sets give identical pixels and differ only in how the inner loop
// holds the texel walk.
#pragma once

#include <array>

#include "shell/types.h"

// One span, written by the triangle set-up before each call of a
// perspective or two-point filler. The per-triangle fields (gradients and
// texture) are written once per triangle, the rest once per row.
struct SpanState {
  u8* destination;  // ScreenBuffer + y * 600 + left x
  i32 left_x;
  i32 count;  // right x - left x: count + 1 pixels are written
  f32 left_iz, left_uz, left_vz;     // 1/z, u/z and v/z on the left edge
  f32 right_iz, right_uz, right_vz;  // the same on the right edge
  f32 diz_dx, duz_dx, dvz_dx;        // per-pixel gradients of the triangle
  f32 diz_dx32, duz_dx32, dvz_dx32;  // the same times 32
  const u8* pixels;
  i32 log2_width;
  i32 row_stride;  // 2^log2_width
  u32 u_mask;
  u32 v_mask;  // already shifted left by log2_width
  // Texel offsets from `pixels` that may be read, [texel_lo, texel_hi):
  // memory the program owns. A stretch of a non-wrapping span that would read
  // outside reads through the wrap mask instead.
  i32 texel_lo;
  i32 texel_hi;
};

// The walk of one half of a triangle with affine texture stepping, filled by
// DrawTriangleAffine and advanced in place by a half-triangle filler. The
// texel state is kept as an offset from `pixels`; fractions sit in the top
// 16 bits of their words so that an add carries into the offset.
struct AffineState {
  i32 texel;  // texel offset under the long edge at the current row
  u32 u_fraction;
  u32 v_fraction;
  i32 x_step;        // per pixel: floor(du) + floor(dv) * 2^k
  i32 x_step_carry;  // x_step + 2^k, when the v fraction carries
  u32 x_u_fraction_step;
  u32 x_v_fraction_step;
  i32 edge_step;  // per row along the long edge, the same way
  i32 edge_step_carry;
  u32 edge_u_fraction_step;
  u32 edge_v_fraction_step;
  i32 long_x, short_x;          // 16.16
  i32 long_slope, short_slope;  // 16.16 per row
  i32 rows;                     // rows of this half plus one
  u8* row_address;              // ScreenBuffer + y * 600 of the current row
  const u8* pixels;
  u32 wrap_mask;  // u mask | v mask
  i32 log2_width;
  i32 x_du, x_dv;  // the per-pixel changes of u and v whole, 16.16
  i32 texel_lo, texel_hi;  // as in SpanState
};

using SpanFiller = void (*)();

constexpr int SPAN_SLOTS = 12;
constexpr int SPAN_SLOT_PERSPECTIVE = 0;
constexpr int SPAN_SLOT_TWO_POINT = 4;
constexpr int SPAN_SLOT_HALF_TRIANGLE = 8;
constexpr int SPAN_SLOT_KEY = 1;   // colour 0 is not written
constexpr int SPAN_SLOT_WRAP = 2;  // the texture wraps

extern SpanState span_state;
extern AffineState affine_state;
// Holds the generic set until SelectSpanFillers chooses, so that no slot is
// ever empty.
extern std::array<SpanFiller, SPAN_SLOTS> SpanFillerTable;

// 1 selects the family-6 filler set, 0 the generic set.
void SelectSpanFillers(int family6);

// The generic set.
void SpanPersp();
void SpanPerspKey();
void SpanPerspWrap();
void SpanPerspWrapKey();
void SpanLinear();
void SpanLinearKey();
void SpanLinearWrap();
void SpanLinearWrapKey();
void HalfAffine();
void HalfAffineKey();
void HalfAffineWrap();
void HalfAffineWrapKey();

// The family-6 set.
void SpanPerspP6();
void SpanPerspKeyP6();
void SpanPerspWrapP6();
void SpanPerspWrapKeyP6();
void SpanLinearP6();
void SpanLinearKeyP6();
void SpanLinearWrapP6();
void SpanLinearWrapKeyP6();
void HalfAffineP6();
void HalfAffineKeyP6();
void HalfAffineWrapP6();
void HalfAffineWrapKeyP6();
