// The two-point group (slots 4-7): one span per call; u and v exact at both
// span ends and linear in between.
#include <algorithm>

#include "render/fixed_pair.h"
#include "render/raster_tables.h"
#include "render/span_fill.h"
#include "render/span_walk.h"

namespace {

using namespace span_walk;

constexpr int V_BITS = 12;

template <Form F, bool Key, bool Wrap>
void span_linear() {
  const SpanState& s = span_state;
  const u8* pixels = s.pixels;
  const u32 mask = s.u_mask | s.v_mask;
  const i32 k = s.log2_width;
  u8* dst = s.destination;

  // u and v go as a pair; the conversions to fixed point scale a factor
  // instead of the product (exact: the scale is a power of two).
  const F64Pair uvz_left = {s.left_uz, s.left_vz};
  const f64 z_left = 1.0 / static_cast<f64>(s.left_iz);
  i32 ufix, vfix;
  floor_pair(uvz_left * FIX16_12 * z_left, ufix, vfix);
  Walk w = make_walk<V_BITS>(ufix, vfix, k);

  const i32 c = s.count;
  if (c <= 0) {
    put<Key>(dst, start_texel<Wrap>(w, pixels, mask, s.texel_lo, s.texel_hi));
    return;
  }

  const F64Pair uvz_right = {s.right_uz, s.right_vz};
  const f64 z_right = 1.0 / static_cast<f64>(s.right_iz);
  // Divided by count + 2, not count: the walk stops short of the right
  // end's texel.
  const f64 r = raster_tables.ReciprocalTable[std::min(c + 2, RECIPROCAL_ENTRIES - 1)];
  i32 du, dv;
  floor_pair((uvz_right * z_right - uvz_left * z_left) * (r * FIX16_12), du, dv);
  const Steps st = make_steps<V_BITS>(du, dv, k);
  u8 texel = slot_run<F, Key, Wrap, V_BITS, 1>(dst, c, pixels, mask, k, s.texel_lo, s.texel_hi, w, st);
  put<Key>(dst + c, texel);
}

}  // namespace

void SpanLinear() { span_linear<Form::Carried, false, false>(); }
void SpanLinearKey() { span_linear<Form::Carried, true, false>(); }
void SpanLinearWrap() { span_linear<Form::Carried, false, true>(); }
void SpanLinearWrapKey() { span_linear<Form::Carried, true, true>(); }
void SpanLinearP6() { span_linear<Form::Whole, false, false>(); }
void SpanLinearKeyP6() { span_linear<Form::Whole, true, false>(); }
void SpanLinearWrapP6() { span_linear<Form::Whole, false, true>(); }
void SpanLinearWrapKeyP6() { span_linear<Form::Whole, true, true>(); }
