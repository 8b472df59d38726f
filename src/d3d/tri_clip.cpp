/*
 * Cuts a triangle against the near plane and then the view's four sides, using the clip flags its
 * corners already carry. Triangles wholly inside go straight to the emitter, and those with all
 * corners beyond one plane are dropped. The rest pass between two polygon buffers, one plane at a
 * time, each new corner being flagged or projected before the next pass reads it.
 */
#include "d3d/tri_clip.h"

#include <cmath>

#include "d3d/emit.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"

namespace {

constexpr f64 kNearZ = 0.05;
constexpr int kSlots = 12;  // a triangle cut by five planes has at most eight corners

struct Corner {
  Vertex v;
  u32 colour;
};

struct Polygon {
  Corner c[kSlots];
  int n;
};

// Blends each 8-bit channel separately, alpha included, and drops the fraction: 255 to 0 at t =
// 0.5 gives 127.
u32 mix_colour(u32 c0, u32 c1, f64 t) {
  u32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const f64 a = f64((c0 >> shift) & 0xFF), b = f64((c1 >> shift) & 0xFF);
    out |= u32(to_int_trunc(t * (b - a) + a) & 0xFF) << shift;
  }
  return out;
}

// Flags of a new corner: the first side it lies beyond, else projected.
void settle(Vertex& v) {
  v.clip = clip_flags_first_side(v);
  v.sx = v.sy = 0.0f;
  if (v.clip == 0) project_vertex(v);
}

// Leaves clip flags and screen position zero, so the caller must fix z on the plane and then call
// settle.
Corner between(const Corner& p, const Corner& q, f64 t) {
  Corner out{};
  out.v.x = f32(p.v.x + t * (f64(q.v.x) - p.v.x));
  out.v.y = f32(p.v.y + t * (f64(q.v.y) - p.v.y));
  out.v.z = f32(p.v.z + t * (f64(q.v.z) - p.v.z));
  out.colour = mix_colour(p.colour, q.colour, t);
  return out;
}

// The corner where edge p -> q crosses a side plane, on the plane.
Corner side_crossing(u32 plane, const Corner& p, const Corner& q) {
  // Solves for t where x or y equals plus or minus z. For the left plane, x -3 to 1 at z = 1 gives
  // t = 2 / 4 = 0.5, hence x = -1.
  const f64 x0 = p.v.x, y0 = p.v.y, z0 = p.v.z, x1 = q.v.x, y1 = q.v.y, z1 = q.v.z;
  f64 t;
  switch (plane) {
    case CLIP_LEFT: t = (-x0 - z0) / ((x1 - x0) + (z1 - z0)); break;
    case CLIP_RIGHT: t = (x0 - z0) / ((z1 - z0) - (x1 - x0)); break;
    case CLIP_BOTTOM: t = (y0 - z0) / ((z1 - z0) - (y1 - y0)); break;
    default: t = (-y0 - z0) / ((y1 - y0) + (z1 - z0)); break;
  }
  Corner out = between(p, q, t);
  switch (plane) {
    case CLIP_LEFT: out.v.z = -out.v.x; break;
    case CLIP_RIGHT: out.v.z = out.v.x; break;
    case CLIP_BOTTOM: out.v.z = out.v.y; break;
    default: out.v.z = -out.v.y; break;
  }
  settle(out.v);
  return out;
}

// A full polygon refuses the corner, which makes clip_pass fail and the whole triangle go undrawn.
bool push(Polygon& p, const Corner& c) {
  if (p.n == kSlots) return false;
  p.c[p.n++] = c;
  return true;
}

// One pass against a plane (a side, or the near plane as CLIP_NEAR); false
// when fewer than 3 corners remain.
bool clip_pass(u32 plane, const Polygon& in, Polygon& out) {
  out.n = 0;
  for (int i = 0; i < in.n; ++i) {
    const Corner& p = in.c[i];
    const Corner& q = in.c[(i + 1) % in.n];
    if (!(p.v.clip & plane) && !push(out, p)) return false;
    // Only an edge with one end beyond the plane gets a cut; pushing it after p keeps the corners
    // in winding order.
    if (!((p.v.clip ^ q.v.clip) & plane)) continue;
    Corner cut;
    if (plane == CLIP_NEAR) {
      cut = between(p, q, (kNearZ - p.v.z) / (f64(q.v.z) - p.v.z));
      cut.v.z = f32(kNearZ);
      settle(cut.v);
    } else {
      cut = side_crossing(plane, p, q);
    }
    if (!push(out, cut)) return false;
  }
  return out.n >= 3;
}

}  // namespace

void clip_triangle(const Vertex& a, const Vertex& b, const Vertex& c, i32 tint_a, i32 tint_b, i32 tint_c) {
  clip_triangle_coloured(a, b, c, tint_a, tint_colour(tint_a), tint_colour(tint_b), tint_colour(tint_c));
}

void clip_triangle_coloured(const Vertex& a, const Vertex& b, const Vertex& c, i32 code, u32 ca, u32 cb, u32 cc) {
  const i32 tint_a = code;
  if (DrawFrameFlag == 0) return;
  if (a.clip & b.clip & c.clip) return;
  if ((a.clip | b.clip | c.clip) == 0) {
    emit_clipped_triangle(a, b, c, tint_a, ca, cb, cc);
    return;
  }
  Polygon buffers[2];
  Polygon* in = &buffers[0];
  Polygon* out = &buffers[1];
  in->n = 3;
  in->c[0] = Corner{a, ca};
  in->c[1] = Corner{b, cb};
  in->c[2] = Corner{c, cc};
  for (u32 plane : {u32(CLIP_NEAR), u32(CLIP_LEFT), u32(CLIP_RIGHT), u32(CLIP_BOTTOM), u32(CLIP_TOP)}) {
    // Gathered afresh for each plane, since settle may have flagged corners made by an earlier
    // cut. A plane nobody crosses is skipped and leaves the buffers unswapped.
    u32 flags = 0;
    for (int i = 0; i < in->n; ++i) flags |= in->c[i].v.clip;
    if (!(flags & plane)) continue;
    if (!clip_pass(plane, *in, *out)) return;
    Polygon* swap = in;
    in = out;
    out = swap;
  }
  Vertex vs[kSlots];
  u32 colours[kSlots];
  for (int i = 0; i < in->n; ++i) {
    vs[i] = in->c[i].v;
    colours[i] = in->c[i].colour;
  }
  if (in->n == 3) emit_clipped_triangle(vs[0], vs[1], vs[2], tint_a, colours[0], colours[1], colours[2]);
  else emit_clipped_polygon(vs, colours, tint_a, in->n);
}
