/*
 * Blends one translucent colour, flat or shaded, over runs of 16-bit pixels, and works out which
 * columns a triangle covers on several rows at once. The exported functions at the end pick the
 * 555 or 565 form of a loop; the loop hands a blending lambda to a group walker, which loads
 * pixels, calls the lambda and stores the result. Vector instructions are enabled function by
 * function through target attributes, so a caller has to ask the availability tests first. The
 * 512-bit flat loops also read colour tables, which must be filled for the same colour and pixel
 * format before they run.
 */
#include "sys/raster_wide.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>

// The processor is asked once, on the first call, and the answer is kept in a static.
// __builtin_cpu_init makes the query valid even when that first call comes before the program's
// constructors have run.
bool avx2_available() {
  static const bool ok = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return ok;
}

// Both features are required: avx512f brings the registers and the float and 32-bit operations,
// avx512bw the 16-bit multiplies, lookups and 32-lane masks that the pixel loops use.
bool avx512_available() {
  static const bool ok = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
  }();
  return ok;
}

using namespace raster;

namespace {

// The field values 0..63 in order, and the pixel numbers 0..15 as floats.
alignas(64) constexpr u16 kFieldValues[64] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                              16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                              32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
                                              48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
// These arrays are read with aligned loads, which fault on a misaligned address, so the 64-byte
// alignment must stay.
alignas(64) constexpr f32 kLanes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Row offsets within one step of columns512.
alignas(64) constexpr f64 kRowLanes[8] = {0, 1, 2, 3, 4, 5, 6, 7};

// The quotient by 255 of any sum below 65536 is its product with 0x8081
// shifted right by 23; the blend's sums stay below 65153.
constexpr i16 kOver255 = i16(0x8081);

// --- 256 bits: sixteen pixels a step ---

__attribute__((target("avx2"), always_inline)) inline __m256i widen5(__m256i f) {
  // The field's top three bits fill the low three, so that 0 stays 0 and 31 becomes 248 + 7 = 255;
  // 16 becomes 128 + 4 = 132.
  return _mm256_or_si256(_mm256_slli_epi16(f, 3), _mm256_srli_epi16(f, 2));
}

__attribute__((target("avx2"), always_inline)) inline __m256i widen6(__m256i f) {
  // Here only two low bits are free, so the top two bits fill them: 63 becomes 252 + 3 = 255 and
  // 32 becomes 130.
  return _mm256_or_si256(_mm256_slli_epi16(f, 2), _mm256_srli_epi16(f, 4));
}

__attribute__((target("avx2"), always_inline)) inline __m256i over255(__m256i sum) {
  // The high-half multiply already drops 16 bits, leaving 7 of the 23 to shift. It must be the
  // unsigned form, since both the constant and large sums have their top bit set: 65152 gives
  // 32704, then 255.
  return _mm256_srli_epi16(_mm256_mulhi_epu16(sum, _mm256_set1_epi16(kOver255)), 7);
}

// The three fields of sixteen pixels, each widened to 8 bits.
struct Fields256 {
  __m256i r, g, b;
};

template <bool Rgb555>
__attribute__((target("avx2"), always_inline)) inline Fields256 fields256(__m256i d) {
  const __m256i five = _mm256_set1_epi16(31);
  // A 555 pixel has an unused bit 15 above red, so red is masked after its shift. In 565 red is
  // the topmost field and the shift alone isolates it.
  if constexpr (Rgb555)
    return {widen5(_mm256_and_si256(_mm256_srli_epi16(d, 10), five)),
            widen5(_mm256_and_si256(_mm256_srli_epi16(d, 5), five)), widen5(_mm256_and_si256(d, five))};
  return {widen5(_mm256_srli_epi16(d, 11)), widen6(_mm256_and_si256(_mm256_srli_epi16(d, 5), _mm256_set1_epi16(63))),
          widen5(_mm256_and_si256(d, five))};
}

// Channels of 0..255 cut back to their fields.
template <bool Rgb555>
__attribute__((target("avx2"), always_inline)) inline __m256i pack256(__m256i r, __m256i g, __m256i b) {
  const __m256i top5 = _mm256_set1_epi16(0xF8);
  __m256i out;
  // The low bits are dropped, not rounded, which returns a widened field to its old value: 132
  // goes back to 16. The 555 form leaves bit 15 clear. Blue needs no mask because its shift
  // discards the low bits, but all three channels must be within 0..255 or they spill into a
  // neighbouring field.
  if constexpr (Rgb555)
    out = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r, top5), 7), _mm256_slli_epi16(_mm256_and_si256(g, top5), 2));
  else
    out = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r, top5), 8),
                          _mm256_slli_epi16(_mm256_and_si256(g, _mm256_set1_epi16(0xFC)), 3));
  return _mm256_or_si256(out, _mm256_srli_epi16(b, 3));
}

