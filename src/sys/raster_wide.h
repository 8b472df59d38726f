// The rasteriser's translucent span loops on the processor's vector units:
// 256-bit (AVX2) and 512-bit (AVX-512) twins of plain loops of
// d3d_raster.cpp, giving their pixels. Each blends a colour over the span
// as the rasteriser blends a pixel: every channel of the pixel below
// widened to 8 bits, (source x alpha + below x (255 - alpha) + 127) / 255,
// cut back to its field; alpha 0 leaves the pixel as it is. The 256-bit
// loops may read and write back whole groups of sixteen pixels while they
// lie in the row, leaving the pixels past the span as they were.
#pragma once

#include "sys/raster_span.h"

bool avx2_available();
bool avx512_available();  // with the 16-bit lane operations

namespace raster {

// The span's flat colour (alpha 1..255): worked out field by field, or (512
// bits) looked up in the span's tables.
void span_flat_avx2(const Span& s, u16* row, int x, int y, int n, const f64* at);
void span_flat_avx512(const Span& s, u16* row, int x, int y, int n, const f64* at);
void rows_flat_avx512(const Span& s, const RasterTarget& t, int y0, int y1, const int* firsts, const int* ends);
// The tables of a flat colour, as the plain loops' tables hold them.
void over_tables_avx512(D3DCOLOR colour, bool rgb555, OverTables& out);

// A colour shaded along the span: channel k (red, green, blue, alpha) at
// pixel i is start + dx x i in single precision (start the attribute at the
// span's first pixel), rounded to the nearest whole number and held to
// 0..255 (not a number: 0).
void span_shaded_avx2(const Span& s, u16* row, int x, int y, int n, const f64* at);
void span_shaded_avx512(const Span& s, u16* row, int x, int y, int n, const f64* at);

// The first and end columns of rows [from, to) into first[] and end[]
// from their start, a step of rows at a time: the arrays hold room for
// kRowsAStep - 1 more rows, which may be written.
constexpr int kRowsAStep = 8;
void columns_avx2(const RowEdges& e, int from, int to, int* first, int* end);
void columns_avx512(const RowEdges& e, int from, int to, int* first, int* end);

}  // namespace raster
