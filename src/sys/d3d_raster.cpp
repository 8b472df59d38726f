#include "sys/d3d_raster.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Attributes carried across a primitive.
enum Attr { kW, kU, kV, kR, kG, kB, kA, kAttrs };

struct Colour {
  int r, g, b, a;
};

// Stippling thresholds: a pixel is drawn when its alpha is above the
// threshold of its place in the 4 x 4 pattern.
constexpr u8 kStipple[4][4] = {
    {8, 136, 40, 168},
    {200, 72, 232, 104},
    {56, 184, 24, 152},
    {248, 120, 216, 88},
};

Colour colour_of(D3DCOLOR c) {
  return Colour{int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF), int(c >> 24)};
}

int to_byte(f64 v) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return int(v + 0.5);
}

u16 pack(const RasterTarget& t, int r, int g, int b) {
  if (t.rgb555) return u16(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
  return u16(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

Colour unpack(const RasterTarget& t, u16 p) {
  int r, g, b = p & 31;
  if (t.rgb555) {
    r = (p >> 10) & 31;
    g = (p >> 5) & 31;
    g = (g << 3) | (g >> 2);
  } else {
    r = (p >> 11) & 31;
    g = (p >> 5) & 63;
    g = (g << 2) | (g >> 4);
  }
  return Colour{(r << 3) | (r >> 2), g, (b << 3) | (b >> 2), 255};
}

// The whole texel index of a texture position along a side of n texels.
int wrap(f64 texel, int n) {
  if (!(std::fabs(texel) < 1e9)) texel = 0.0;
  i64 i = i64(std::floor(texel)) % n;
  return int(i < 0 ? i + n : i);
}

u32 texel(const RasterTexture& t, int x, int y) { return t.argb[size_t(y) * size_t(t.width) + size_t(x)]; }

// The texture's colour at (u, v); false when the texel is the colour key.
bool sample(const RasterTexture& t, bool linear, f64 u, f64 v, Colour& out) {
  const f64 fu = u * t.width, fv = v * t.height;
  if (t.keyed) {
    const int x = wrap(fu, t.width), y = wrap(fv, t.height);
    if (t.keyed[size_t(y) * size_t(t.width) + size_t(x)]) return false;
  }
  if (!linear) {
    out = colour_of(texel(t, wrap(fu, t.width), wrap(fv, t.height)));
    return true;
  }
  const f64 su = std::fabs(fu) < 1e9 ? fu - 0.5 : 0.0, sv = std::fabs(fv) < 1e9 ? fv - 0.5 : 0.0;
  const f64 bu = std::floor(su), bv = std::floor(sv);
  const int x0 = wrap(bu, t.width), y0 = wrap(bv, t.height);
  const int x1 = (x0 + 1) % t.width, y1 = (y0 + 1) % t.height;
  const f64 ku = su - bu, kv = sv - bv;
  const u32 c00 = texel(t, x0, y0), c10 = texel(t, x1, y0), c01 = texel(t, x0, y1), c11 = texel(t, x1, y1);
  auto mix = [&](int shift) {
    auto ch = [shift](u32 c) { return f64((c >> shift) & 0xFF); };
    const f64 top = ch(c00) + (ch(c10) - ch(c00)) * ku;
    const f64 bottom = ch(c01) + (ch(c11) - ch(c01)) * ku;
    return to_byte(top + (bottom - top) * kv);
  };
  out = Colour{mix(16), mix(8), mix(0), mix(24)};
  return true;
}

int modulate(int a, int b) { return (a * b + 255) >> 8; }

// Shades and writes one pixel from the attributes at its centre.
void plot(const RasterTarget& t, const RasterMode& m, int x, int y, const f64* at, const Colour& flat) {
  Colour c = m.gouraud ? Colour{to_byte(at[kR]), to_byte(at[kG]), to_byte(at[kB]), to_byte(at[kA])} : flat;
  if (m.texture) {
    f64 u = at[kU], v = at[kV];
    if (m.perspective) {
      const f64 w = at[kW];
      if (!(w > 0.0)) return;
      u /= w;
      v /= w;
    }
    Colour tc;
    if (!sample(*m.texture, m.linear, u, v, tc)) return;
    c.r = modulate(tc.r, c.r);
    c.g = modulate(tc.g, c.g);
    c.b = modulate(tc.b, c.b);
    c.a = m.modulate_alpha ? modulate(tc.a, c.a) : tc.a;
  }
  if (m.stipple && c.a <= kStipple[y & 3][x & 3]) return;
  u16* p = reinterpret_cast<u16*>(t.pixels + size_t(y) * size_t(t.pitch)) + x;
  if (m.blend && c.a < 255) {
    if (c.a == 0) return;
    const Colour d = unpack(t, *p);
    c.r = (c.r * c.a + d.r * (255 - c.a) + 127) / 255;
    c.g = (c.g * c.a + d.g * (255 - c.a) + 127) / 255;
    c.b = (c.b * c.a + d.b * (255 - c.a) + 127) / 255;
  }
  *p = pack(t, c.r, c.g, c.b);
}

// The attributes of a vertex; texture positions times rhw with perspective.
void attributes(const RasterMode& m, const D3DTLVERTEX& v, f64* out) {
  const Colour c = colour_of(v.color);
  const f64 w = m.perspective ? f64(v.rhw) : 1.0;
  out[kW] = w;
  out[kU] = f64(v.tu) * w;
  out[kV] = f64(v.tv) * w;
  out[kR] = c.r;
  out[kG] = c.g;
  out[kB] = c.b;
  out[kA] = c.a;
}

bool finite_vertex(const D3DTLVERTEX& v) {
  return std::isfinite(v.sx) && std::isfinite(v.sy) && std::isfinite(v.tu) && std::isfinite(v.tv) &&
         std::fabs(v.sx) < 1e7f && std::fabs(v.sy) < 1e7f;
}

// Perspective needs a positive rhw at every corner; otherwise the primitive
// is drawn without it.
RasterMode checked_mode(RasterMode m, std::initializer_list<const D3DTLVERTEX*> vs) {
  if (!m.perspective) return m;
  for (const D3DTLVERTEX* v : vs)
    if (!(v->rhw > 0.0f) || !std::isfinite(v->rhw)) m.perspective = false;
  return m;
}

}  // namespace

RasterMode raster_mode_of(const D3DRenderStates& s, const RasterTexture* texture) {
  RasterMode m{};
  m.texture = texture;
  m.modulate_alpha = s.value[D3DRENDERSTATE_TEXTUREMAPBLEND] == D3DTBLEND_MODULATEALPHA;
  m.linear = s.value[D3DRENDERSTATE_TEXTUREMAG] == D3DFILTER_LINEAR;
  m.perspective = s.value[D3DRENDERSTATE_TEXTUREPERSPECTIVE] != 0;
  m.gouraud = s.value[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_GOURAUD;
  m.blend = s.value[D3DRENDERSTATE_BLENDENABLE] != 0 && s.value[D3DRENDERSTATE_SRCBLEND] == D3DBLEND_SRCALPHA &&
            s.value[D3DRENDERSTATE_DESTBLEND] == D3DBLEND_INVSRCALPHA;
  m.stipple = s.value[D3DRENDERSTATE_STIPPLEDALPHA] != 0 && s.value[D3DRENDERSTATE_STIPPLEENABLE] != 0;
  return m;
}

void raster_triangle(const RasterTarget& t, const RasterMode& given, const D3DTLVERTEX& a, const D3DTLVERTEX& b,
                     const D3DTLVERTEX& c) {
  if (!finite_vertex(a) || !finite_vertex(b) || !finite_vertex(c)) return;
  const RasterMode m = checked_mode(given, {&a, &b, &c});
  const Colour flat = colour_of(a.color);
  // Plane equations of the attributes over the screen.
  const f64 xa = a.sx, ya = a.sy, xb = b.sx, yb = b.sy, xc = c.sx, yc = c.sy;
  const f64 area = (xb - xa) * (yc - ya) - (xc - xa) * (yb - ya);
  if (area == 0.0) return;
  f64 fa[kAttrs], fb[kAttrs], fc[kAttrs], ddx[kAttrs], ddy[kAttrs];
  attributes(m, a, fa);
  attributes(m, b, fb);
  attributes(m, c, fc);
  for (int k = 0; k < kAttrs; ++k) {
    ddx[k] = ((fb[k] - fa[k]) * (yc - ya) - (fc[k] - fa[k]) * (yb - ya)) / area;
    ddy[k] = ((fc[k] - fa[k]) * (xb - xa) - (fb[k] - fa[k]) * (xc - xa)) / area;
  }
  // Corners by y.
  const D3DTLVERTEX* p[3] = {&a, &b, &c};
  if (p[0]->sy > p[1]->sy) std::swap(p[0], p[1]);
  if (p[1]->sy > p[2]->sy) std::swap(p[1], p[2]);
  if (p[0]->sy > p[1]->sy) std::swap(p[0], p[1]);
  const f64 y0 = p[0]->sy, y1 = p[1]->sy, y2 = p[2]->sy;
  const f64 x0 = p[0]->sx, x1 = p[1]->sx, x2 = p[2]->sx;
  const int row_first = std::max(t.clip_y0, int(std::ceil(y0)));
  const int row_end = std::min(t.clip_y1, int(std::ceil(y2)));
  auto edge_x = [](f64 xs, f64 ys, f64 xe, f64 ye, f64 y) { return xs + (xe - xs) * (y - ys) / (ye - ys); };
  f64 at[kAttrs];
  for (int y = row_first; y < row_end; ++y) {
    const f64 fy = y;
    const f64 xl_long = edge_x(x0, y0, x2, y2, fy);
    const f64 x_short = fy < y1 ? edge_x(x0, y0, x1, y1, fy) : edge_x(x1, y1, x2, y2, fy);
    const f64 left = std::min(xl_long, x_short), right = std::max(xl_long, x_short);
    const int col_first = int(std::max<f64>(t.clip_x0, std::ceil(left)));
    const int col_end = int(std::min<f64>(t.clip_x1, std::ceil(right)));
    if (col_first >= col_end) continue;
    for (int k = 0; k < kAttrs; ++k) at[k] = fa[k] + ddx[k] * (col_first - xa) + ddy[k] * (fy - ya);
    for (int x = col_first; x < col_end; ++x) {
      plot(t, m, x, y, at, flat);
      for (int k = 0; k < kAttrs; ++k) at[k] += ddx[k];
    }
  }
}

void raster_line(const RasterTarget& t, const RasterMode& given, const D3DTLVERTEX& a, const D3DTLVERTEX& b) {
  if (!finite_vertex(a) || !finite_vertex(b)) return;
  const RasterMode m = checked_mode(given, {&a, &b});
  const Colour flat = colour_of(a.color);
  const i64 x0 = i64(std::floor(f64(a.sx) + 0.5)), y0 = i64(std::floor(f64(a.sy) + 0.5));
  const i64 x1 = i64(std::floor(f64(b.sx) + 0.5)), y1 = i64(std::floor(f64(b.sy) + 0.5));
  const i64 steps = std::max(std::llabs(x1 - x0), std::llabs(y1 - y0));
  // Only the steps that can fall inside the clip rectangle are walked.
  f64 t_in = 0.0, t_out = 1.0;
  const f64 dx = f64(x1 - x0), dy = f64(y1 - y0);
  auto limit = [&](f64 p, f64 q) {  // keeps the part where p * t <= q
    if (p == 0.0) {
      if (q < 0.0) t_out = -1.0;
    } else if (p > 0.0) {
      t_out = std::min(t_out, q / p);
    } else {
      t_in = std::max(t_in, q / p);
    }
  };
  limit(-dx, f64(x0) - (t.clip_x0 - 1));
  limit(dx, f64(t.clip_x1) - f64(x0));
  limit(-dy, f64(y0) - (t.clip_y0 - 1));
  limit(dy, f64(t.clip_y1) - f64(y0));
  if (t_in > t_out) return;
  const i64 i_first = std::max<i64>(0, i64(std::floor(t_in * f64(steps))) - 1);
  const i64 i_last = std::min<i64>(steps, i64(std::ceil(t_out * f64(steps))) + 1);
  f64 fa[kAttrs], fb[kAttrs], at[kAttrs];
  attributes(m, a, fa);
  attributes(m, b, fb);
  for (i64 i = i_first; i <= i_last; ++i) {
    const f64 k = steps ? f64(i) / f64(steps) : 0.0;
    const i64 x = x0 + i64(std::floor(f64(x1 - x0) * k + 0.5));
    const i64 y = y0 + i64(std::floor(f64(y1 - y0) * k + 0.5));
    if (x < t.clip_x0 || x >= t.clip_x1 || y < t.clip_y0 || y >= t.clip_y1) continue;
    for (int j = 0; j < kAttrs; ++j) at[j] = fa[j] + (fb[j] - fa[j]) * k;
    plot(t, m, int(x), int(y), at, flat);
  }
}
