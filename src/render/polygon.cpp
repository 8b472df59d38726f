/*
 * Cuts camera-space triangles to the view pyramid and passes what is left to a filler chosen by
 * material code. clip_polygon rejects a triangle, passes it on whole, or cuts it by the near plane
 * and then by the side planes, with two buffers taking turns as input and output. The result goes
 * to draw_polygon as a fan, or to the Direct3D emitter when is_d3dgame() holds. Clip flags steer
 * the whole path, so each new corner needs fresh flags and, once inside, a screen position. The
 * buffers are shared, so clip_polygon must not be entered again while it runs.
 */
#include "render/polygon.h"

#include <initializer_list>
#include <utility>

#include "d3d/emit.h"
#include "render/blend_table.h"
#include "render/effect_fills.h"
#include "render/flat_fill.h"
#include "render/projection.h"
#include "render/triangle.h"
#include "shell/run/error_log.h"
#include "shell/run/frame_clock.h"
#include "shell/program.h"

DrawMaterialTable draw_material_table;
u32* DrawTime = nullptr;

namespace {

// A convex polygon gains at most one corner per plane, so a triangle cut by the near plane and
// four sides ends with at most 3 + 5 = 8 corners.
constexpr int CLIP_SLOTS = 10;
constexpr int FAN_MAX_CORNERS = 8;
constexpr u8 COLOUR_MISSING = 255;

struct ClipBuffer {
  Vertex v[CLIP_SLOTS];
  TexCoord t[CLIP_SLOTS];
  int n;
};

ClipBuffer clip_buffers[2];

void translucent(i32 k, const Vertex& a, const Vertex& b, const Vertex& c) {
  if (!BlendTables || k < 0 || k >= BlendTableCount) {
    error_logf("Bad blend table %d", k);
    fill_triangle_flat(COLOUR_MISSING, a, b, c);
    return;
  }
  fill_triangle(BlendTables + k * 256, a, b, c);
}

void textured(i32 code, const Vertex& a, const Vertex& b, const Vertex& c, const TexCoord& ta, const TexCoord& tb,
              const TexCoord& tc) {
  // draw_polygon sends only codes of 0 and above here, so the upper bound is enough.
  if (code >= draw_material_table.count || !draw_material_table.table) {
    error_logf("Bad material code %d", code);
    fill_triangle_flat(COLOUR_MISSING, a, b, c);
    return;
  }
  const Material* m = draw_material_table.table[code];
  if (!m) {
    // A null slot gets the missing colour without a log line, unlike a material that has no
    // pixels.
    fill_triangle_flat(COLOUR_MISSING, a, b, c);
  } else if (!m->pixels) {
    error_logf("Bad OBA/OB3/BSP color %s", m->name);
    fill_triangle_flat(COLOUR_MISSING, a, b, c);
  } else {
    DrawTriangle(*m, a, b, c, ta, tb, tc);
  }
}

// The point at t along p -> q, with its texture coordinate.
void interpolate(const Vertex& p, const Vertex& q, const TexCoord& tp, const TexCoord& tq, f64 t, Vertex& out,
                 TexCoord& tout) {
  // Only position and texture coordinate are set; clip, sx and sy of `out` are left to the caller.
  out.x = static_cast<f32>(p.x + t * (static_cast<f64>(q.x) - p.x));
  out.y = static_cast<f32>(p.y + t * (static_cast<f64>(q.y) - p.y));
  out.z = static_cast<f32>(p.z + t * (static_cast<f64>(q.z) - p.z));
  tout.u = static_cast<f32>(tp.u + t * (static_cast<f64>(tq.u) - tp.u));
  tout.v = static_cast<f32>(tp.v + t * (static_cast<f64>(tq.v) - tp.v));
}

// The crossing of edge p -> q with one side plane, its depth set on the
// plane and its flags made afresh.
void crossing(u32 plane, const Vertex& p, const Vertex& q, const TexCoord& tp, const TexCoord& tq, Vertex& out,
              TexCoord& tout) {
  const f64 x0 = p.x, y0 = p.y, z0 = p.z, x1 = q.x, y1 = q.y, z1 = q.z;
  f64 t;
  switch (plane) {
    // Each t solves the plane's equation along the edge, here x = -z. From (-3, 0, 1) to (1, 0, 1)
    // it is (-1 + 3) / (4 + 0) = 0.5, which gives x = -1 at z = 1.
    case CLIP_LEFT: t = (-z0 - x0) / ((x1 - x0) + (z1 - z0)); break;
    case CLIP_RIGHT: t = (z0 - x0) / ((x1 - x0) - (z1 - z0)); break;
    case CLIP_BOTTOM: t = (z0 - y0) / ((y1 - y0) - (z1 - z0)); break;
    default: t = (-z0 - y0) / ((z1 - z0) + (y1 - y0)); break;
  }
  interpolate(p, q, tp, tq, t, out, tout);
  // Rounding to f32 can leave the point slightly off the plane. Copying the depth from the other
  // coordinate makes the later division by z give exactly 1 or -1, the edge of the view.
  switch (plane) {
    case CLIP_LEFT: out.z = -out.x; break;
    case CLIP_RIGHT: out.z = out.x; break;
    case CLIP_BOTTOM: out.z = out.y; break;
    default: out.z = -out.y; break;
  }
  // Left and right are cut before bottom and top, so after them only the vertical flags still
  // matter. A crossing with bottom or top needs no further cut.
  out.clip = (plane == CLIP_LEFT || plane == CLIP_RIGHT) ? clip_flags_vertical(out) : 0;
  out.sx = out.sy = 0.0f;
  if (out.clip == 0) project_vertex(out);
}

// Appends a vertex; false when the buffer is full (the polygon is dropped).
bool push(ClipBuffer& b, const Vertex& v, const TexCoord& t) {
  if (b.n == CLIP_SLOTS) return false;
  b.v[b.n] = v;
  b.t[b.n] = t;
  ++b.n;
  return true;
}

// One pass against a side plane from `in` into `out`; the or of the output
// flags, or nothing when the polygon is dropped.
bool clip_pass(u32 plane, const ClipBuffer& in, ClipBuffer& out, u32& flags) {
  out.n = 0;
  flags = 0;
  // Each inside corner is kept and each edge that changes sides adds a crossing. If only corner 0
  // of a triangle is outside, edge 0-1 adds a point, corners 1 and 2 stay and edge 2-0 adds
  // another, which makes four in the original winding order.
  for (int i = 0; i < in.n; ++i) {
    const int j = (i + 1 == in.n) ? 0 : i + 1;
    const Vertex& p = in.v[i];
    const Vertex& q = in.v[j];
    if (!(p.clip & plane)) {
      if (!push(out, p, in.t[i])) return false;
      flags |= p.clip;
    }
    if ((p.clip ^ q.clip) & plane) {
      Vertex v;
      TexCoord t;
      crossing(plane, p, q, in.t[i], in.t[j], v, t);
      if (!push(out, v, t)) return false;
      flags |= v.clip;
    }
  }
  return out.n >= 3;
}

}  // namespace

