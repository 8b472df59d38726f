// The texel walk shared by every span filler (used only by the filler
// sources).
//
// A walk holds a texel offset and the fractions of u and v, each in the top
// bits of a 32-bit word so that an add signals the carry into the offset.
// Per pixel: read the texel, add the v fraction step (a carry selects the
// integer step with carry, else the plain one), add the u fraction step (a
// carry adds one more), write the texel (colour-key slots skip texel 0).
//
// Two forms of the same walk give the two processor sets: the carried form
// keeps the offset and the two fraction words and selects steps by the
// carries; the whole form keeps u and v as whole fixed-point values and
// forms the offset of every pixel from them. Both give the same offsets in
// every case (the offset is taken modulo 2^32 in both).
#pragma once

#include <algorithm>
#include <cstring>

#include "render/span_fill.h"

namespace span_walk {

enum class Form { Carried, Whole };

struct Walk {
  u32 pos;  // texel offset from the pixels (modulo 2^32)
  u32 u_fraction;
  u32 v_fraction;
};

struct Steps {
  i32 du;  // per pixel, u with 16 and v with VBits fraction bits
  i32 dv;
  u32 step;
  u32 step_carry;
  u32 u_fraction_step;
  u32 v_fraction_step;
};

template <int VBits>
inline Steps make_steps(i32 du, i32 dv, i32 log2_width) {
  Steps s;
  s.du = du;
  s.dv = dv;
  s.step = (static_cast<u32>(dv >> VBits) << log2_width) + static_cast<u32>(du >> 16);
  s.step_carry = s.step + (1u << log2_width);
  s.u_fraction_step = static_cast<u32>(du) << 16;
  s.v_fraction_step = static_cast<u32>(dv) << (32 - VBits);
  return s;
}

// The walk that starts at u and v given in fixed point (u 16.16, v with
// VBits fraction bits): offset floor(v) * 2^k + floor(u).
template <int VBits>
inline Walk make_walk(i32 ufix, i32 vfix, i32 log2_width) {
  Walk w;
  w.pos = (static_cast<u32>(vfix >> VBits) << log2_width) + static_cast<u32>(ufix >> 16);
  w.u_fraction = static_cast<u32>(ufix) << 16;
  w.v_fraction = static_cast<u32>(vfix) << (32 - VBits);
  return w;
}

// One carried step of the walk (step with carry = step + 2^k).
inline void advance(Walk& w, u32 step, u32 u_fraction_step, u32 v_fraction_step, i32 log2_width) {
  const u32 v_carry = __builtin_add_overflow(w.v_fraction, v_fraction_step, &w.v_fraction);
  const u32 u_carry = __builtin_add_overflow(w.u_fraction, u_fraction_step, &w.u_fraction);
  w.pos += step + (v_carry << log2_width) + u_carry;
}

// True when every texel the next n pixels of the walk read lies in
// [lo, hi) (offsets taken as signed).
template <int VBits>
inline bool run_inside(const Walk& w, const Steps& s, i32 n, i32 log2_width, i32 lo, i32 hi) {
  // The changes of the offset from u and from v over the run; the lowest
  // and highest offsets read are those of the corners of that box.
  const i64 last = n - 1;
  const i64 u_part = (static_cast<i64>(w.u_fraction >> 16) + last * s.du) >> 16;
  const i64 v_part = ((static_cast<i64>(w.v_fraction >> (32 - VBits)) + last * s.dv) >> VBits) * (i64{1} << log2_width);
  const i64 below = std::min<i64>(u_part, 0) + std::min<i64>(v_part, 0);
  const i64 base = static_cast<i32>(w.pos);
  return base + below >= lo && base + u_part + v_part - below < hi;
}

// One pixel; in the colour-key slots texel 0 leaves the screen as it is,
// without a branch.
template <bool Key>
inline void put(u8* dst, u8 texel) {
  if constexpr (Key) *dst = static_cast<u8>(texel | (*dst & (0u - (texel == 0))));
  else *dst = texel;
}

// Eight pixels assembled in a word (the first in the low byte) merged with
// the screen in one store, keeping the screen bytes where the texel is 0.
template <int Dir>
inline void put8_keyed(u8* dst, u64 texels) {
  if constexpr (Dir < 0) {
    texels = __builtin_bswap64(texels);
    dst -= 7;
  }
  constexpr u64 LOW7 = 0x7F7F7F7F7F7F7F7Full, HIGH = 0x8080808080808080ull;
  // The top bit of every byte whose texel is not 0, then the whole byte.
  const u64 nonzero = (((texels & LOW7) + LOW7) | texels) & HIGH;
  const u64 keep = (nonzero - (nonzero >> 7)) | nonzero;
  u64 old;
  std::memcpy(&old, dst, 8);
  texels |= old & ~keep;
  std::memcpy(dst, &texels, 8);
}

// Writes n >= 1 texels given by next() from dst in direction Dir; gives the
// last texel. The n mod 8 first pixels go through a jump into a row of
// single pixels, the rest in blocks of eight whose stores sit at fixed
// distances. Colour-key slots assemble a block in a word and merge it with
// the screen in one store, so that texel 0 costs no branch.
template <bool Key, int Dir, class Next>
inline u8 write_run(u8* dst, i32 n, Next& next) {
  u8 texel = 0;
  const i32 single = n & 7;
  u8* d = dst + single * Dir;
  switch (single) {
    case 7: texel = next(), put<Key>(d - 7 * Dir, texel); [[fallthrough]];
    case 6: texel = next(), put<Key>(d - 6 * Dir, texel); [[fallthrough]];
    case 5: texel = next(), put<Key>(d - 5 * Dir, texel); [[fallthrough]];
    case 4: texel = next(), put<Key>(d - 4 * Dir, texel); [[fallthrough]];
    case 3: texel = next(), put<Key>(d - 3 * Dir, texel); [[fallthrough]];
    case 2: texel = next(), put<Key>(d - 2 * Dir, texel); [[fallthrough]];
    case 1: texel = next(), put<Key>(d - 1 * Dir, texel); [[fallthrough]];
    default: break;
  }
  for (u8* end = dst + n * Dir; d != end; d += 8 * Dir) {
    if constexpr (Key) {
      u64 block = 0;
      for (int j = 0; j < 8; ++j) block |= u64{next()} << (8 * j);
      put8_keyed<Dir>(d, block);
      texel = static_cast<u8>(block >> 56);
    } else {
      for (int j = 0; j < 8; ++j) {
        texel = next();
        d[j * Dir] = texel;
      }
    }
  }
  return texel;
}

// Walks n >= 1 pixels from dst in direction Dir (+1 or -1); gives the last
// texel read and leaves the walk after the last pixel. Wrap reads every
// texel at pixels + (offset AND mask); otherwise the caller has made sure
// that every texel read lies in memory the program owns.
template <Form F, bool Key, bool Wrap, int VBits, int Dir>
inline u8 walk_run(u8* dst, i32 n, const u8* pixels, u32 mask, i32 log2_width, Walk& w, const Steps& s) {
  u8 texel = 0;
  if constexpr (F == Form::Carried) {
    u32 uf = w.u_fraction, vf = w.v_fraction;
    const u32 ufs = s.u_fraction_step, vfs = s.v_fraction_step;
    if constexpr (Wrap) {
      u32 pos = w.pos;
      const u32 steps[2] = {s.step, s.step_carry};
      auto next = [&]() {
        const u8 t = pixels[pos & mask];
        const bool v_carry = __builtin_add_overflow(vf, vfs, &vf);
        const bool u_carry = __builtin_add_overflow(uf, ufs, &uf);
        pos += steps[v_carry] + u_carry;
        return t;
      };
      texel = write_run<Key, Dir>(dst, n, next);
      w.pos = pos;
    } else {
      // A signed offset: the run stays inside the texels it may read, so
      // no step of it wraps around 2^32.
      i64 pos = static_cast<i32>(w.pos);
      const i64 steps[2] = {static_cast<i32>(s.step), static_cast<i32>(s.step_carry)};
      auto next = [&]() {
        const u8 t = pixels[pos];
        const bool v_carry = __builtin_add_overflow(vf, vfs, &vf);
        const bool u_carry = __builtin_add_overflow(uf, ufs, &uf);
        pos += steps[v_carry] + u_carry;
        return t;
      };
      texel = write_run<Key, Dir>(dst, n, next);
      w.pos = static_cast<u32>(pos);
    }
    w.u_fraction = uf;
    w.v_fraction = vf;
  } else {
    // u and v whole, both in 16.16 and relative to the start texel, whose
    // offset rides in u's whole part. v is held times 2^k, so that its whole
    // part lands on the row; masking off the bits under 2^k + 16 (its
    // fraction) and adding u gives the offset times 2^16 plus u's fraction.
    const i64 stride = i64{1} << log2_width;
    const i64 row_mask = -(stride << 16);
    i64 u = static_cast<i64>(static_cast<i32>(w.pos)) * 65536 + (w.u_fraction >> 16);
    i64 v_rows = static_cast<i64>(w.v_fraction >> (32 - VBits)) * (stride << (16 - VBits));
    const i64 du = s.du, dv_rows = s.dv * (stride << (16 - VBits));
    // The signed offset: within a non-wrapping run it is the offset itself
    // (the run stays inside the texels it may read); modulo 2^32 it is the
    // walk's offset in every case.
    auto offset = [&]() { return ((v_rows & row_mask) + u) >> 16; };
    auto next = [&]() {
      const i64 pos = offset();
      u += du;
      v_rows += dv_rows;
      if constexpr (Wrap) return pixels[static_cast<u32>(pos) & mask];
      else return pixels[pos];
    };
    texel = write_run<Key, Dir>(dst, n, next);
    w.pos = static_cast<u32>(offset());
    w.u_fraction = static_cast<u32>(u) << 16;
    w.v_fraction = static_cast<u32>(v_rows >> (log2_width + 16 - VBits)) << (32 - VBits);
  }
  return texel;
}

// A run of a slot: a non-wrapping slot whose run would read outside the
// texels it may read walks it through the wrap mask instead.
template <Form F, bool Key, bool Wrap, int VBits, int Dir>
inline u8 slot_run(u8* dst, i32 n, const u8* pixels, u32 mask, i32 log2_width, i32 lo, i32 hi, Walk& w,
                   const Steps& s) {
  if (Wrap || run_inside<VBits>(w, s, n, log2_width, lo, hi))
    return walk_run<F, Key, Wrap, VBits, Dir>(dst, n, pixels, mask, log2_width, w, s);
  return walk_run<F, Key, true, VBits, Dir>(dst, n, pixels, mask, log2_width, w, s);
}

// The texel at the walk's position, for a span of one pixel.
template <bool Wrap>
inline u8 start_texel(const Walk& w, const u8* pixels, u32 mask, i32 lo, i32 hi) {
  i32 pos = static_cast<i32>(w.pos);
  if (Wrap || pos < lo || pos >= hi) return pixels[w.pos & mask];
  return pixels[pos];
}

}  // namespace span_walk