// Works groups of sixteen pixels; a last group shorter than sixteen is read
// and written whole while the row has room for it, else through a copy,
// and its pixels past the span are written back as they were. `group`
// gives the new pixels from the old and the group's first pixel number.
template <class Group>
__attribute__((target("avx2"), always_inline)) inline void groups256(u16* p, int n, int room, Group group) {
  const __m256i lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  u16 last[16] = {};
  for (int i = 0; i < n; i += 16) {
    const int count = std::min(16, n - i);
    // room counts the pixels from p to the end of the row. With n = 20 the second group holds 4
    // pixels: it is worked in place when room is 32 or more, and through the copy when room is 24.
    const bool in_row = i + 16 <= room;
    u16* const at = in_row ? p + i : last;
    if (!in_row) std::memcpy(last, p + i, size_t(count) * sizeof(u16));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    __m256i out = group(d, i);
    // Lanes numbered below count take the new pixel and the others keep the old one; for count = 4
    // those are lanes 0 to 3. The comparison sets both bytes of a lane alike, so the byte-wise
    // blend cannot split a pixel.
    if (count < 16) out = _mm256_blendv_epi8(d, out, _mm256_cmpgt_epi16(_mm256_set1_epi16(i16(count)), lane));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), out);
    if (!in_row) std::memcpy(p + i, last, size_t(count) * sizeof(u16));
  }
}

// The source's share and the rounding term are the same for the whole span, so they are worked out
// once. Red 200 at alpha 128 gives 200 x 128 + 127 = 25727; over a field of 16 (132 widened) the
// sum is 25727 + 132 x 127 = 42491, which becomes 166 and packs to 20.
template <bool Rgb555>
__attribute__((target("avx2"))) void flat256(u16* p, int n, int room, int red, int green, int blue, int alpha) {
  // Values above 32767 turn negative in the cast but keep their 16 bits, and the later steps treat
  // those bits as unsigned.
  const __m256i source_r = _mm256_set1_epi16(i16(red * alpha + 127)),
                source_g = _mm256_set1_epi16(i16(green * alpha + 127)),
                source_b = _mm256_set1_epi16(i16(blue * alpha + 127)), below = _mm256_set1_epi16(i16(255 - alpha));
  groups256(p, n, room, [&](__m256i d, int) __attribute__((target("avx2"), always_inline)) {
    const Fields256 f = fields256<Rgb555>(d);
    return pack256<Rgb555>(over255(_mm256_add_epi16(_mm256_mullo_epi16(f.r, below), source_r)),
                           over255(_mm256_add_epi16(_mm256_mullo_epi16(f.g, below), source_g)),
                           over255(_mm256_add_epi16(_mm256_mullo_epi16(f.b, below), source_b)));
  });
}

