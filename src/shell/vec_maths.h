// Distances and degree-based trigonometry shared by every subsystem. All
// angles of the game's own interfaces are degrees; headings run 0..360.
#pragma once

#include "shell/types.h"

struct Vec3 {
  f32 x, y, z;
};

constexpr f64 DEG_TO_RAD = 0.01745329251994328;
constexpr f64 RAD_TO_DEG = 57.29577951308238;

f32 vec_distance(const Vec3& a, const Vec3& b);
f32 vec_distance_sq(const Vec3& a, const Vec3& b);
// Distance over x and y only.
f32 vec_distance_xy(const Vec3& a, const Vec3& b);
// atan2(u, v) in degrees, 0 <= result < 360; 0 when both are zero.
f32 heading_of(f32 u, f32 v);
void sin_cos(f32 angle, f32& sine, f32& cosine);
f32 sin_deg(f32 angle);
f32 cos_deg(f32 angle);
// Arc sine in degrees.
f32 asin_deg(f32 x);
