// Float-to-integer conversions of computed values (screen positions, frame
// numbers, counts worked out from positions and speeds), written out with
// the rounding each caller needs.
//
// For a finite value within +-2e9 each gives exactly what the plain
// conversion with its rounding gives. A value beyond is held to +-2e9 and
// NaN gives -2e9 (far off any screen or table), so a broken value never
// reaches the undefined behaviour of converting it, and a held value plus a
// screen-sized offset still fits an i32.
#pragma once

#include <cmath>

#include "shell/types.h"

namespace float_int_detail {
constexpr f64 HELD = 2.0e9;
// x held to +-HELD; NaN fails both tests and becomes the low end.
inline f64 held(f64 x) {
  x = x > -HELD ? x : -HELD;
  return x < HELD ? x : HELD;
}
}  // namespace float_int_detail

// Toward zero.
inline i32 to_int_trunc(f64 x) { return static_cast<i32>(float_int_detail::held(x)); }
// Toward minus infinity.
inline i32 to_int_floor(f64 x) { return static_cast<i32>(std::floor(float_int_detail::held(x))); }
// Toward plus infinity.
inline i32 to_int_ceil(f64 x) { return static_cast<i32>(std::ceil(float_int_detail::held(x))); }
// To nearest, halves away from zero (as std::lround).
inline i32 to_int_lround(f64 x) { return static_cast<i32>(std::round(float_int_detail::held(x))); }