template <bool Rgb555>
__attribute__((target("avx2"))) void shaded256(u16* p, int n, int room, const f32* start, const f32* step) {
  const __m256 lane = _mm256_load_ps(kLanes), half = _mm256_set1_ps(0.5f), most = _mm256_set1_ps(255.0f);
  const __m256i zero = _mm256_setzero_si256();
  // Channel k of eight pixels from pixel `first`: start + step x pixel,
  // plus a half, cut to whole numbers and held to 0..255 (a number too
  // large or none converts to the smallest integer, held to 0).
  auto eight = [&](int k, int first) __attribute__((target("avx2"), always_inline)) {
    // The position comes from the pixel's number and not from a running sum, so rounding errors do
    // not build up along the span and a group does not depend on the one before it.
    const __m256 x = _mm256_add_ps(_mm256_set1_ps(f32(first)), lane);
    const __m256 v = _mm256_add_ps(_mm256_set1_ps(start[k]), _mm256_mul_ps(_mm256_set1_ps(step[k]), x));
    // The operand order of the minimum matters: when either operand is not a number the
    // instruction returns the second, so such a value reaches the conversion and ends as 0.
    // Swapped, it would end as 255. In the ordinary case 99.6 becomes 100.1 and is cut to 100.
    return _mm256_max_epi32(_mm256_cvttps_epi32(_mm256_min_ps(most, _mm256_add_ps(v, half))), zero);
  };
  auto sixteen = [&](int k, int first) __attribute__((target("avx2"), always_inline)) {
    // The pack works on each 128-bit half by itself and leaves the quarters in the order 0-3,
    // 8-11, 4-7, 12-15; the permutation swaps the middle two to restore pixel order.
    return _mm256_permute4x64_epi64(_mm256_packus_epi32(eight(k, first), eight(k, first + 8)), 0xD8);
  };
  groups256(p, n, room, [&](__m256i d, int i) __attribute__((target("avx2"), always_inline)) {
    // Alpha varies from pixel to pixel here, so the source's share has to be worked out inside the
    // group, unlike in flat256.
    const __m256i a = sixteen(3, i), below = _mm256_sub_epi16(_mm256_set1_epi16(255), a),
                  rounding = _mm256_set1_epi16(127);
    auto channel = [&](__m256i wide, int k) __attribute__((target("avx2"), always_inline)) {
      const __m256i source = _mm256_add_epi16(_mm256_mullo_epi16(sixteen(k, i), a), rounding);
      return over255(_mm256_add_epi16(_mm256_mullo_epi16(wide, below), source));
    };
    const Fields256 f = fields256<Rgb555>(d);
    const __m256i out = pack256<Rgb555>(channel(f.r, 0), channel(f.g, 1), channel(f.b, 2));
    // Blending with alpha 0 would return the same fields but clear bit 15 of a 555 pixel, so the
    // old pixel is taken whole.
    return _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi16(a, zero));  // alpha 0: as it was
  });
}

// --- 512 bits: thirty-two pixels a step ---

__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i widen5(__m512i f) {
  // The 512-bit helpers share their names with the 256-bit ones where the argument type can tell
  // them apart.
  return _mm512_or_si512(_mm512_slli_epi16(f, 3), _mm512_srli_epi16(f, 2));
}

__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i widen6(__m512i f) {
  return _mm512_or_si512(_mm512_slli_epi16(f, 2), _mm512_srli_epi16(f, 4));
}

__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i over255(__m512i sum) {
  return _mm512_srli_epi16(_mm512_mulhi_epu16(sum, _mm512_set1_epi16(kOver255)), 7);
}

struct Fields512 {
  __m512i r, g, b;
};

// Sixteen-bit shifts work lane by lane, so no bits of one pixel reach the next and the masks only
// have to remove the pixel's own other fields.
template <bool Rgb555>
__attribute__((target("avx512f,avx512bw"), always_inline)) inline Fields512 fields512(__m512i d) {
  const __m512i five = _mm512_set1_epi16(31);
  if constexpr (Rgb555)
    return {widen5(_mm512_and_si512(_mm512_srli_epi16(d, 10), five)),
            widen5(_mm512_and_si512(_mm512_srli_epi16(d, 5), five)), widen5(_mm512_and_si512(d, five))};
  return {widen5(_mm512_srli_epi16(d, 11)), widen6(_mm512_and_si512(_mm512_srli_epi16(d, 5), _mm512_set1_epi16(63))),
          widen5(_mm512_and_si512(d, five))};
}

