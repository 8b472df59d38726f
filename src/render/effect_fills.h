// The two triangle fills that work on the picture already in the
// ScreenBuffer instead of a texture: the shimmer (pixels of each row shifted
// sideways) and the mirrored sky picture of the backdrop.
#pragma once

#include "render/vertex.h"

// a, b, c sorted by sy ascending; only sx and sy are read.
void DrawShimmerTriangle(const Vertex& a, const Vertex& b, const Vertex& c);
// k = material code + 1000, in -10..10.
void DrawReflectionTriangle(i32 k, const Vertex& a, const Vertex& b, const Vertex& c);
