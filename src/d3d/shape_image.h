// The hero's run-length shapes in d3dgame: decoded into a 600 x 360 8-bit
// staging picture and drawn as one textured quad at the depth of the hero's
// entry in the scene, so that the picture sorts with the 3D view.
#pragma once

#include <span>

#include "render/material.h"
#include "render/rle_shape.h"
#include "shell/types.h"

constexpr int SHAPE_IMAGE_W = 600;
constexpr int SHAPE_IMAGE_H = 360;
constexpr int SHAPE_TEXTURE_MIN = 128;

struct ShapeImageState {
  u8 staging[SHAPE_IMAGE_W * SHAPE_IMAGE_H];
  Material material;  // masked, over the staging picture, with its own texture
  // The depth the next shape is drawn at: the hero's draw callback sets it
  // to that of the hero's scene entry.
  f32 depth;
};

extern ShapeImageState shape_image;

void shape_image_init();
void shape_image_free();

// Decodes one shape's rows with their top-left corner at (x, y) into an
// 8-bit buffer of 600 x 360 pixels (pitch bytes a row), clipped to it;
// colour 0 is not written.
void draw_rle_staging(int x, int y, int width, int height, std::span<const u8> codes, u8* buffer, int pitch);

// Draws `shape` at (x, y) minus its hot spot, and `second` (when given)
// at (x + dx, y + dy) minus its own, under it, as a textured quad.
void draw_image_d3d(int x, int y, const RleShape* shape, const RleShape* second, int dx, int dy);
