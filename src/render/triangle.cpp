/*
 * Sorts a triangle's corners by sy, truncates them to rows and hands the result to span fillers
 * through global state. The perspective path interpolates 1/z, u/z and v/z down a long and a short
 * edge and calls the filler once per row via span_state. The affine path loads affine_state and
 * calls its filler once per half. Acceptance must come first, then sorting, then the row
 * computation, because the later divisions rely on what the earlier steps rejected. The state
 * blocks and raised corners are shared globals, so two triangles cannot be set up at the same
 * time.
 */
#include "render/triangle.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "level/traverse/camera.h"
#include "render/fixed_point.h"
#include "render/screen_buffer.h"
#include "render/span_fill.h"
#include "render/span_walk.h"
#include "shell/float_int.h"

SpanGroupFlag AltSpanGroupFlag = {1, 0};

namespace {

// Copies of corners whose depth the depth-range limit raised; valid during
// one call.
Vertex raised[3];

struct Rows {
  i32 ya, yb, yc;
  i32 area;  // twice the signed area of the truncated corners; > 0: the long edge passes right of b
};

// Comparisons with NaN are false, so a NaN coordinate is rejected too. z > 0 keeps the later 1/z
// from dividing by zero.
bool corner_in_view(const Vertex& v) {
  // sy may reach 360.85 (y = z in the main view): rows stop before trunc(sy).
  return v.sx >= 0.0f && v.sx < static_cast<f32>(SCREEN_W) && v.sy >= 0.0f && v.sy < static_cast<f32>(SCREEN_H + 1) &&
         v.z > 0.0f && std::isfinite(v.z);
}

// Textures the fillers can read safely: every offset the wrap mask allows
// lies inside the readable range.
bool texture_readable(const Material& m) {
  // The masks are already in offset position, so their OR is the largest wrapped offset. With
  // masks 0xFF and 0xFF00 that is 65535, and texel_hi must be at least 65536.
  return m.pixels && m.log2_width >= 0 && m.log2_width <= 12 && m.texel_lo <= 0 &&
         static_cast<i64>(m.u_mask | m.v_mask) < static_cast<i64>(m.texel_hi);
}

// Swaps pointers only, each corner together with its texture coordinates. Corners of equal sy are
// not swapped with each other directly.
void sort_by_y(const Vertex*& a, const Vertex*& b, const Vertex*& c, const TexCoord*& ta, const TexCoord*& tb,
               const TexCoord*& tc) {
  if (a->sy > b->sy) std::swap(a, b), std::swap(ta, tb);
  if (b->sy > c->sy) std::swap(b, c), std::swap(tb, tc);
  if (a->sy > b->sy) std::swap(a, b), std::swap(ta, tb);
}

// One edge walked row by row: screen x and 1/z, u/z, v/z.
struct Edge {
  // 1/z, u/z and v/z are linear across the screen, which u and v themselves are not under
  // perspective.
  f64 x, iz, uz, vz;
  f64 dx, diz, duz, dvz;
  // rows must be above 0. The first row takes the start corner's values unchanged.
  void start(f64 x0, f64 iz0, f64 uz0, f64 vz0, f64 x1, f64 iz1, f64 uz1, f64 vz1, i32 rows) {
    x = x0, iz = iz0, uz = uz0, vz = vz0;
    dx = (x1 - x0) / rows, diz = (iz1 - iz0) / rows, duz = (uz1 - uz0) / rows, dvz = (vz1 - vz0) / rows;
  }
  void step() { x += dx, iz += diz, uz += duz, vz += dvz; }
};

// trunc(x) held to the columns of the view (NaN gives column 0).
i32 view_column(f64 x) {
  // The clamp comes before the cast because converting an out-of-range double to an integer is
  // undefined.
  constexpr f64 LAST = SCREEN_W - 1;
  return x > 0.0 ? (x < LAST ? static_cast<i32>(x) : SCREEN_W - 1) : 0;
}

// row and both edges are references, so the lower half carries on where the upper half stopped.
void draw_rows(SpanFiller filler, u8*& row, i32 rows, Edge& left, Edge& right) {
  SpanState& s = span_state;
  for (i32 i = 0; i < rows; ++i) {
    const i32 lx = view_column(left.x);
    const i32 rx = view_column(right.x);
    s.destination = row + lx;
    s.left_x = lx;
    // Both end columns are drawn: lx 10 and rx 14 give count 4 and five pixels in SpanPersp and
    // SpanLinear. A count of 0 or less draws one pixel there.
    s.count = rx - lx;
    s.left_iz = static_cast<f32>(left.iz), s.left_uz = static_cast<f32>(left.uz), s.left_vz = static_cast<f32>(left.vz);
    s.right_iz = static_cast<f32>(right.iz), s.right_uz = static_cast<f32>(right.uz);
    s.right_vz = static_cast<f32>(right.vz);
    filler();
    row += SCREEN_PITCH;
    left.step();
    right.step();
  }
}

void draw_affine(const Material& m, const Vertex& a, const Vertex& b, const Vertex& c, const TexCoord& ta,
                 const TexCoord& tb, const TexCoord& tc, const Rows& r) {
  using namespace span_walk;
  SpanFiller filler = SpanFillerTable[SPAN_SLOT_HALF_TRIANGLE + (m.flags & 3)];
  const i32 k = m.log2_width;
  const i32 dyac = r.yc - r.ya, dyab = r.yb - r.ya, dybc = r.yc - r.yb;

  // Twice the area is dyac times the width at b's row, so this addition divides by width + 2. With
  // dyac 10 and width 20, 200 becomes 220 = 10 * 22.
  const f64 area = std::abs(static_cast<f64>(r.area)) + 2.0 * dyac;
  const f64 k1 = dyac / area, k2 = dyab / area, inv = 1.0 / dyac;
  const f64 uca = static_cast<f64>(tc.u) - ta.u, vca = static_cast<f64>(tc.v) - ta.v;
  const f64 uba = static_cast<f64>(tb.u) - ta.u, vba = static_cast<f64>(tb.v) - ta.v;

  const i32 du_edge = fix16(uca * inv), dv_edge = fix16(vca * inv);
  // The change per column from the long edge towards b, whichever side b lies on, because area is
  // absolute here.
  const i32 du_x = fix16(uba * k1 - uca * k2), dv_x = fix16(vba * k1 - vca * k2);

  // The shift by 16 - k puts v's row in offset position and the mask drops the leftover fraction.
  // With k = 8 and v = 3.5, 0x38000 >> 8 = 0x380, and masking with 0xFF00 leaves 0x300, row 3.
  const i32 ufix = fix16(ta.u), vfix = fix16(ta.v);
  AffineState& s = affine_state;
  // The start texel is always wrapped into the texture.
  s.texel = static_cast<i32>((static_cast<u32>(vfix >> (16 - k)) & m.v_mask) + (static_cast<u32>(ufix >> 16) & m.u_mask));
  s.u_fraction = static_cast<u32>(ufix) << 16;
  s.v_fraction = static_cast<u32>(vfix) << 16;
  Steps xs = make_steps<16>(du_x, dv_x, k), es = make_steps<16>(du_edge, dv_edge, k);
  s.x_step = static_cast<i32>(xs.step), s.x_step_carry = static_cast<i32>(xs.step_carry);
  s.x_u_fraction_step = xs.u_fraction_step, s.x_v_fraction_step = xs.v_fraction_step;
  s.edge_step = static_cast<i32>(es.step), s.edge_step_carry = static_cast<i32>(es.step_carry);
  s.edge_u_fraction_step = es.u_fraction_step, s.edge_v_fraction_step = es.v_fraction_step;
  s.x_du = du_x, s.x_dv = dv_x;
  s.pixels = m.pixels;
  s.wrap_mask = m.u_mask | m.v_mask;
  s.log2_width = k;
  s.texel_lo = m.texel_lo, s.texel_hi = m.texel_hi;

  s.long_x = s.short_x = fix16(a.sx);
  const f64 long_dx = static_cast<f64>(c.sx) - a.sx;
  s.long_slope = fix16(dyac > 1 ? long_dx / dyac : long_dx);
  s.row_address = ScreenBuffer + r.ya * SCREEN_PITCH;

  const f64 upper_dx = static_cast<f64>(b.sx) - a.sx;
  s.rows = dyab + 1;
  // With a flat top dyab is 0, and the test avoids dividing by it.
  s.short_slope = fix16(dyab > 1 ? upper_dx / dyab : upper_dx);
  filler();

  const f64 lower_dx = static_cast<f64>(c.sx) - b.sx;
  // Only the short edge and the row count are set again; the rest of affine_state stays as the
  // first call left it.
  s.short_x = fix16(b.sx);
  s.rows = dybc + 1;
  s.short_slope = fix16(dybc > 1 ? lower_dx / dybc : lower_dx);
  filler();
}

// Rows and area of a triangle; false when it covers no row or no area.
bool triangle_rows(const Vertex& a, const Vertex& b, const Vertex& c, Rows& r) {
  r.ya = to_int_trunc(a.sy), r.yb = to_int_trunc(b.sy), r.yc = to_int_trunc(c.sy);
  if (r.yc - r.ya <= 0) return false;
  i32 xa = to_int_trunc(a.sx), xb = to_int_trunc(b.sx), xc = to_int_trunc(c.sx);
  // Positive when the long edge is right of b: a (10,0), b (0,10), c (10,20) give 10 * 20 = 200, a
  // width of 10 at b's row.
  r.area = (xc - xa) * (r.yb - r.ya) + (xa - xb) * (r.yc - r.ya);
  return r.area != 0;
}

bool triangle_acceptable(const Material& m, const Vertex& a, const Vertex& b, const Vertex& c) {
  return ScreenBuffer && texture_readable(m) && corner_in_view(a) && corner_in_view(b) && corner_in_view(c);
}

}  // namespace

