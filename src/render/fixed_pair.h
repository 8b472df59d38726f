// A (u, v) pair of doubles worked on as one value by the span fillers, and
// its float-to-fixed conversion: u to 16.16 and v to 20.12, each
// floor(x * 2^bits) kept to its low 32 bits exactly as floor_to_i32 gives
// it. Lane by lane the arithmetic is the scalar arithmetic (no fused
// operations), so the results are those of two scalar computations.
#pragma once

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "render/fixed_point.h"

using F64Pair = f64 __attribute__((vector_size(16)));

// The scales of the two fixed-point formats, u then v.
constexpr F64Pair FIX16_12 = {65536.0, 4096.0};

// floor of both lanes, which already carry their scale.
inline void floor_pair(F64Pair x, i32& first, i32& second) {
#if defined(__SSE2__) && defined(__x86_64__)
  const __m128d value = x;
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), value);
  // Both lanes inside the range of i32 (NaN is not): adding 1.5 * 2^52
  // leaves a whole number next to x (whatever the rounding) in the low bits
  // of the sum; one step down where that number lies above x gives the
  // floor. This keeps no conversion on the way, which matters: the walk
  // waits for these values.
  if (_mm_movemask_pd(_mm_cmplt_pd(magnitude, _mm_set1_pd(2147483648.0))) == 3) [[likely]] {
    const __m128d shift = _mm_set1_pd(6755399441055744.0);
    const __m128d sum = _mm_add_pd(value, shift);
    const __m128i above = _mm_castpd_si128(_mm_cmpgt_pd(_mm_sub_pd(sum, shift), value));
    const __m128i lanes = _mm_add_epi32(_mm_castpd_si128(sum), above);
    const u64 both = static_cast<u64>(_mm_cvtsi128_si64(_mm_shuffle_epi32(lanes, _MM_SHUFFLE(0, 0, 2, 0))));
    first = static_cast<i32>(static_cast<u32>(both));
    second = static_cast<i32>(static_cast<u32>(both >> 32));
    return;
  }
#endif
  first = floor_to_i32(x[0]);
  second = floor_to_i32(x[1]);
}
