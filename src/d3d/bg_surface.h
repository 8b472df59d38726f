// The stream level's background in d3dgame: its 600 x 360 picture held as
// one 16-bit system-memory surface, converted through the texture palette
// with the brightness setting (made again when either changes), and blitted
// into the view each frame with wrap-around.
#pragma once

#include "shell/types.h"
#include "sys/ddraw.h"

constexpr int BG_SURFACE_W = 600;
constexpr int BG_SURFACE_H = 360;

struct BgSurfaceState {
  IDirectDrawSurface* surface;
  u16 palette16[256];  // the texture palette packed in the display's format
  i32 brightness;      // the brightness setting it was packed with
};

extern BgSurfaceState bg_surface;

// Makes the surface from a 600 x 360 picture (pitch 600); one made before is
// released first. A failed creation or lock is logged and leaves no surface
// (a failed lock releases the one made).
void make_bg_surface(const u8* picture);
void free_bg_surface();
// Copies the picture into the view with its column x_offset at the left
// edge and its row y_offset at the top (each wrapped onto the picture),
// wrapping at its right and bottom edges. "Error blitting backdrop" is
// logged when a blit fails.
void bg_surface_blit(int x_offset, int y_offset);