void DrawTriangleAffine(const Material& material, const Vertex& a, const Vertex& b, const Vertex& c,
                        const TexCoord& uva, const TexCoord& uvb, const TexCoord& uvc) {
  if (!triangle_acceptable(material, a, b, c)) return;
  const Vertex *pa = &a, *pb = &b, *pc = &c;
  const TexCoord *ta = &uva, *tb = &uvb, *tc = &uvc;
  sort_by_y(pa, pb, pc, ta, tb, tc);
  Rows r;
  if (!triangle_rows(*pa, *pb, *pc, r)) return;
  draw_affine(material, *pa, *pb, *pc, *ta, *tb, *tc, r);
}

void DrawTriangle(const Material& material, const Vertex& a, const Vertex& b, const Vertex& c, const TexCoord& uva,
                  const TexCoord& uvb, const TexCoord& uvc) {
  if (!triangle_acceptable(material, a, b, c)) return;
  const Vertex *pa = &a, *pb = &b, *pc = &c;
  const TexCoord *ta = &uva, *tb = &uvb, *tc = &uvc;
  sort_by_y(pa, pb, pc, ta, tb, tc);
  Rows r;
  if (!triangle_rows(*pa, *pb, *pc, r)) return;

  const f32 zmin = std::min({pa->z, pb->z, pc->z});
  const f32 zmax = std::max({pa->z, pb->z, pc->z});
  if (zmax > 64.0f * zmin) {
    // Depth-range limit: corners nearer than zmax / 64 are moved back to it
    // (screen positions unchanged), and the triangle stays perspective.
    const f32 zlimit = zmax * 0.015625f;
    // Pointers to the corner pointers let a raised copy replace a corner without changing the
    // caller's vertex. With zmax 6400, a corner at z 10 is raised to 100.
    const Vertex** corners[3] = {&pa, &pb, &pc};
    for (int i = 0; i < 3; ++i) {
      if ((*corners[i])->z < zlimit) {
        raised[i] = **corners[i];
        raised[i].z = zlimit;
        *corners[i] = &raised[i];
      }
    }
  } else if (DetailFlag == 0 && zmin > material.detail_threshold1) {
    // Affine stepping is taken only when the depth range is small against the nearest depth. A
    // zero second_zoom counts as ratio 1.
    const f64 zoom_ratio =
        camera_block.second_zoom != 0.0f ? static_cast<f64>(camera_block.zoom) / camera_block.second_zoom : 1.0;
    if (zoom_ratio * zmin > (static_cast<f64>(zmax) - zmin) * material.detail_threshold2) {
      draw_affine(material, *pa, *pb, *pc, *ta, *tb, *tc, r);
      return;
    }
  }
  const Vertex &va = *pa, &vb = *pb, &vc = *pc;

  SpanState& s = span_state;
  s.pixels = material.pixels;
  s.log2_width = material.log2_width;
  s.row_stride = 1 << material.log2_width;
  s.u_mask = material.u_mask;
  s.v_mask = material.v_mask;
  s.texel_lo = material.texel_lo;
  s.texel_hi = material.texel_hi;

  const i32 dyab = r.yb - r.ya, dyac = r.yc - r.ya, dybc = r.yc - r.yb;
  // Widened away from zero with its sign kept, so it cannot become 0 and the gradients run left to
  // right for either orientation.
  const i32 area = r.area > 0 ? r.area + 2 * dyac : r.area - 2 * dyac;

  const f32 iza = 1.0f / va.z, izb = 1.0f / vb.z, izc = 1.0f / vc.z;
  const f32 uza = ta->u * iza, uzb = tb->u * izb, uzc = tc->u * izc;
  const f32 vza = ta->v * iza, vzb = tb->v * izb, vzc = tc->v * izc;
  auto gradient = [&](f32 fa, f32 fb, f32 fc) {
    return static_cast<f32>(((static_cast<f64>(fc) - fa) * dyab + (static_cast<f64>(fa) - fb) * dyac) / area);
  };
  s.diz_dx = gradient(iza, izb, izc);
  s.duz_dx = gradient(uza, uzb, uzc);
  s.dvz_dx = gradient(vza, vzb, vzc);
  s.diz_dx32 = s.diz_dx * 32.0f;
  s.duz_dx32 = s.duz_dx * 32.0f;
  s.dvz_dx32 = s.dvz_dx * 32.0f;

  // The low two flag bits choose the variant within a group; per_face moves the choice to the
  // two-point group.
  const int slot = static_cast<int>(material.flags & 3) + (AltSpanGroupFlag.per_face ? SPAN_SLOT_TWO_POINT : 0);
  SpanFiller filler = SpanFillerTable[slot];

  Edge long_edge, short_edge;
  long_edge.start(va.sx, iza, uza, vza, vc.sx, izc, uzc, vzc, dyac);
  u8* row = ScreenBuffer + r.ya * SCREEN_PITCH;

  // Rows ya to yb - 1 are drawn here and yb to yc - 1 below: 10, 14, 20 give 4 and 6 rows. An
  // empty half is skipped, which also avoids a division by zero.
  if (dyab > 0) {
    short_edge.start(va.sx, iza, uza, vza, vb.sx, izb, uzb, vzb, dyab);
    // Both edges start at a, so their slopes decide which is left.
    if (long_edge.dx < short_edge.dx) draw_rows(filler, row, dyab, long_edge, short_edge);
    else draw_rows(filler, row, dyab, short_edge, long_edge);
  }
  if (dybc > 0) {
    short_edge.start(vb.sx, izb, uzb, vzb, vc.sx, izc, uzc, vzc, dybc);
    // The long edge has now reached b's row, so its x there against b's decides the side.
    if (long_edge.x < vb.sx) draw_rows(filler, row, dybc, long_edge, short_edge);
    else draw_rows(filler, row, dybc, short_edge, long_edge);
  }
}
