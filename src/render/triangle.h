// Textured triangle set-up: turns one screen triangle with a textured
// Material into spans (or affine half-triangles) for the span fillers.
#pragma once

#include "render/material.h"
#include "render/vertex.h"
#include "shell/files/config_record.h"

// The alternative span group: while `per_face` is non-zero, perspective
// triangles use the two-point group. `enable` says whether faces may ask
// for it; the scene walk sets `per_face` for each face.
struct SpanGroupFlag {
  i32 enable;
  i32 per_face;
};

extern SpanGroupFlag AltSpanGroupFlag;
// The detail setting is the Display menu's perspective choice: "exact"
// (the configuration's ForcePCorrect set) is high detail, "fast" is low
// detail (0), which lets distant shallow triangles take the affine path and
// leaves out the scripts' detail-only debris.
inline i32& DetailFlag = config.ForcePCorrect;

// a, b, c sorted by sy ascending and inside the view; uv in texels. Draws
// nothing for a Material without pixels, or for corners outside the view.
void DrawTriangle(const Material& material, const Vertex& a, const Vertex& b, const Vertex& c, const TexCoord& uva,
                  const TexCoord& uvb, const TexCoord& uvc);
// The same triangle with affine texture stepping through the half-triangle
// slots.
void DrawTriangleAffine(const Material& material, const Vertex& a, const Vertex& b, const Vertex& c,
                        const TexCoord& uva, const TexCoord& uvb, const TexCoord& uvc);