void draw_polygon(const Vertex& a, const Vertex& b, const Vertex& c, const TexCoord& uva, const TexCoord& uvb,
                  const TexCoord& uvc, i32 code) {
  const Vertex *pa = &a, *pb = &b, *pc = &c;
  const TexCoord *ta = &uva, *tb = &uvb, *tc = &uvc;
  // Three exchanges order the corners by sy, smallest first: 30, 20, 10 becomes 20, 30, 10, then
  // 20, 10, 30, then 10, 20, 30. The texture coordinates are swapped along with them so that each
  // stays with its corner.
  if (pa->sy > pb->sy) std::swap(pa, pb), std::swap(ta, tb);
  if (pb->sy > pc->sy) std::swap(pb, pc), std::swap(tb, tc);
  if (pa->sy > pb->sy) std::swap(pa, pb), std::swap(ta, tb);
  // Corners outside the view come only from geometry that is not a number;
  // no filler is handed them.
  if (!projected_in_view(*pa) || !projected_in_view(*pb) || !projected_in_view(*pc)) return;
  const u32 start = read_cycle_counter();

  if (code >= 0) {
    textured(code, *pa, *pb, *pc, *ta, *tb, *tc);
  } else if (code >= -255) {
    fill_triangle_flat(-code, *pa, *pb, *pc);
  } else if (code >= CODE_REFLECTION_FIRST && code <= CODE_REFLECTION_LAST) {
    // The filler gets a signed offset from the centre: -990 gives 10 and -1010 gives -10.
    DrawReflectionTriangle(code - CODE_REFLECTION_CENTRE, *pa, *pb, *pc);
  } else if (code <= CODE_TINT_BASE && code >= CODE_TINT_FIRST) {
    // Counts downwards from the base, so -1026 selects table 2; in the open-ended range below,
    // -1031 also selects table 2.
    translucent(CODE_TINT_BASE - code, *pa, *pb, *pc);
  } else if (code == CODE_SHIMMER) {
    DrawShimmerTriangle(*pa, *pb, *pc);
  } else if (code <= CODE_TINT_MORE) {
    translucent(CODE_TINT_MORE - code, *pa, *pb, *pc);
  } else {
    // Reached by -256..-989 and -1011..-1023; -300, for example, is drawn in colour 300 & 0xFF =
    // 44.
    fill_triangle_flat(static_cast<i32>(static_cast<u32>(-code) & 0xFF), *pa, *pb, *pc);
  }

  if (DrawTime) *DrawTime += read_cycle_counter() - start;
}

