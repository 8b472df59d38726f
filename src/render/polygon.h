// Polygon clipping against the view frustum and drawing by material code.
//
// Material codes: 0 and above a Material of the draw-time table; -1..-255 a
// flat palette colour; -990..-1010 the backdrop reflection; -1024..-1027 and
// -1029 and below translucent tints through the blend tables; -1028 the
// shimmer; other negative codes a flat colour (low byte of -code).
#pragma once

#include "render/material.h"
#include "render/vertex.h"

constexpr i32 CODE_REFLECTION_FIRST = -1010;
constexpr i32 CODE_REFLECTION_LAST = -990;
constexpr i32 CODE_REFLECTION_CENTRE = -1000;
constexpr i32 CODE_TINT_FIRST = -1027;  // -1024..-1027: blend tables 0..3
constexpr i32 CODE_TINT_BASE = -1024;
constexpr i32 CODE_SHIMMER = -1028;
constexpr i32 CODE_TINT_MORE = -1029;  // and below: blend tables 0, 1, ...

// The Material pointers textured codes index while triangles are drawn,
// copied from the current material table at every clip_polygon call, so
// that triangles sorted and drawn later use the table of their model.
struct DrawMaterialTable {
  Material** table;
  i32 count;
};

extern DrawMaterialTable draw_material_table;
// Cycle counter that draw_polygon adds its time to (the frame's DRAW
// counter), or null.
extern u32* DrawTime;

// A camera-space triangle with its clip flags: clipped against the near
// plane and the four sides, then drawn as a fan of screen triangles.
// Nothing is drawn while DrawFrameFlag is 0.
void clip_polygon(const Vertex& a, const Vertex& b, const Vertex& c, const TexCoord& uva, const TexCoord& uvb,
                  const TexCoord& uvc, i32 code);
// A screen triangle inside the view, drawn according to its material code.
void draw_polygon(const Vertex& a, const Vertex& b, const Vertex& c, const TexCoord& uva, const TexCoord& uvb,
                  const TexCoord& uvc, i32 code);
