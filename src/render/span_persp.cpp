// The perspective group (slots 0-3): one span per call; u and v exact at the
// span start and at every screen column that is a multiple of 32, linear in
// between.
#include <algorithm>

#include "render/fixed_pair.h"
#include "render/raster_tables.h"
#include "render/span_fill.h"
#include "render/span_walk.h"

namespace {

using namespace span_walk;

constexpr int V_BITS = 12;  // v in 20.12, u in 16.16

template <Form F, bool Key, bool Wrap>
void span_persp() {
  const SpanState& s = span_state;
  const u8* pixels = s.pixels;
  const u32 mask = s.u_mask | s.v_mask;
  const i32 k = s.log2_width;
  u8* dst = s.destination;

  // u and v go as a pair. The conversions to fixed point scale a factor
  // instead of the product, which keeps a multiply off the path to the
  // walk; scaling by a power of two is exact for every value these spans
  // can hold.
  f64 iz = s.left_iz;
  F64Pair uvz = {s.left_uz, s.left_vz};
  const f64 z = 1.0 / iz;
  F64Pair uv = uvz * z;
  i32 ufix, vfix;
  floor_pair(uvz * FIX16_12 * z, ufix, vfix);
  Walk w = make_walk<V_BITS>(ufix, vfix, k);

  const i32 c = s.count;
  if (c <= 0) {
    put<Key>(dst, start_texel<Wrap>(w, pixels, mask, s.texel_lo, s.texel_hi));
    return;
  }

  // Segments end at the columns that are multiples of 32: a head up to the
  // first of them, full segments of 32, a tail; a span that ends before the
  // first boundary is one segment of c pixels.
  i32 left = c;  // pixels not yet in a segment
  i32 n = std::min(left, 32 - (s.left_x & 31));
  left -= n;
  const f64 diz = s.diz_dx;
  const F64Pair duvz = {s.duz_dx, s.dvz_dx};
  iz += n * diz;
  uvz += static_cast<f64>(n) * duvz;
  f64 z_end = 1.0 / iz;
  u8 texel;
  for (;;) {
    const F64Pair uv_end = uvz * z_end;
    const f64 r = raster_tables.ReciprocalTable[n];
    i32 du, dv;
    floor_pair((uv_end - uv) * (r * FIX16_12), du, dv);
    const Steps st = make_steps<V_BITS>(du, dv, k);
    // Step to the end of the next segment and start its divide before this
    // segment's pixels are walked.
    const i32 next = std::min(left, 32);
    if (next > 0) {
      left -= next;
      iz += next * diz;
      uvz += static_cast<f64>(next) * duvz;
      z_end = 1.0 / iz;
    }
    texel = slot_run<F, Key, Wrap, V_BITS, 1>(dst, n, pixels, mask, k, s.texel_lo, s.texel_hi, w, st);
    dst += n;
    if (next == 0) break;
    n = next;
    uv = uv_end;
  }
  put<Key>(dst, texel);  // the last pixel repeats the texel before it
}

}  // namespace

void SpanPersp() { span_persp<Form::Carried, false, false>(); }
void SpanPerspKey() { span_persp<Form::Carried, true, false>(); }
void SpanPerspWrap() { span_persp<Form::Carried, false, true>(); }
void SpanPerspWrapKey() { span_persp<Form::Carried, true, true>(); }
void SpanPerspP6() { span_persp<Form::Whole, false, false>(); }
void SpanPerspKeyP6() { span_persp<Form::Whole, true, false>(); }
void SpanPerspWrapP6() { span_persp<Form::Whole, false, true>(); }
void SpanPerspWrapKeyP6() { span_persp<Form::Whole, true, true>(); }