template <bool Rgb555>
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i pack512(__m512i r, __m512i g, __m512i b) {
  const __m512i top5 = _mm512_set1_epi16(0xF8);
  __m512i out;
  // Red and green are masked before they move up, since their low bits would otherwise land in the
  // field beneath.
  if constexpr (Rgb555)
    out = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(r, top5), 7), _mm512_slli_epi16(_mm512_and_si512(g, top5), 2));
  else
    out = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(r, top5), 8),
                          _mm512_slli_epi16(_mm512_and_si512(g, _mm512_set1_epi16(0xFC)), 3));
  return _mm512_or_si512(out, _mm512_srli_epi16(b, 3));
}

// Works groups of thirty-two pixels, a last shorter group through masks
// that leave the pixels past the span unread and unwritten.
template <class Group>
__attribute__((target("avx512f,avx512bw"), always_inline)) inline void groups512(u16* p, int n, Group group) {
  for (int i = 0; i < n; i += 32) {
    const int count = std::min(32, n - i);
    // A full group is a case of its own because shifting a 32-bit 1 by 32 is undefined. A count of
    // 5 gives 32 - 1 = 31, the five lowest lanes.
    const __mmask32 live = count == 32 ? __mmask32(0xFFFFFFFFu) : __mmask32((1u << count) - 1);
    // Masked-out lanes are not accessed in memory and cannot fault, so this walker needs neither a
    // room argument nor a copy at the end of the row.
    const __m512i d = _mm512_maskz_loadu_epi16(live, p + i);
    _mm512_mask_storeu_epi16(p + i, live, group(d, i));
  }
}

// The tables of a flat colour over each value of a field, worked out 32
// values at a time.
template <bool Rgb555>
__attribute__((target("avx512f,avx512bw"))) void tables512(const Colour& c, OverTables& out) {
  const __m512i below = _mm512_set1_epi16(i16(255 - c.a));
  // The values 0 to 31 index the five-bit fields and the lower half of a six-bit one; 32 to 63 are
  // needed only for 565 green.
  const __m512i low = _mm512_load_si512(kFieldValues), high = _mm512_load_si512(kFieldValues + 32);
  auto blend = [&](__m512i wide, int source) __attribute__((target("avx512f,avx512bw"), always_inline)) {
    return over255(_mm512_add_epi16(_mm512_mullo_epi16(wide, below), _mm512_set1_epi16(i16(source * c.a + 127))));
  };
  const __m512i zero = _mm512_setzero_si512();
  // Each entry is the blended field already in its place with the other fields zero, so a pixel is
  // put together by OR alone. In 565, red 200 at alpha 128 makes red[16] equal 20 << 11 = 40960. A
  // table of 32 entries fills one register exactly.
  _mm512_storeu_si512(out.red, pack512<Rgb555>(blend(widen5(low), c.r), zero, zero));
  _mm512_storeu_si512(out.blue, pack512<Rgb555>(zero, zero, blend(widen5(low), c.b)));
  if constexpr (Rgb555) {
    _mm512_storeu_si512(out.green, pack512<true>(zero, blend(widen5(low), c.g), zero));
    // Green has only 32 values in 555; the upper half is cleared so that the table holds no
    // leftovers.
    _mm512_storeu_si512(out.green + 32, zero);
  } else {
    _mm512_storeu_si512(out.green, pack512<false>(zero, blend(widen6(low), c.g), zero));
    _mm512_storeu_si512(out.green + 32, pack512<false>(zero, blend(widen6(high), c.g), zero));
  }
}

