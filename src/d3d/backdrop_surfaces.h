// The level's panoramic backdrop in d3dgame: the picture cut into up to
// three off-screen 16-bit surfaces of consecutive vertical strips, blitted
// behind the 3D view each frame and scrolled by the camera's heading and
// pitch like the software backdrop.
#pragma once

#include "shell/types.h"
#include "sys/ddraw.h"

constexpr int BACKDROP_STRIPS_MAX = 3;
constexpr int BACKDROP_STRIP_W = 640;

struct BackdropSurfaces {
  IDirectDrawSurface* strips[BACKDROP_STRIPS_MAX];
  i32 widths[BACKDROP_STRIPS_MAX];
  i32 count;
  u16 palette16[256];  // the texture palette in the display's pixel format
};

extern BackdropSurfaces backdrop_surfaces;

// Makes the strips from the level's backdrop picture (those already made are
// freed first). A failed creation logs "Error making bg surfaces" and keeps
// the strips made so far.
void backdrop_surfaces_make();
void backdrop_surfaces_free();
// After a palette or brightness change: made again when there are strips.
void backdrop_surfaces_remake();
// Draws the backdrop into the rectangle of `size` (width, height) at
// `position` in the view ((0, 0) when null), before the 3D scene of a frame;
// stores the start column and look shift the backdrop band reads. The view
// counts as drawn anew (view_redrawn).
void backdrop_blit(const i32* position, const i32* size);
