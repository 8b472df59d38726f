// A (u, v) pair of doubles worked on as one value by the span fillers, and
// its float-to-fixed conversion: u to 16.16 and v to 20.12, each
// floor(x * 2^bits) kept to its low 32 bits exactly as floor_to_i32 gives
// it. Lane by lane the arithmetic is the scalar arithmetic (no fused
// operations), so the results are those of two scalar computations.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/fixed_point.h"

using F64Pair = f64 __attribute__((vector_size(16)));

// The scales of the two fixed-point formats, u then v.
constexpr F64Pair FIX16_12 = {65536.0, 4096.0};

// floor of both lanes, which already carry their scale.
inline void floor_pair(F64Pair x, i32& first, i32& second) {
#if defined(__SSE2__)
  const __m128d value = x;
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), value);
  // Both lanes inside the range of i32 (NaN is not): truncate both, then
  // step down the lanes that truncation moved up.
  if (_mm_movemask_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(2147483648.0))) == 3) [[likely]] {
    const __m128i whole = _mm_cvttpd_epi32(value);
    const __m128i above = _mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(whole), value));
    const __m128i floored = _mm_add_epi32(whole, _mm_shuffle_epi32(above, _MM_SHUFFLE(0, 0, 2, 0)));
    first = _mm_cvtsi128_si32(floored);
    second = _mm_cvtsi128_si32(_mm_srli_si128(floored, 4));
    return;
  }
#endif
  first = floor_to_i32(x[0]);
  second = floor_to_i32(x[1]);
}
