// The triangle clipper of the translucent Gouraud-coloured geometry of
// d3dgame (the smooth-shaded stream and the features test): a camera-space
// triangle with a tint per corner is cut at the near plane and the four
// sides of the view, its colours carried along, and emitted as a triangle
// or a fan.
#pragma once

#include "render/vertex.h"
#include "shell/types.h"

// Nothing is drawn while DrawFrameFlag is 0. The material code of the
// primitive is vertex a's tint code.
void clip_triangle(const Vertex& a, const Vertex& b, const Vertex& c, i32 tint_a, i32 tint_b, i32 tint_c);
// The same with the corners' colours (0xAARRGGBB) given; `code` chooses the
// render states as vertex a's tint code does above.
void clip_triangle_coloured(const Vertex& a, const Vertex& b, const Vertex& c, i32 code, u32 colour_a, u32 colour_b,
                            u32 colour_c);