// Each pixel's fields look themselves up in the tables, held in registers
// for all the rows: row y0 + i from column firsts[i] to ends[i].
template <bool Rgb555>
__attribute__((target("avx512f,avx512bw"))) void flat512(u8* pixels, int pitch, int y0, int y1, const int* firsts,
                                                         const int* ends, const OverTables& t) {
  // These loads take the tables as they are: nothing here checks that they were made for this
  // colour and format.
  const __m512i reds = _mm512_loadu_si512(t.red), blues = _mm512_loadu_si512(t.blue),
                greens = _mm512_loadu_si512(t.green), greens_high = _mm512_loadu_si512(t.green + 32);
  const __m512i five = _mm512_set1_epi16(31), six = _mm512_set1_epi16(63);
  auto group = [&](__m512i d, int) __attribute__((target("avx512f,avx512bw"), always_inline)) {
    __m512i r, g;
    if constexpr (Rgb555) {
      r = _mm512_permutexvar_epi16(_mm512_and_si512(_mm512_srli_epi16(d, 10), five), reds);
      g = _mm512_permutexvar_epi16(_mm512_and_si512(_mm512_srli_epi16(d, 5), five), greens);
    } else {
      r = _mm512_permutexvar_epi16(_mm512_srli_epi16(d, 11), reds);
      // Sixty-four entries need two registers; bit 5 of the index chooses between them, so green
      // 40 reads entry 8 of the high one.
      g = _mm512_permutex2var_epi16(greens, _mm512_and_si512(_mm512_srli_epi16(d, 5), six), greens_high);
    }
    const __m512i b = _mm512_permutexvar_epi16(_mm512_and_si512(d, five), blues);
    return _mm512_or_si512(_mm512_or_si512(r, g), b);
  };
  // The pitch is in bytes, so the row address is formed on a byte pointer before the cast, and in
  // 64 bits so that the product cannot overflow an int. Rows whose end does not pass their first
  // column are skipped.
  for (int y = y0; y < y1; ++y, ++firsts, ++ends)
    if (*ends > *firsts)
      groups512(reinterpret_cast<u16*>(pixels + i64(y) * pitch) + *firsts, *ends - *firsts, group);
}

template <bool Rgb555>
__attribute__((target("avx512f,avx512bw"))) void shaded512(u16* p, int n, const f32* start, const f32* step) {
  const __m512 lane = _mm512_load_ps(kLanes), half = _mm512_set1_ps(0.5f), most = _mm512_set1_ps(255.0f);
  const __m512i zero = _mm512_setzero_si512();
  // (GCC 12's plain forms of these operations leave their unused source
  // undefined, and warn of it; the zero-masked forms with every lane chosen
  // are the same operations.)
  const __mmask16 all = 0xFFFF;
  auto sixteen = [&](int k, int first) __attribute__((target("avx512f,avx512bw"), always_inline)) {
    const __m512 x = _mm512_add_ps(_mm512_set1_ps(f32(first)), lane);
    const __m512 v = _mm512_add_ps(_mm512_set1_ps(start[k]), _mm512_mul_ps(_mm512_set1_ps(step[k]), x));
    // As in shaded256, the limit comes first in the minimum so that a value that is not a number
    // passes through and becomes 0.
    const __m512i whole = _mm512_maskz_cvttps_epi32(all, _mm512_maskz_min_ps(all, most, _mm512_add_ps(v, half)));
    // This narrowing keeps lane order, so no permutation follows. It merely drops the upper 16
    // bits, which is why the value must be held to 0..255 beforehand.
    return _mm512_maskz_cvtepi32_epi16(all, _mm512_maskz_max_epi32(all, whole, zero));
  };
  // The second sixteen only where the span reaches them.
  auto thirty_two = [&](int k, int first) __attribute__((target("avx512f,avx512bw"), always_inline)) {
    const __m512i low = _mm512_castsi256_si512(sixteen(k, first));
    // When 16 or fewer pixels remain, the upper half of the register is undefined; the walker's
    // mask keeps those lanes from being stored. With n = 40 the second group has 8 pixels left and
    // works out one half.
    return n - first > 16 ? _mm512_maskz_inserti64x4(__mmask8(0xFF), low, sixteen(k, first + 16), 1) : low;
  };
  groups512(p, n, [&](__m512i d, int i) __attribute__((target("avx512f,avx512bw"), always_inline)) {
    const __m512i a = thirty_two(3, i), below = _mm512_sub_epi16(_mm512_set1_epi16(255), a),
                  rounding = _mm512_set1_epi16(127);
    auto channel = [&](__m512i wide, int k) __attribute__((target("avx512f,avx512bw"), always_inline)) {
      const __m512i source = _mm512_add_epi16(_mm512_mullo_epi16(thirty_two(k, i), a), rounding);
      return over255(_mm512_add_epi16(_mm512_mullo_epi16(wide, below), source));
    };
    const Fields512 f = fields512<Rgb555>(d);
    const __m512i out = pack512<Rgb555>(channel(f.r, 0), channel(f.g, 1), channel(f.b, 2));
    return _mm512_mask_blend_epi16(_mm512_cmpeq_epi16_mask(a, _mm512_setzero_si512()), out, d);  // alpha 0: as it was
  });
}