void clip_polygon(const Vertex& a, const Vertex& b, const Vertex& c, const TexCoord& uva, const TexCoord& uvb,
                  const TexCoord& uvc, i32 code) {
  // A flag common to all three corners means that the whole triangle lies outside that one plane.
  if (DrawFrameFlag == 0 || (a.clip & b.clip & c.clip) != 0) return;
  draw_material_table = {materials.current_table, materials.current_count};
  u32 flags = a.clip | b.clip | c.clip;
  if (flags == 0) {
    // d3dgame hands its triangles to the Direct3D renderer.
    if (is_d3dgame()) emit_triangle(a, b, c, uva, uvb, uvc, code);
    else draw_polygon(a, b, c, uva, uvb, uvc, code);
    return;
  }

  ClipBuffer* in = &clip_buffers[0];
  ClipBuffer* out = &clip_buffers[1];
  in->n = 0;
  const Vertex* corner[3] = {&a, &b, &c};
  const TexCoord* uv[3] = {&uva, &uvb, &uvc};
  if (!(flags & CLIP_NEAR)) {
    for (int i = 0; i < 3; ++i) push(*in, *corner[i], *uv[i]);
  } else {
    // Near plane over the edges a-b, b-c, c-a.
    flags = 0;
    // The near plane goes first so that the corners left for the side planes lie in front of the
    // eye, where dividing by z makes sense. The flags are gathered anew, because those of removed
    // corners no longer count.
    for (int i = 0; i < 3; ++i) {
      const Vertex& p = *corner[i];
      const Vertex& q = *corner[(i + 1) % 3];
      if (!(p.clip & CLIP_NEAR)) {
        push(*in, p, *uv[i]);
        flags |= p.clip;
      }
      if ((p.clip ^ q.clip) & CLIP_NEAR) {
        Vertex v;
        TexCoord t;
        const f64 z0 = p.z;
        // For z from -0.95 to 1.05, t is 1.0 / 2.0 = 0.5. The depth is then set outright, so
        // rounding cannot leave the corner short of the plane.
        interpolate(p, q, *uv[i], *uv[(i + 1) % 3], (0.05 - z0) / (static_cast<f64>(q.z) - z0), v, t);
        v.z = NEAR_PLANE_Z;
        v.clip = clip_flags_first_side(v);
        v.sx = v.sy = 0.0f;
        if (v.clip == 0) project_vertex(v);
        push(*in, v, t);
        flags |= v.clip;
      }
    }
    if (in->n < 3) return;
  }

  for (u32 plane : {CLIP_LEFT, CLIP_RIGHT, CLIP_BOTTOM, CLIP_TOP}) {
    // Each pass replaces `flags` with those of its output, so a plane that no remaining corner is
    // outside of costs nothing.
    if (!(flags & plane)) continue;
    if (!clip_pass(plane, *in, *out, flags)) return;
    std::swap(in, out);
  }
  // A new corner that is still flagged was never projected and has 0 for sx and sy, so the polygon
  // is dropped.
  if (flags != 0) return;

  const int n = in->n < FAN_MAX_CORNERS ? in->n : FAN_MAX_CORNERS;
  if (is_d3dgame()) {
    emit_polygon(in->v, in->t, code, n);
    return;
  }
  // The polygon is convex, so a fan from corner 0 covers it: five corners give (0, 1, 2), (0, 2,
  // 3) and (0, 3, 4).
  for (int i = 2; i < n; ++i)
    draw_polygon(in->v[0], in->v[i - 1], in->v[i], in->t[0], in->t[i - 1], in->t[i], code);
}
