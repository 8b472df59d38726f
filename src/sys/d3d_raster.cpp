#include "sys/d3d_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <utility>

#include "sys/raster_span.h"
#include "sys/raster_wide.h"

namespace {

using namespace raster;

// Translucency of a span loop: alpha blending, stippling, or both.
enum : int { kOpaque = 0, kBlend = 1, kStipple = 2 };

// Stippling thresholds: a pixel is drawn when its alpha is above the
// threshold of its place in the 4 x 4 pattern.
constexpr u8 kStipplePattern[4][4] = {
    {8, 136, 40, 168},
    {200, 72, 232, 104},
    {56, 184, 24, 152},
    {248, 120, 216, 88},
};

Colour colour_of(D3DCOLOR c) {
  return Colour{int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF), int(c >> 24)};
}

D3DCOLOR colour_word(const Colour& c) {
  return D3DCOLOR(c.a) << 24 | D3DCOLOR(c.r) << 16 | D3DCOLOR(c.g) << 8 | D3DCOLOR(c.b);
}

int to_byte(f32 v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return int(v + 0.5f);
}

u16 pack(bool rgb555, int r, int g, int b) {
  if (rgb555) return u16(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
  return u16(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

Colour unpack(bool rgb555, u16 p) {
  int r, g, b = p & 31;
  if (rgb555) {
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

int modulate(int a, int b) { return (a * b + 255) >> 8; }

// The whole part (rounded down) of a texel position; a broken or huge one
// counts as 0.
inline int whole(f32 t) {
  if (!(std::fabs(t) < 1e9f)) return 0;
  const int i = int(t);
  return i - (t < f32(i) ? 1 : 0);
}

// A whole texel position wrapped onto a side of n texels.
template <bool Pow2>
inline int wrap(int i, int n) {
  if constexpr (Pow2) {
    return i & (n - 1);
  } else {
    i %= n;
    return i < 0 ? i + n : i;
  }
}

// A whole texel position wrapped onto a side of n texels, a whole power of
// two or not.
inline int wrap_any(int i, int n) { return (n & (n - 1)) == 0 ? wrap<true>(i, n) : wrap<false>(i, n); }

inline u32 texel(const RasterTexture& t, int x, int y) { return t.argb[size_t(y) * size_t(t.width) + size_t(x)]; }

// The texture's colour at texel position (u, v); false when the texel is
// the colour key.
template <bool Linear>
bool sample(const RasterTexture& t, f32 u, f32 v, Colour& out) {
  if (!Linear || t.keyed) {
    const int x = wrap_any(whole(u), t.width), y = wrap_any(whole(v), t.height);
    if (t.keyed && t.keyed[size_t(y) * size_t(t.width) + size_t(x)]) return false;
    if constexpr (!Linear) {
      out = colour_of(texel(t, x, y));
      return true;
    }
  }
  if constexpr (Linear) {
    const f32 su = std::fabs(u) < 1e9f ? u - 0.5f : 0.0f, sv = std::fabs(v) < 1e9f ? v - 0.5f : 0.0f;
    const int iu = whole(su), iv = whole(sv);
    const int x0 = wrap_any(iu, t.width), y0 = wrap_any(iv, t.height);
    const int x1 = x0 + 1 == t.width ? 0 : x0 + 1, y1 = y0 + 1 == t.height ? 0 : y0 + 1;
    // The four texels weighed in 256ths of a texel, as filtering hardware
    // does: across, then down, rounded once.
    const int ku = int((su - f32(iu)) * 256.0f), kv = int((sv - f32(iv)) * 256.0f);
    const u32 c00 = texel(t, x0, y0), c10 = texel(t, x1, y0), c01 = texel(t, x0, y1), c11 = texel(t, x1, y1);
    auto mix = [&](int shift) {
      auto ch = [shift](u32 c) { return int((c >> shift) & 0xFF); };
      const int top = ch(c00) * (256 - ku) + ch(c10) * ku;
      const int bottom = ch(c01) * (256 - ku) + ch(c11) * ku;
      return (top * (256 - kv) + bottom * kv + 32768) >> 16;
    };
    out = Colour{mix(16), mix(8), mix(0), mix(24)};
  }
  return true;
}

// Writes a colour with the translucency of the loop; false when it leaves
// the pixel as it is.
template <int Trans>
inline void put(const Span& s, u16* p, int x, int y, Colour c) {
  if constexpr ((Trans & kStipple) != 0) {
    if (c.a <= kStipplePattern[y & 3][x & 3]) return;
  }
  if constexpr ((Trans & kBlend) != 0) {
    if (c.a < 255) {
      if (c.a == 0) return;
      const Colour d = unpack(s.rgb555, *p);
      c.r = (c.r * c.a + d.r * (255 - c.a) + 127) / 255;
      c.g = (c.g * c.a + d.g * (255 - c.a) + 127) / 255;
      c.b = (c.b * c.a + d.b * (255 - c.a) + 127) / 255;
    }
  }
  *p = pack(s.rgb555, c.r, c.g, c.b);
}

// Attribute k at pixel i of a span: evaluated at each pixel, not summed
// along the span, so that any pixel can be worked out on its own and every
// loop gets the same values. In single precision from the row's start, as
// a device works them out (the plane equations giving each row's start are
// worked in double precision).
inline f32 at_pixel32(const Span& s, const f64* start, int k, int i) { return f32(start[k]) + f32(s.dx[k]) * f32(i); }

// The texel position at pixel i of a span; false where rhw is not positive.
template <bool Perspective>
inline bool texel_position(const Span& s, const f64* start, int i, f32& u, f32& v) {
  u = at_pixel32(s, start, kU, i);
  v = at_pixel32(s, start, kV, i);
  if constexpr (Perspective) {
    const f32 w = at_pixel32(s, start, kW, i);
    if (!(w > 0.0f)) return false;
    const f32 iw = 1.0f / w;
    u *= iw;
    v *= iw;
  }
  return true;
}

// The general loop: any texture, filter, translucency and shading.
template <bool Textured, bool Perspective, bool Linear, int Trans, bool Gouraud>
void span_general(const Span& s, u16* row, int x, int y, int n, const f64* start) {
  for (int i = 0; i < n; ++i) {
    Colour c = s.flat;
    if constexpr (Gouraud)
      c = Colour{to_byte(at_pixel32(s, start, kR, i)), to_byte(at_pixel32(s, start, kG, i)),
                 to_byte(at_pixel32(s, start, kB, i)), to_byte(at_pixel32(s, start, kA, i))};
    bool drawn = true;
    if constexpr (Textured) {
      f32 u, v;
      drawn = texel_position<Perspective>(s, start, i, u, v);
      Colour tc;
      if (drawn && sample<Linear>(*s.texture, u, v, tc)) {
        c.r = modulate(tc.r, c.r);
        c.g = modulate(tc.g, c.g);
        c.b = modulate(tc.b, c.b);
        c.a = s.modulate_alpha ? modulate(tc.a, c.a) : tc.a;
      } else {
        drawn = false;
      }
    }
    if (drawn) put<Trans>(s, row + x + i, x + i, y, c);
  }
}

// Four pixels at a time: lanes of floats and of whole numbers (masks are
// whole numbers of all bits set or none).
using Quad = f32 __attribute__((vector_size(16)));
using QuadInt = i32 __attribute__((vector_size(16)));

Quad quad(f32 v) { return Quad{v, v, v, v}; }

// whole() of four lanes.
inline QuadInt whole(Quad t) {
  const QuadInt magnitude = QuadInt(t) & 0x7FFFFFFF;
  t = Quad(QuadInt(t) & (Quad(magnitude) < quad(1e9f)));  // broken or huge: 0
  const QuadInt i = __builtin_convertvector(t, QuadInt);
  return i + (t < __builtin_convertvector(i, Quad));
}

// The texture positions (u, v) of four pixels k along a span, divided by
// their w when the span is in perspective; a lane is drawn while it lies
// inside the span (k < end) and, in perspective, in front of the eye.
template <bool Perspective>
inline QuadInt lane_positions(Quad u0, Quad v0, Quad w0, Quad du, Quad dv, Quad dw, Quad k, Quad end, Quad& u,
                              Quad& v) {
  u = u0 + du * k;
  v = v0 + dv * k;
  QuadInt drawn = k < end;
  if constexpr (Perspective) {
    const Quad w = w0 + dw * k;
    const QuadInt positive = w > quad(0.0f);
    drawn &= positive;
    const Quad iw = quad(1.0f) / Quad((QuadInt(w) & positive) | (QuadInt(quad(1.0f)) & ~positive));
    u *= iw;
    v *= iw;
  }
  return drawn;
}

int log2_of(int n) {
  int k = 0;
  while ((1 << k) < n) ++k;
  return k;
}

// Eight lanes, where the processor has 256-bit vector registers.
using Oct = f32 __attribute__((vector_size(32)));
using OctInt = i32 __attribute__((vector_size(32)));

// The widest loops the processor has are used, unless held narrower.
RasterLanes lanes = raster_lanes_available();

// span_texture for a texture of whole powers of two with rhw positive all
// along the span: eight pixels at a time, each lane worked out with the
// operations of the four-lane loops in the same order (so giving the same
// texel). Each texel is fetched and written on its own, which goes faster
// than a gather; with Skip, a texel the skip map marks is not written.
template <bool Perspective, bool Skip>
__attribute__((target("avx2"))) void texture_span_wide(const u16* texels, const u8* skip, int tw, int th, int shift,
                                                       u16* out, int n, f32 w0s, f32 u0s, f32 v0s, f32 dws, f32 dus,
                                                       f32 dvs) {
  const Oct zero{}, w0 = zero + w0s, u0 = zero + u0s, v0 = zero + v0s, dw = zero + dws, du = zero + dus,
            dv = zero + dvs, one = zero + 1.0f, limit = zero + 1e9f;
  const int mask_u = tw - 1, mask_v = th - 1;
  Oct k{0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
  for (int i = 0; i < n; i += 8, k += 8.0f) {
    Oct u = u0 + du * k, v = v0 + dv * k;
    if constexpr (Perspective) {
      const Oct iw = one / (w0 + dw * k);
      u *= iw;
      v *= iw;
    }
    // whole() of each lane: a broken or huge position counts as 0, the rest
    // is rounded down.
    u = Oct(OctInt(u) & (Oct(OctInt(u) & 0x7FFFFFFF) < limit));
    v = Oct(OctInt(v) & (Oct(OctInt(v) & 0x7FFFFFFF) < limit));
    OctInt iu = __builtin_convertvector(u, OctInt), iv = __builtin_convertvector(v, OctInt);
    iu += u < __builtin_convertvector(iu, Oct);
    iv += v < __builtin_convertvector(iv, Oct);
    const OctInt index = ((iv & mask_v) << shift) | (iu & mask_u);
    alignas(32) i32 texel_at[8];
    std::memcpy(texel_at, &index, sizeof texel_at);
    const int lanes = std::min(8, n - i);
    for (int l = 0; l < lanes; ++l) {
      if constexpr (Skip) {
        if (skip[texel_at[l]]) continue;
      }
      out[i + l] = texels[texel_at[l]];
    }
  }
}

// A texture at the nearest texel, unshaded and in white: the packed texel
// as it is, or nothing where the texture's key or alpha leaves it out.
// Pixels go four at a time, each lane worked out as the general loop works
// out its pixel.
template <bool Perspective, bool Pow2, bool Skip>
void span_texture(const Span& s, u16* row, int x, int y, int n, const f64* at) {
  (void)y;
  const RasterTexture& t = *s.texture;
  const int tw = t.width, th = t.height, shift = Pow2 ? log2_of(tw) : 0;
  const u16* const texels = s.packed;
  const u8* const skip = s.skip;
  u16* out = row + x;
  const Quad w0 = quad(f32(at[kW])), u0 = quad(f32(at[kU])), v0 = quad(f32(at[kV]));
  const Quad dw = quad(f32(s.dx[kW])), du = quad(f32(s.dx[kU])), dv = quad(f32(s.dx[kV]));
  const Quad end = quad(f32(n));
  Quad k{0.0f, 1.0f, 2.0f, 3.0f};  // the lanes' pixels: whole numbers, exact
  int i = 0;
  // rhw goes linearly (and, rounded, monotonically) along the span: positive
  // at both ends, it is positive all along, and whole groups of four of a
  // texture of whole powers of two go in one write.
  const bool positive_all_along =
      !Perspective || (n > 0 && at_pixel32(s, at, kW, 0) > 0.0f && at_pixel32(s, at, kW, n - 1) > 0.0f);
  if (Pow2 && positive_all_along && lanes >= RasterLanes::avx2) {
    texture_span_wide<Perspective, Skip>(texels, skip, tw, th, shift, out, n, f32(at[kW]), f32(at[kU]), f32(at[kV]),
                                         f32(s.dx[kW]), f32(s.dx[kU]), f32(s.dx[kV]));
    return;
  }
  if (Pow2 && !Skip && positive_all_along) {
    for (; i + 4 <= n; i += 4, k += quad(4.0f)) {
      Quad u = u0 + du * k, v = v0 + dv * k;
      if constexpr (Perspective) {
        const Quad iw = quad(1.0f) / (w0 + dw * k);
        u *= iw;
        v *= iw;
      }
      const QuadInt index = ((whole(v) & (th - 1)) << shift) | (whole(u) & (tw - 1));
      const u64 four = u64(texels[index[0]]) | u64(texels[index[1]]) << 16 | u64(texels[index[2]]) << 32 |
                       u64(texels[index[3]]) << 48;
      std::memcpy(out + i, &four, sizeof four);
    }
  }
  for (; i < n; i += 4, k += quad(4.0f)) {
    Quad u, v;
    const QuadInt drawn = lane_positions<Perspective>(u0, v0, w0, du, dv, dw, k, end, u, v);
    const QuadInt iu = whole(u), iv = whole(v);
    QuadInt index{};
    if constexpr (Pow2) index = ((iv & (th - 1)) << shift) | (iu & (tw - 1));
    for (int l = 0; l < 4; ++l) {
      if (!drawn[l]) continue;
      const size_t texel = Pow2 ? size_t(index[l]) : size_t(wrap<false>(iv[l], th)) * size_t(tw) + size_t(wrap<false>(iu[l], tw));
      if constexpr (Skip) {
        if (skip[texel]) continue;
      }
      out[i + l] = texels[texel];
    }
  }
}

// A texture filtered between its four nearest texels, unshaded, in white
// and opaque (the texture's alpha is 255 throughout, or not read): the
// filtered colour as it is, or nothing where the nearest texel is the key.
// The same integer weighing as sample() does, two channels at once, 32 bits
// apart so that neither runs into the other. The texture positions go four
// pixels at a time, each lane worked out as the general loop works it out.
template <bool Perspective, bool Pow2, bool Keyed>
void span_filtered(const Span& s, u16* row, int x, int y, int n, const f64* at) {
  (void)y;
  const RasterTexture& t = *s.texture;
  const int tw = t.width, th = t.height;
  auto spread = [](u32 c) { return u64(c & 0xFF) | (u64((c >> 16) & 0xFF) << 32); };  // blue, red
  // One pixel from its texel position (u, v), its corner texel (iu, iv)
  // half a texel back and its weights in 256ths.
  auto put_pixel = [&](int i, int ku_near, int kv_near, int iu, int iv, u32 ku, u32 kv) {
    if constexpr (Keyed) {
      if (t.keyed[size_t(wrap<Pow2>(kv_near, th)) * size_t(tw) + size_t(wrap<Pow2>(ku_near, tw))]) return;
    }
    const int x0 = wrap<Pow2>(iu, tw), y0 = wrap<Pow2>(iv, th);
    const int x1 = x0 + 1 == tw ? 0 : x0 + 1, y1 = y0 + 1 == th ? 0 : y0 + 1;
    const u32 c00 = texel(t, x0, y0), c10 = texel(t, x1, y0), c01 = texel(t, x0, y1), c11 = texel(t, x1, y1);
    const u64 rb_top = spread(c00) * (256 - ku) + spread(c10) * ku;
    const u64 rb_bottom = spread(c01) * (256 - ku) + spread(c11) * ku;
    const u64 rb = rb_top * (256 - kv) + rb_bottom * kv + ((u64(1) << 47) | (u64(1) << 15));
    const u32 g_top = ((c00 >> 8) & 0xFF) * (256 - ku) + ((c10 >> 8) & 0xFF) * ku;
    const u32 g_bottom = ((c01 >> 8) & 0xFF) * (256 - ku) + ((c11 >> 8) & 0xFF) * ku;
    const int g = int((g_top * (256 - kv) + g_bottom * kv + 32768) >> 16);
    row[x + i] = pack(s.rgb555, int(rb >> 48), g, int((rb & 0xFFFFFFFF) >> 16));
  };
  const Quad w0 = quad(f32(at[kW])), u0 = quad(f32(at[kU])), v0 = quad(f32(at[kV]));
  const Quad dw = quad(f32(s.dx[kW])), du = quad(f32(s.dx[kU])), dv = quad(f32(s.dx[kV]));
  const Quad end = quad(f32(n)), limit = quad(1e9f), half = quad(0.5f);
  Quad k{0.0f, 1.0f, 2.0f, 3.0f};
  for (int i = 0; i < n; i += 4, k += quad(4.0f)) {
    Quad u, v;
    const QuadInt drawn = lane_positions<Perspective>(u0, v0, w0, du, dv, dw, k, end, u, v);
    const QuadInt near_u = whole(u), near_v = whole(v);
    const QuadInt u_ok = Quad(QuadInt(u) & 0x7FFFFFFF) < limit, v_ok = Quad(QuadInt(v) & 0x7FFFFFFF) < limit;
    const Quad su = Quad(QuadInt(u - half) & u_ok), sv = Quad(QuadInt(v - half) & v_ok);
    const QuadInt iu = whole(su), iv = whole(sv);
    const QuadInt ku = __builtin_convertvector((su - __builtin_convertvector(iu, Quad)) * quad(256.0f), QuadInt);
    const QuadInt kv = __builtin_convertvector((sv - __builtin_convertvector(iv, Quad)) * quad(256.0f), QuadInt);
    for (int l = 0; l < 4; ++l)
      if (drawn[l]) put_pixel(i + l, near_u[l], near_v[l], iu[l], iv[l], u32(ku[l]), u32(kv[l]));
  }
}

// The tables of a flat colour blended over each value of a pixel's fields,
// as put() blends it: the three fields of a pixel blend each on its own.
// The tables of the last colours drawn are kept, since faces of one colour
// tend to come together.
const OverTables& over_tables(D3DCOLOR colour, bool rgb555) {
  static OverTables kept[16];
  OverTables& t = kept[(colour ^ (colour >> 8) ^ (colour >> 16) ^ (colour >> 24) ^ (rgb555 ? 5u : 0u)) & 15];
  if (t.made && t.colour == colour && t.rgb555 == rgb555) return t;
  const Colour c = colour_of(colour);
  auto blend = [&c](int source, int below) { return (source * c.a + below * (255 - c.a) + 127) / 255; };
  for (int f = 0; f < 64; ++f) {
    // A field widened to 8 bits as unpack() widens it.
    const int wide5 = (f << 3) | (f >> 2), wide6 = (f << 2) | (f >> 4);
    if (f < 32) {
      t.red[f] = pack(rgb555, blend(c.r, wide5), 0, 0);
      t.blue[f] = pack(rgb555, 0, 0, blend(c.b, wide5));
    }
    t.green[f] = rgb555 ? (f < 32 ? pack(true, 0, blend(c.g, wide5), 0) : 0) : pack(false, 0, blend(c.g, wide6), 0);
  }
  t.made = true;
  t.colour = colour;
  t.rgb555 = rgb555;
  return t;
}

// One colour over the whole span. Blended, each pixel's fields go through
// the span's tables, which give what put() gives.
template <int Trans>
void span_flat(const Span& s, u16* row, int x, int y, int n, const f64*) {
  if constexpr (Trans == kOpaque) {
    std::fill_n(row + x, n, s.flat_pixel);
  } else if constexpr ((Trans & kBlend) != 0) {
    if (s.flat.a == 0) return;  // leaves every pixel as it is
    u16* const p = row + x;
    const OverTables& over = *s.over;
    const int red_shift = s.rgb555 ? 10 : 11, green_mask = s.rgb555 ? 31 : 63;
    for (int i = 0; i < n; ++i) {
      if constexpr ((Trans & kStipple) != 0) {
        if (s.flat.a <= kStipplePattern[y & 3][(x + i) & 3]) continue;
      }
      const u16 d = p[i];
      p[i] = over.red[(d >> red_shift) & 31] | over.green[(d >> 5) & green_mask] | over.blue[d & 31];
    }
  } else {
    for (int i = 0; i < n; ++i) put<Trans>(s, row + x + i, x + i, y, s.flat);
  }
}

// The general loops by texture, perspective, filter, translucency and shading.
template <bool Textured, bool Perspective, bool Linear, bool Gouraud>
SpanLoop general_by_trans(int trans) {
  switch (trans) {
    case kOpaque: return span_general<Textured, Perspective, Linear, kOpaque, Gouraud>;
    case kBlend: return span_general<Textured, Perspective, Linear, kBlend, Gouraud>;
    case kStipple: return span_general<Textured, Perspective, Linear, kStipple, Gouraud>;
    default: return span_general<Textured, Perspective, Linear, kBlend | kStipple, Gouraud>;
  }
}

template <bool Textured, bool Perspective>
SpanLoop general_loop(bool linear, int trans, bool gouraud) {
  if (linear)
    return gouraud ? general_by_trans<Textured, Perspective, true, true>(trans)
                   : general_by_trans<Textured, Perspective, true, false>(trans);
  return gouraud ? general_by_trans<Textured, Perspective, false, true>(trans)
                 : general_by_trans<Textured, Perspective, false, false>(trans);
}

template <bool Perspective>
SpanLoop filtered_loop(bool pow2, bool keyed) {
  if (pow2) return keyed ? span_filtered<Perspective, true, true> : span_filtered<Perspective, true, false>;
  return keyed ? span_filtered<Perspective, false, true> : span_filtered<Perspective, false, false>;
}

template <bool Perspective>
SpanLoop texture_loop(bool pow2, bool skip) {
  if (pow2) return skip ? span_texture<Perspective, true, true> : span_texture<Perspective, true, false>;
  return skip ? span_texture<Perspective, false, true> : span_texture<Perspective, false, false>;
}

bool power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

int translucency(const RasterMode& m) { return (m.blend ? kBlend : 0) | (m.stipple ? kStipple : 0); }

// The loop for a primitive in mode m whose colour is s.flat all over
// (unless shaded); fills in what the loop reads besides the attributes.
SpanLoop choose_loop(const RasterMode& m, bool shaded, Span& s) {
  const int trans = translucency(m);
  if (!m.texture) {
    if (shaded) {
      if (trans == kBlend && lanes == RasterLanes::avx512) return span_shaded_avx512;
      if (trans == kBlend && lanes == RasterLanes::avx2) return span_shaded_avx2;
      return general_loop<false, false>(false, trans, true);
    }
    if (trans == kBlend && lanes == RasterLanes::avx512) {
      static OverTables tables;  // made anew for each primitive
      over_tables_avx512(colour_word(s.flat), s.rgb555, tables);
      s.over = &tables;
      s.rows = rows_flat_avx512;
      return span_flat_avx512;
    }
    if (trans == kBlend && lanes == RasterLanes::avx2) return span_flat_avx2;
    if ((trans & kBlend) != 0) s.over = &over_tables(colour_word(s.flat), s.rgb555);
    switch (trans) {
      case kOpaque: return span_flat<kOpaque>;
      case kBlend: return span_flat<kBlend>;
      case kStipple: return span_flat<kStipple>;
      default: return span_flat<kBlend | kStipple>;
    }
  }
  const RasterTexture& t = *m.texture;
  // The quick loop: nearest texels modulated by white (which leaves them
  // as they are) and either opaque, or translucent with an alpha of 0 or 255
  // that it takes from the texture alone (0 leaves the pixel, 255 writes it).
  const u16* packed = s.rgb555 ? t.packed555 : t.packed565;
  const bool white = !shaded && s.flat.r == 255 && s.flat.g == 255 && s.flat.b == 255;
  const bool alpha_from_texture = trans == kOpaque || (t.binary_alpha && (!m.modulate_alpha || s.flat.a == 255));
  // Texels of the key, and under translucency those of alpha 0, are left out.
  const u8* skip = trans == kOpaque ? t.keyed : t.keyed ? t.keyed_or_clear : t.clear;
  const bool skip_known = trans == kOpaque || !t.keyed || t.keyed_or_clear;
  const bool pow2 = power_of_two(t.width) && power_of_two(t.height);
  if (packed && !m.linear && white && alpha_from_texture && skip_known) {
    s.packed = packed;
    s.skip = skip;
    return m.perspective ? texture_loop<true>(pow2, s.skip != nullptr) : texture_loop<false>(pow2, s.skip != nullptr);
  }
  // The quick filtered loop: white and opaque, the texture's alpha not read
  // or 255 throughout (so filtered it stays 255).
  const bool opaque = trans == kOpaque || (t.binary_alpha && !t.clear && (!m.modulate_alpha || s.flat.a == 255));
  if (packed && m.linear && white && opaque) {
    const bool keyed = t.keyed != nullptr;
    return m.perspective ? filtered_loop<true>(pow2, keyed) : filtered_loop<false>(pow2, keyed);
  }
  return m.perspective ? general_loop<true, true>(m.linear, trans, shaded)
                       : general_loop<true, false>(m.linear, trans, shaded);
}

// The attributes of a vertex in mode m.
void attributes(const RasterMode& m, const D3DTLVERTEX& v, f64* out) {
  const Colour c = colour_of(v.color);
  const f64 w = m.perspective ? f64(v.rhw) : 1.0;
  const f64 tw = m.texture ? f64(m.texture->width) : 0.0, th = m.texture ? f64(m.texture->height) : 0.0;
  out[kW] = w;
  out[kU] = f64(v.tu) * tw * w;
  out[kV] = f64(v.tv) * th * w;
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
// is drawn without it. A texture is drawn without it too when every corner's
// rhw is 1, where dividing by it changes nothing.
RasterMode checked_mode(RasterMode m, std::initializer_list<const D3DTLVERTEX*> vs) {
  if (!m.perspective) return m;
  bool all_one = true;
  for (const D3DTLVERTEX* v : vs) {
    if (!(v->rhw > 0.0f) || !std::isfinite(v->rhw)) m.perspective = false;
    all_one = all_one && v->rhw == 1.0f;
  }
  if (all_one) m.perspective = false;
  return m;
}

Span span_of(const RasterTarget& t, const RasterMode& m, D3DCOLOR first) {
  Span s;  // each field set here: a primitive is too small a job to clear the whole record for
  std::fill_n(s.dx, kAttrs, 0.0);
  s.packed = nullptr;
  s.skip = nullptr;
  s.over = nullptr;
  s.rows = nullptr;
  s.rgb555 = t.rgb555;
  s.row_pixels = t.width;
  s.texture = m.texture;
  s.modulate_alpha = m.modulate_alpha;
  s.flat = colour_of(first);
  s.flat_pixel = pack(t.rgb555, s.flat.r, s.flat.g, s.flat.b);
  return s;
}

// The first column at or right of x (its ceiling), held to [lo, hi]: a
// span from the column of its left end to that of its right end is empty
// whenever either is held, as it is with the ceilings themselves.
inline int column_at(f64 x, int lo, int hi) {
  x = x > lo ? x : f64(lo);  // not a number: lo
  x = x < hi ? x : f64(hi);
  const int i = int(x);  // toward zero
  return i + (f64(i) < x ? 1 : 0);
}

u16* row_of(const RasterTarget& t, int y) { return reinterpret_cast<u16*>(t.pixels + size_t(y) * size_t(t.pitch)); }

}  // namespace

RasterLanes raster_lanes_available() {
  return avx512_available() ? RasterLanes::avx512 : avx2_available() ? RasterLanes::avx2 : RasterLanes::plain;
}

RasterLanes raster_lanes_set(RasterLanes wanted) {
  lanes = std::min(wanted, raster_lanes_available());
  return lanes;
}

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
  // Shading with one colour at every corner gives that colour everywhere.
  const bool shaded = m.gouraud && !(a.color == b.color && a.color == c.color);
  Span s = span_of(t, m, a.color);
  if (!m.texture && !shaded && translucency(m) != kOpaque && s.flat.a == 0) return;  // nothing shows
  const SpanLoop loop = choose_loop(m, shaded, s);
  // Plane equations of the attributes over the screen, for those the loop
  // reads. Coordinates are taken half a pixel back, so that pixel centres
  // fall on whole numbers.
  const f64 xa = f64(a.sx) - 0.5, ya = f64(a.sy) - 0.5, xb = f64(b.sx) - 0.5, yb = f64(b.sy) - 0.5,
            xc = f64(c.sx) - 0.5, yc = f64(c.sy) - 0.5;
  const f64 area = (xb - xa) * (yc - ya) - (xc - xa) * (yb - ya);
  if (area == 0.0) return;
  const int first_attr = m.texture ? kW : kR, end_attr = shaded ? kAttrs : kR;
  f64 fa[kAttrs], fb[kAttrs], fc[kAttrs], ddy[kAttrs]{};
  attributes(m, a, fa);
  attributes(m, b, fb);
  attributes(m, c, fc);
  for (int k = first_attr; k < end_attr; ++k) {
    s.dx[k] = ((fb[k] - fa[k]) * (yc - ya) - (fc[k] - fa[k]) * (yb - ya)) / area;
    ddy[k] = ((fc[k] - fa[k]) * (xb - xa) - (fb[k] - fa[k]) * (xc - xa)) / area;
  }
  // Corners by y.
  const D3DTLVERTEX* p[3] = {&a, &b, &c};
  if (p[0]->sy > p[1]->sy) std::swap(p[0], p[1]);
  if (p[1]->sy > p[2]->sy) std::swap(p[1], p[2]);
  if (p[0]->sy > p[1]->sy) std::swap(p[0], p[1]);
  const f64 y0 = f64(p[0]->sy) - 0.5, y1 = f64(p[1]->sy) - 0.5, y2 = f64(p[2]->sy) - 0.5;
  const f64 x0 = f64(p[0]->sx) - 0.5, x1 = f64(p[1]->sx) - 0.5, x2 = f64(p[2]->sx) - 0.5;
  const int row_first = std::max(t.clip_y0, int(std::ceil(y0)));
  const int row_end = std::min(t.clip_y1, int(std::ceil(y2)));
  // Rows above y1 lie between the long edge and the upper short edge, the
  // others between it and the lower one.
  const int row_mid = column_at(y1, row_first, std::max(row_first, row_end));
  // The columns of rows [from, to) between the long edge and the short edge
  // from (xs, ys) to (xe, ye), into first[] and end[] from their start.
  auto columns = [&](int from, int to, f64 xs, f64 ys, f64 xe, f64 ye, int* first, int* end) {
    const RowEdges e{x0, y0, x2, y2, xs, ys, xe, ye, t.clip_x0, t.clip_x1};
    if (lanes == RasterLanes::avx512) return columns_avx512(e, from, to, first, end);
    if (lanes == RasterLanes::avx2) return columns_avx2(e, from, to, first, end);
    for (int y = from; y < to; ++y, ++first, ++end) {
      const f64 fy = y;
      const f64 xl_long = x0 + (x2 - x0) * (fy - y0) / (y2 - y0);
      const f64 x_short = xs + (xe - xs) * (fy - ys) / (ye - ys);
      *first = column_at(std::min(xl_long, x_short), t.clip_x0, t.clip_x1);
      *end = column_at(std::max(xl_long, x_short), t.clip_x0, t.clip_x1);
    }
  };
  // Rows go in batches: first the columns of every row of the batch (their
  // divisions overlap), then the spans.
  constexpr int kBatch = 64;
  int firsts[kBatch + kRowsAStep], ends[kBatch + kRowsAStep];  // room for a last step's rows past the batch
  f64 at[kAttrs]{};
  for (int batch = row_first; batch < row_end; batch += kBatch) {
    const int batch_end = std::min(row_end, batch + kBatch);
    const int upper_end = std::clamp(row_mid, batch, batch_end);
    columns(batch, upper_end, x0, y0, x1, y1, firsts, ends);
    columns(upper_end, batch_end, x1, y1, x2, y2, firsts + (upper_end - batch), ends + (upper_end - batch));
    if (s.rows) {
      s.rows(s, t, batch, batch_end, firsts, ends);
      continue;
    }
    for (int y = batch; y < batch_end; ++y) {
      const int col_first = firsts[y - batch], col_end = ends[y - batch];
      if (col_first >= col_end) continue;
      const f64 fy = y;
      for (int k = first_attr; k < end_attr; ++k) at[k] = fa[k] + s.dx[k] * (col_first - xa) + ddy[k] * (fy - ya);
      loop(s, row_of(t, y), col_first, y, col_end - col_first, at);
    }
  }
}

void raster_line(const RasterTarget& t, const RasterMode& given, const D3DTLVERTEX& a, const D3DTLVERTEX& b) {
  if (!finite_vertex(a) || !finite_vertex(b)) return;
  const RasterMode m = checked_mode(given, {&a, &b});
  const bool shaded = m.gouraud && a.color != b.color;
  Span s = span_of(t, m, a.color);
  const SpanLoop loop = choose_loop(m, shaded, s);
  // Each end in the pixel that holds it.
  const i64 x0 = i64(std::floor(f64(a.sx))), y0 = i64(std::floor(f64(a.sy)));
  const i64 x1 = i64(std::floor(f64(b.sx))), y1 = i64(std::floor(f64(b.sy)));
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
    loop(s, row_of(t, int(y)), int(x), int(y), 1, at);
  }
}