// The columns of rows, four (eight) at a time, each worked out with the
// plain loop's operations in its order: the smaller of the two edges'
// positions (std::min's choice), then held to the clip and taken up to a
// whole column.
__attribute__((target("avx2"))) void columns256(const RowEdges& e, int from, int to, int* first, int* end) {
  const __m256d x0 = _mm256_set1_pd(e.x0), y0 = _mm256_set1_pd(e.y0), long_dx = _mm256_set1_pd(e.x2 - e.x0),
                long_dy = _mm256_set1_pd(e.y2 - e.y0), xs = _mm256_set1_pd(e.xs), ys = _mm256_set1_pd(e.ys),
                short_dx = _mm256_set1_pd(e.xe - e.xs), short_dy = _mm256_set1_pd(e.ye - e.ys),
                lo = _mm256_set1_pd(f64(e.clip_x0)), hi = _mm256_set1_pd(f64(e.clip_x1)),
                lane = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0);
  // Holding to the clip first keeps the value within int range for the conversion. Edges at 10.2
  // and 14.0 give columns 11 and 14, so pixels 11 to 13 are drawn, and a neighbour whose left edge
  // is at 14.0 starts at 14 without a gap or overlap.
  auto column = [&](__m256d x) __attribute__((target("avx2"), always_inline)) {
    x = _mm256_min_pd(_mm256_max_pd(x, lo), hi);
    return _mm256_cvttpd_epi32(_mm256_round_pd(x, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
  };
  // Whole vectors are stored even at the end: rows 5 to 9 take two steps and also write the
  // entries for rows 10 to 12.
  for (int y = from; y < to; y += 4, first += 4, end += 4) {
    const __m256d fy = _mm256_add_pd(_mm256_set1_pd(f64(y)), lane);
    // Multiplying before dividing is part of the result: another order can round differently and
    // move a column by one.
    const __m256d at_long = _mm256_add_pd(x0, _mm256_div_pd(_mm256_mul_pd(long_dx, _mm256_sub_pd(fy, y0)), long_dy));
    const __m256d at_short = _mm256_add_pd(xs, _mm256_div_pd(_mm256_mul_pd(short_dx, _mm256_sub_pd(fy, ys)), short_dy));
    // On a tie, or when a position is not a number, these instructions return their second
    // operand, so the long edge's position is taken; exchanging the operands would change that.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(first), column(_mm256_min_pd(at_short, at_long)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end), column(_mm256_max_pd(at_short, at_long)));
  }
}

__attribute__((target("avx512f"))) void columns512(const RowEdges& e, int from, int to, int* first, int* end) {
  const __mmask8 all = 0xFF;  // (the zero-masked forms: see shaded512)
  const __m512d x0 = _mm512_set1_pd(e.x0), y0 = _mm512_set1_pd(e.y0), long_dx = _mm512_set1_pd(e.x2 - e.x0),
                long_dy = _mm512_set1_pd(e.y2 - e.y0), xs = _mm512_set1_pd(e.xs), ys = _mm512_set1_pd(e.ys),
                short_dx = _mm512_set1_pd(e.xe - e.xs), short_dy = _mm512_set1_pd(e.ye - e.ys),
                lo = _mm512_set1_pd(f64(e.clip_x0)), hi = _mm512_set1_pd(f64(e.clip_x1)),
                lane = _mm512_load_pd(kRowLanes);
  auto column = [&](__m512d x) __attribute__((target("avx512f"), always_inline)) {
    x = _mm512_maskz_min_pd(all, _mm512_maskz_max_pd(all, x, lo), hi);
    // The scale bits of the rounding argument are zero, which means rounding to whole numbers.
    return _mm512_maskz_cvttpd_epi32(all, _mm512_maskz_roundscale_pd(all, x, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
  };
  for (int y = from; y < to; y += 8, first += 8, end += 8) {
    const __m512d fy = _mm512_add_pd(_mm512_set1_pd(f64(y)), lane);
    const __m512d at_long = _mm512_add_pd(x0, _mm512_div_pd(_mm512_mul_pd(long_dx, _mm512_sub_pd(fy, y0)), long_dy));
    const __m512d at_short = _mm512_add_pd(xs, _mm512_div_pd(_mm512_mul_pd(short_dx, _mm512_sub_pd(fy, ys)), short_dy));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(first), column(_mm512_maskz_min_pd(all, at_short, at_long)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(end), column(_mm512_maskz_max_pd(all, at_short, at_long)));
  }
}

}  // namespace

namespace raster {

void span_flat_avx2(const Span& s, u16* row, int x, int, int n, const f64*) {
  const Colour& c = s.flat;
  if (c.a == 0) return;  // leaves every pixel as it is
  // row points at column 0, so the span starts at row + x and the row has row_pixels - x pixels of
  // room from there.
  s.rgb555 ? flat256<true>(row + x, n, s.row_pixels - x, c.r, c.g, c.b, c.a)
           : flat256<false>(row + x, n, s.row_pixels - x, c.r, c.g, c.b, c.a);
}

void rows_flat_avx512(const Span& s, const RasterTarget& t, int y0, int y1, const int* firsts, const int* ends) {
  if (s.flat.a == 0) return;  // leaves every pixel as it is
  s.rgb555 ? flat512<true>(t.pixels, t.pitch, y0, y1, firsts, ends, *s.over)
           : flat512<false>(t.pixels, t.pitch, y0, y1, firsts, ends, *s.over);
}

void span_flat_avx512(const Span& s, u16* row, int x, int, int n, const f64*) {
  // Returning here also means that the tables are not read for alpha 0.
  if (s.flat.a == 0) return;
  const int first = x, end = x + n;
  // The span is passed as a single row, number 0 with pitch 0, whose first and end columns are the
  // two locals.
  s.rgb555 ? flat512<true>(reinterpret_cast<u8*>(row), 0, 0, 1, &first, &end, *s.over)
           : flat512<false>(reinterpret_cast<u8*>(row), 0, 0, 1, &first, &end, *s.over);
}

void over_tables_avx512(D3DCOLOR colour, bool rgb555, OverTables& out) {
  // The colour is packed with alpha in the top byte, then red, green and blue.
  const Colour c{int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF), int(colour >> 24)};
  rgb555 ? tables512<true>(c, out) : tables512<false>(c, out);
  // The tables carry the colour and format they were made for.
  out.made = true;
  out.colour = colour;
  out.rgb555 = rgb555;
}

// The span's start and step of each colour channel in single precision.
struct Shading {
  f32 start[4], step[4];
  Shading(const Span& s, const f64* at) {
    for (int k = 0; k < 4; ++k) {
      // This relies on kR, kG, kB and kA being consecutive in Attr, which puts alpha at index 3,
      // where the shaded loops look for it.
      start[k] = f32(at[kR + k]);
      step[k] = f32(s.dx[kR + k]);
    }
  }
};

void span_shaded_avx2(const Span& s, u16* row, int x, int, int n, const f64* at) {
  const Shading c(s, at);
  // There is no early return for alpha 0 as in the flat loops, because alpha can change along the
  // span; the loop handles it pixel by pixel.
  s.rgb555 ? shaded256<true>(row + x, n, s.row_pixels - x, c.start, c.step)
           : shaded256<false>(row + x, n, s.row_pixels - x, c.start, c.step);
}

void span_shaded_avx512(const Span& s, u16* row, int x, int, int n, const f64* at) {
  const Shading c(s, at);
  s.rgb555 ? shaded512<true>(row + x, n, c.start, c.step) : shaded512<false>(row + x, n, c.start, c.step);
}

void columns_avx2(const RowEdges& e, int from, int to, int* first, int* end) {
  columns256(e, from, to, first, end);
}

void columns_avx512(const RowEdges& e, int from, int to, int* first, int* end) {
  columns512(e, from, to, first, end);
}

}  // namespace raster
