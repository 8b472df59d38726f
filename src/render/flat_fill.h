// Single-colour and translucent triangle fillers: integer 16.16 edges, every
// row filled from its left edge's pixel to its right edge's, both included.
#pragma once

#include "render/vertex.h"

// a, b, c sorted by sy ascending; fills with the low byte of colour.
void fill_triangle_flat(i32 colour, const Vertex& a, const Vertex& b, const Vertex& c);
// The same walk, but each row stops before the right edge's own column (a
// neighbour that shares the edge starts there), so that no pixel is blended
// twice; every covered pixel d becomes table[d] (a 256-byte table).
void fill_triangle(const u8* table, const Vertex& a, const Vertex& b, const Vertex& c);
