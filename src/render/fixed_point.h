// Float-to-fixed conversions of the rasteriser, written out: floor(x * 2^bits)
// kept to its low 32 bits, as the fillers' add-a-large-constant trick gives
// under a truncating floating-point unit. Values no 64-bit integer holds
// (and NaN) give 0, so bad geometry never reaches undefined behaviour.
#pragma once

#include "shell/types.h"

inline i32 floor_to_i32(f64 x) {
  if (!(x > -9.0e18 && x < 9.0e18)) return 0;
  i64 t = static_cast<i64>(x);  // truncates toward zero
  if (static_cast<f64>(t) > x) --t;
  return static_cast<i32>(static_cast<u32>(static_cast<u64>(t)));
}

// floor(x * 65536): 16.16.
inline i32 fix16(f64 x) { return floor_to_i32(x * 65536.0); }
// floor(x * 4096): 20.12.
inline i32 fix12(f64 x) { return floor_to_i32(x * 4096.0); }

// trunc(x) of a screen coordinate; out-of-range values give 0 as above.
inline i32 trunc_to_i32(f64 x) {
  if (!(x > -2.0e9 && x < 2.0e9)) return 0;
  return static_cast<i32>(x);
}
