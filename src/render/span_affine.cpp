// The half-triangle group (slots 8-11): one half of a triangle per call,
// with affine texture stepping. Every row is walked from the long edge
// toward the short edge, both end columns included; the long edge's texel
// state, its x, the short edge's x and the row address advance in
// AffineState, so a second call continues with the same long edge.
#include <algorithm>

#include "render/screen_buffer.h"
#include "render/span_fill.h"
#include "render/span_walk.h"

namespace {

using namespace span_walk;

constexpr int V_BITS = 16;

template <Form F, bool Key, bool Wrap>
void half_affine() {
  AffineState& a = affine_state;
  const u8* pixels = a.pixels;
  const u32 mask = a.wrap_mask;
  const i32 k = a.log2_width;
  const Steps x_steps{a.x_du, a.x_dv, static_cast<u32>(a.x_step), static_cast<u32>(a.x_step_carry),
                      a.x_u_fraction_step, a.x_v_fraction_step};
  Walk edge{static_cast<u32>(a.texel), a.u_fraction, a.v_fraction};

  while (--a.rows > 0) {
    i32 long_col = std::clamp(a.long_x >> 16, 0, SCREEN_W - 1);
    i32 short_col = std::clamp(a.short_x >> 16, 0, SCREEN_W - 1);
    Walk w = edge;
    u8* dst = a.row_address + long_col;
    u8 texel;
    if (a.long_x > a.short_x) {
      i32 c = long_col - short_col;
      if (c <= 0) texel = start_texel<Wrap>(w, pixels, mask, a.texel_lo, a.texel_hi);
      else texel = slot_run<F, Key, Wrap, V_BITS, -1>(dst, c, pixels, mask, k, a.texel_lo, a.texel_hi, w, x_steps);
      put<Key>(dst - std::max(c, 0), texel);
    } else {
      i32 c = short_col - long_col;
      if (c <= 0) texel = start_texel<Wrap>(w, pixels, mask, a.texel_lo, a.texel_hi);
      else texel = slot_run<F, Key, Wrap, V_BITS, 1>(dst, c, pixels, mask, k, a.texel_lo, a.texel_hi, w, x_steps);
      put<Key>(dst + std::max(c, 0), texel);
    }
    advance(edge, static_cast<u32>(a.edge_step), a.edge_u_fraction_step, a.edge_v_fraction_step, k);
    a.long_x = static_cast<i32>(static_cast<u32>(a.long_x) + static_cast<u32>(a.long_slope));
    a.short_x = static_cast<i32>(static_cast<u32>(a.short_x) + static_cast<u32>(a.short_slope));
    a.row_address += SCREEN_PITCH;
  }
  a.rows = 0;
  a.texel = static_cast<i32>(edge.pos);
  a.u_fraction = edge.u_fraction;
  a.v_fraction = edge.v_fraction;
}

}  // namespace

void HalfAffine() { half_affine<Form::Carried, false, false>(); }
void HalfAffineKey() { half_affine<Form::Carried, true, false>(); }
void HalfAffineWrap() { half_affine<Form::Carried, false, true>(); }
void HalfAffineWrapKey() { half_affine<Form::Carried, true, true>(); }
void HalfAffineP6() { half_affine<Form::Whole, false, false>(); }
void HalfAffineKeyP6() { half_affine<Form::Whole, true, false>(); }
void HalfAffineWrapP6() { half_affine<Form::Whole, false, true>(); }
void HalfAffineWrapKeyP6() { half_affine<Form::Whole, true, true>(); }
