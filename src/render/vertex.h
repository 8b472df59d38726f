// A point of the 3D pipeline: camera space, screen position and the clip
// flags that say on which sides of the view frustum it lies.
#pragma once

#include "shell/types.h"

// Clip flags. The frustum is |x| <= z, |y| <= z, cut at z = NEAR_PLANE_Z.
enum : u32 {
  CLIP_BOTTOM = 1,  // y > z
  CLIP_TOP = 2,     // y < -z (tested only when CLIP_BOTTOM is clear)
  CLIP_RIGHT = 4,   // x > z
  CLIP_LEFT = 8,    // x < -z (tested only when CLIP_RIGHT is clear)
  CLIP_NEAR = 16,   // z < NEAR_PLANE_Z
};

constexpr f32 NEAR_PLANE_Z = 0.05f;

struct Vertex {
  f32 x;   // camera space: right
  f32 y;   // down
  f32 z;   // depth, forward
  f32 sx;  // screen position in pixels of the ScreenBuffer
  f32 sy;
  u32 clip;
};

// Flags of a point made on the near plane: only the first side, in the order
// left, right, bottom, top, that it lies beyond.
inline u32 clip_flags_first_side(const Vertex& v) {
  if (v.x < -v.z) return CLIP_LEFT;
  if (v.x > v.z) return CLIP_RIGHT;
  if (v.y > v.z) return CLIP_BOTTOM;
  if (v.y < -v.z) return CLIP_TOP;
  return 0;
}

// Flags of a point made on the left or right plane: bottom or top only.
inline u32 clip_flags_vertical(const Vertex& v) {
  if (v.y > v.z) return CLIP_BOTTOM;
  if (v.y < -v.z) return CLIP_TOP;
  return 0;
}

// A texture coordinate pair, in texels.
struct TexCoord {
  f32 u;
  f32 v;
};
