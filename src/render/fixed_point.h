// Float-to-fixed conversions of the rasteriser, written out: floor(x * 2^bits)
// kept to its low 32 bits, as the fillers' add-a-large-constant trick gives
// under a truncating floating-point unit. Values beyond what a 64-bit integer
// holds are held to that range first and NaN gives the low end, so bad
// geometry never reaches undefined behaviour.
#pragma once

#include <cmath>

#include "shell/types.h"

inline i32 floor_to_i32(f64 x) {
  // Values inside the range of i32 (NaN is not) take the short way.
  if (std::fabs(x) < 2147483648.0) [[likely]] {
    const i32 t = static_cast<i32>(x);  // truncates toward zero
    return t - (static_cast<f64>(t) > x ? 1 : 0);
  }
  constexpr f64 LIMIT = 9.0e18;
  x = x > -LIMIT ? x : -LIMIT;  // NaN fails the test and becomes -LIMIT
  x = x < LIMIT ? x : LIMIT;
  i64 t = static_cast<i64>(x);  // truncates toward zero
  t -= static_cast<f64>(t) > x ? 1 : 0;
  return static_cast<i32>(static_cast<u32>(static_cast<u64>(t)));
}

// floor(x * 65536): 16.16.
inline i32 fix16(f64 x) { return floor_to_i32(x * 65536.0); }
// floor(x * 4096): 20.12.
inline i32 fix12(f64 x) { return floor_to_i32(x * 4096.0); }
