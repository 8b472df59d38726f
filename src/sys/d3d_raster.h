// The rasteriser behind the 3D stand-in: draws transformed and lit
// triangles and lines into a 16-bit surface.
//
// Conventions: pixel (x, y) is the square from (x, y) to (x + 1, y + 1),
// its centre at (x + 0.5, y + 0.5). A triangle covers a pixel whose centre
// lies inside it or on its top or left edge, so triangles that share an edge
// draw each pixel once and leave no gap; attributes are taken at the
// pixel's centre. Texture positions wrap; texel (i, j) spans u from
// i / width to (i + 1) / width. With perspective on, texture positions are
// interpolated as u x rhw and v x rhw and divided by the interpolated rhw at
// each pixel; colours always go linearly across the screen. Filtering weighs
// the four texels round a texture position in 256ths of a texel. A line
// covers the pixels of its longer axis from the pixel that holds the first
// end to the pixel that holds the second, both included. Depth is not
// tested.
//
// Each triangle's rows are drawn by one span loop chosen for what it needs
// (a flat fill, a translucent or stippled colour, shading, a texture with or
// without perspective, filtering or skipped texels); every loop gives the
// pixels the general one gives.
#pragma once

#include "sys/d3d.h"

struct RasterTarget {
  u8* pixels;
  int pitch;  // bytes
  int width, height;
  bool rgb555;  // else 5-6-5
  // Pixels drawn: x in [clip_x0, clip_x1), y in [clip_y0, clip_y1), inside
  // the surface.
  int clip_x0, clip_y0, clip_x1, clip_y1;
};

struct RasterTexture {
  const u32* argb;  // 0xAARRGGBB texels, row by row
  const u8* keyed;  // 1 for a texel of the colour key; null without a key
  int width, height;
  // What the texture's loader may add so that common modes draw quickly;
  // without them every texture still draws, through the general loop.
  const u16* packed565 = nullptr;  // the texels packed as 5-6-5 pixels
  const u16* packed555 = nullptr;  // and as 5-5-5 pixels
  const u8* clear = nullptr;       // 1 for a texel of alpha 0; null when there is none
  const u8* keyed_or_clear = nullptr;
  bool binary_alpha = false;       // every texel's alpha is 0 or 255
};

// How the current render states say to draw.
struct RasterMode {
  const RasterTexture* texture;  // null: the vertex colour alone
  bool modulate_alpha;  // texture alpha times vertex alpha (else the texture's alpha: 255 for a format without)
  bool linear;          // bilinear filtering (else the nearest texel)
  bool perspective;
  bool gouraud;  // else the first vertex's colour for the whole primitive
  bool blend;    // source alpha over the pixel below
  bool stipple;  // alpha decides, through a 4 x 4 pattern, which pixels are drawn
};

// Some loops have wide twins that work on many pixels at once with the
// processor's 256-bit (AVX2) or 512-bit (AVX-512) instructions; the widest
// the processor has are used. Every twin gives the plain loop's pixels.
// The loops can be held narrower (tests run each); a width the processor
// lacks is not taken. Gives the width in force.
enum class RasterLanes : u8 { plain, avx2, avx512 };
RasterLanes raster_lanes_available();
RasterLanes raster_lanes_set(RasterLanes wanted);

// The mode the device's states give, with the texture of its handle.
RasterMode raster_mode_of(const D3DRenderStates& states, const RasterTexture* texture);
void raster_triangle(const RasterTarget& target, const RasterMode& mode, const D3DTLVERTEX& a, const D3DTLVERTEX& b,
                     const D3DTLVERTEX& c);
void raster_line(const RasterTarget& target, const RasterMode& mode, const D3DTLVERTEX& a, const D3DTLVERTEX& b);
